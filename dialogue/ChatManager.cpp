/*
 * Keeps the open conversations and the knowledge bases they share. open finds the key's session,
 * or turns the knowledge name into a file path, gets a dictionary from loadOrShare and raises that
 * entry's use count. close lowers the count and frees the dictionary when it reaches zero. Loaded
 * entries are keyed by path plus the file's modification time as text, so a file saved anew loads
 * under a new key while its older version stays until its users close. Capacity counts distinct
 * paths, not entries.
 */
#include "dialogue/ChatManager.h"

#include "knowledge/CDictionary.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <set>
#include <string_view>
#include <sys/stat.h>

namespace quibo {
namespace {

constexpr const char* PDATA = ".pdata";
constexpr const char* FOLDER_FILE = "index.pdata";

// The modification time as ctime writes it, line feed included.
bool modificationTimeText(const std::string& path, std::string& text)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    char buffer[64] = {};
    const std::time_t mtime = status.st_mtime;
    tzset();  // a TZ changed since the last call holds
    if (ctime_r(&mtime, buffer) == nullptr)
        return false;
    // The text, trailing line feed included, becomes part of the cache key; it resolves to whole
    // seconds, so two saves within one second share a key.
    text = buffer;
    return true;
}

}  // namespace

ChatManager::ChatManager(const std::string& baseDirectory, std::int32_t maximum, const std::string& defaultKnowledge)
    : m_baseDirectory(baseDirectory), m_maximum(maximum), m_defaultKnowledge(defaultKnowledge)
{
}

ChatManager::~ChatManager()
{
    // Conversations borrow the knowledge bases: they go first.
    m_conversations.clear();
    m_loaded.clear();
}

ChatSession* ChatManager::find(const std::string& key) const
{
    auto found = m_conversations.find(key);
    return found == m_conversations.end() ? nullptr : found->second.get();
}

ChatSession* ChatManager::open(const std::string& key, const std::string& knowledgeName)
{
    if (ChatSession* session = find(key))
        return session;
    // An empty name takes m_defaultKnowledge as a path unchanged; any other name goes through
    // knowledgePath, e.g. "shop" becomes the base directory plus "shop/index.pdata".
    const std::string path = knowledgeName.empty() ? m_defaultKnowledge : knowledgePath(knowledgeName);
    CDictionary* knowledge = loadOrShare(path);
    if (!knowledge)
        return nullptr;
    auto session = std::make_unique<ChatSession>(key, knowledgeName, knowledge);
    // loadOrShare leaves a new entry at zero uses; the count rises only here, once per
    // conversation made.
    ++m_loaded.at(knowledge->getCacheKey()).useCount;
    return m_conversations.emplace(key, std::move(session)).first->second.get();
}

void ChatManager::close(const std::string& key)
{
    auto found = m_conversations.find(key);
    if (found == m_conversations.end())
        return;
    // Copied before the erase, since the session and its knowledge pointer go with it.
    const std::string cacheKey = found->second->getKnowledge()->getCacheKey();
    m_conversations.erase(found);
    auto loaded = m_loaded.find(cacheKey);
    // At zero uses the entry and its CDictionary are destroyed.
    if (loaded != m_loaded.end() && --loaded->second.useCount <= 0)
        m_loaded.erase(loaded);
}

CDictionary* ChatManager::knowledgeOf(const std::string& key) const
{
    const ChatSession* session = find(key);
    if (!session || !session->getKnowledge())
        return nullptr;
    // Answered from m_loaded, not from the session's pointer: an entry no longer loaded gives
    // null.
    auto loaded = m_loaded.find(session->getKnowledge()->getCacheKey());
    return loaded == m_loaded.end() ? nullptr : loaded->second.knowledge.get();
}

bool ChatManager::isFull() const
{
    // Example: with maximum 2, entries for a.pdata at two times and b.pdata at one give {a.pdata,
    // b.pdata}, size 2, so full; a maximum of zero or less is always full.
    std::set<std::string_view> files;
    for (const auto& [cacheKey, loaded] : m_loaded)
        files.insert(loaded.path);
    return static_cast<std::int64_t>(files.size()) >= m_maximum;
}

bool ChatManager::holdsVersionOf(const std::string& path) const
{
    return std::any_of(m_loaded.begin(), m_loaded.end(), [&](const auto& entry) { return entry.second.path == path; });
}

void ChatManager::dropUnusedVersions(const std::string& path, const std::string& current)
{
    std::erase_if(m_loaded, [&](const auto& entry) {
        return entry.first != current && entry.second.path == path && entry.second.useCount <= 0;
    });
}

std::string ChatManager::knowledgePath(const std::string& knowledgeName) const
{
    // Traces: ";/kb/x.pdata" loses only its ';' and gives "/kb/x.pdata"; "sub/x.pdata" gives base
    // + "sub/x.pdata"; "x.pdata" without '/' falls through to base + "x.pdata/index.pdata". The
    // base is joined with no separator added.
    std::string name = knowledgeName;
    const std::size_t pdata = name.rfind(PDATA);
    if (pdata != std::string::npos) {
        const std::size_t semicolon = name.rfind(';');
        if (semicolon != std::string::npos && semicolon < pdata) {
            name.erase(semicolon, 1);
            return name;
        }
        // A relative file under the base directory, its '/' kept: '/' is
        // what separates the folders of a path that is opened here.
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos && slash < pdata)
            return m_baseDirectory + name;
    }
    return m_baseDirectory + name + "/" + FOLDER_FILE;
}

CDictionary* ChatManager::loadOrShare(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::string mtime;
    if (!modificationTimeText(path, mtime))
        return nullptr;
    const std::string cacheKey = makeDictionaryKey(path, mtime);
    auto loaded = m_loaded.find(cacheKey);
    // Same path and modification time: the loaded dictionary is shared without reading the file
    // again.
    if (loaded != m_loaded.end())
        return loaded->second.knowledge.get();
    // A new version of a loaded file takes no further place: the old one
    // goes with the last conversation that still uses it.
    if (isFull() && !holdsVersionOf(path))
        return nullptr;
    auto knowledge = std::make_unique<CDictionary>();
    // On failure the unique_ptr discards the partial dictionary and nothing enters m_loaded.
    if (knowledge->internalizePData(in, path, mtime) == -1)
        return nullptr;
    in.close();
    knowledge->classifyEntities();
    CDictionary* result = knowledge.get();
    m_loaded.emplace(cacheKey, Loaded{std::move(knowledge), 0, path});
    // Example: a file saved at t2 while no conversation uses its t1 load frees t1 now; with users,
    // t1 stays until close drops its count to zero.
    dropUnusedVersions(path, cacheKey);
    return result;
}

std::int32_t ChatManager::useCount(const std::string& cacheKey) const
{
    auto loaded = m_loaded.find(cacheKey);
    // -1 tells a key not loaded from one loaded with no users.
    return loaded == m_loaded.end() ? -1 : loaded->second.useCount;
}

}  // namespace quibo
