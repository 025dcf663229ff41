/*
 * Opens the semantic network at most once and answers queries on it, with caches for the two
 * costly ones. Path search results are kept in an ordered map under a key packed from the limit
 * and both word indices. Each entry is stamped with its last use plus its cost; once the count
 * passes CACHE_LIMIT, a cut-off moves halfway toward now and entries stamped before it are
 * dropped. Reachable-word texts are cached by word, depth and mode within a byte budget, and the
 * whole cache is cleared when an addition would exceed it. The network's texts are malloc'd:
 * relations frees the one it parses, and the other queries hand theirs to the caller.
 */
#include "analysis/SemanticNetworkFile.h"

#include "analysis/ConsoleLine.h"
#include "analysis/EucString.h"
#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

namespace quibo {

int SemanticNetworkFile::open(const std::string& path)
{
    if (m_network) return 0;
    // Probing with fopen first separates a missing or unreadable file (-1) from one that does not
    // load as a network (-2).
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
        const std::string frame(55, '!');
        writeConsoleErrorLine(frame);
        writeConsoleErrorLine("Error: can not open SemanticNetwork file " + path + ".");
        writeConsoleErrorLine(frame);
        return -1;
    }
    std::fclose(probe);
    try {
        m_network = std::make_unique<SemanticNetwork>(path.c_str());
    } catch (const SemanticNetwork::Exception&) {
        return -2;
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // The cut-off starts at the opening time, so the first eviction's cut-off lies halfway between
    // opening and that moment.
    m_cutOff = platform::clock().elapsedMillis();
    return 0;
}

std::vector<SenseRecord> SemanticNetworkFile::relations(const std::string& word, char* text) const
{
    std::vector<SenseRecord> records;
    if (!text) {
        if (!m_network) return records;
        text = m_network->listRelations(word.c_str());
        if (!text) return records;
    }
    // Each item "XY:name" yields a record of X, Y, the name from offset 3 and the word. The size
    // checks require a name of at least two bytes, and items of any other shape are dropped. For
    // example "P1N1:cat" yields "N1:cat" and then "P1:cat".
    const std::vector<std::string> items = splitString(text, ", ");
    // The text is freed whether it was passed in or fetched from the network.
    std::free(text);
    auto record = [&word](const std::string& item) {
        return SenseRecord{item[0], item[1], item.substr(3), word};
    };
    for (const std::string& item : items) {
        if (item.size() > 4 && item[2] == ':') {
            records.push_back(record(item));
        } else if (item.size() > 6 && item[4] == ':') {
            // "P1N1:name" stands for both kinds: the N relation first.
            records.push_back(record(item.substr(2)));
            records.push_back(record(item.substr(0, 2) + item.substr(4)));
        }
    }
    return records;
}

int SemanticNetworkFile::searchPath(const char* word1, const char* word2, int* depth, int limit)
{
    if (!m_network) return 0;
    // Only the low 8 bits of the limit (bits 56 to 63) and the low 24 bits of word1's index (bits
    // 32 to 55) enter the key; word2's index fills the low 32 bits.
    const std::uint64_t key = (static_cast<std::uint64_t>(limit & 0xFF) << 56) |
                              (static_cast<std::uint64_t>(m_network->findWord(word1) & 0xFFFFFF) << 32) |
                              static_cast<std::uint32_t>(m_network->findWord(word2));
    const platform::Clock& clock = platform::clock();
    if (auto hit = m_pathCache.find(key); hit != m_pathCache.end()) {
        if (depth) *depth = hit->second.depth;
        // A hit restamps the entry with the current time alone, so the cost bonus it was given
        // when stored is no longer added.
        hit->second.stamp = clock.elapsedMillis();
        return hit->second.result;
    }
    const std::int64_t started = clock.elapsedMillis();
    int found = 0;
    const int result = m_network->searchPath(word1, word2, &found, limit);
    const std::int64_t now = clock.elapsedMillis();
    if (depth) *depth = found;
    // A search that cost more is kept longer: its cost is added to its stamp.
    m_pathCache[key] = CacheEntry{result, found, now + (now - started)};
    ++m_cacheCount;
    if (m_cacheCount > CACHE_LIMIT) evictOldEntries();
    return result;
}

void SemanticNetworkFile::evictOldEntries()
{
    const std::int64_t now = platform::clock().elapsedMillis();
    // For example, a cut-off of 0 at 10000 ms becomes 5000, and every entry stamped before 5000
    // goes. If none goes, the next insertion evicts again with a later cut-off.
    m_cutOff += (now - m_cutOff) / 2;
    for (auto entry = m_pathCache.begin(); entry != m_pathCache.end();) {
        if (entry->second.stamp < m_cutOff) {
            entry = m_pathCache.erase(entry);
            --m_cacheCount;
        } else {
            ++entry;
        }
    }
}

char* SemanticNetworkFile::reachableWords(const char* word, int depth, int mode)
{
    if (!m_network || !word) return nullptr;
    std::string key(word);
    // The NUL keeps the word apart from the numbers, so "ab" at depth 12 and "ab1" at depth 2 get
    // different keys.
    key += '\0';
    key += std::to_string(depth) + ',' + std::to_string(mode);
    const auto copy = [](const std::string& text) {
        // Each caller gets its own malloc'd copy, which is null if malloc fails.
        char* result = static_cast<char*>(std::malloc(text.size() + 1));
        if (result) std::memcpy(result, text.c_str(), text.size() + 1);
        return result;
    };
    if (auto hit = m_reachableCache.find(key); hit != m_reachableCache.end()) return copy(hit->second);
    char* found = m_network->listReachableWords(word, depth, mode);
    // Nothing found is not kept: an unknown word answers at once, and a walk
    // that ran out of memory must not stand for the word's answer.
    if (!found) return nullptr;
    // The cost counts the key's bytes and the text's bytes. The cache stores its own std::string
    // copy, and the network's text itself goes to the caller; a text larger than the whole budget
    // is returned but not kept.
    const std::size_t cost = key.size() + std::strlen(found);
    if (m_reachableBytes + cost > REACHABLE_CACHE_BYTES) {
        m_reachableCache.clear();
        m_reachableBytes = 0;
    }
    if (cost <= REACHABLE_CACHE_BYTES) {
        m_reachableCache.emplace(std::move(key), found);
        m_reachableBytes += cost;
    }
    return found;
}

char* SemanticNetworkFile::listRelations(const char* word) const
{
    // Null without a network; otherwise the network's malloc'd text passes to the caller.
    return m_network ? m_network->listRelations(word) : nullptr;
}

char* SemanticNetworkFile::collectWords(const char* word, int depth) const
{
    return m_network ? m_network->listClosureWords(word, depth) : nullptr;
}

}  // namespace quibo
