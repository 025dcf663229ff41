// The open conversations by key and the loaded knowledge bases by cache key
// (file path and modification time).  Conversations over the same unchanged
// knowledge file share one loaded CDictionary, freed with its last
// conversation.  At most `maximum` knowledge files are loaded at once; a
// file saved anew counts once: new conversations get the new version, while
// the versions that open conversations still use stay loaded until the last
// of those conversations ends.
#pragma once

#include "conversation/ChatSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace quibo {

class CDictionary;

class ChatManager {
public:
    ChatManager(const std::string& baseDirectory, std::int32_t maximum, const std::string& defaultKnowledge);
    ~ChatManager();
    ChatManager(const ChatManager&) = delete;
    ChatManager& operator=(const ChatManager&) = delete;

    ChatSession* find(const std::string& key) const;
    // The key's conversation, opened over the knowledge name (the default
    // knowledge when empty) when there is none; null when the knowledge file
    // cannot be loaded or the manager is full.
    ChatSession* open(const std::string& key, const std::string& knowledgeName);
    // Deletes the conversation; its knowledge base goes with its last one.
    void close(const std::string& key);
    CDictionary* knowledgeOf(const std::string& key) const;
    // Whether as many knowledge files are loaded as the maximum allows (the
    // versions of one file counted once).
    bool isFull() const;

    // The file of a knowledge name: ';' and a path to a ".pdata" file gives
    // that path; another name of a ".pdata" file is taken under the base
    // directory; any other name is a knowledge folder holding "index.pdata".
    std::string knowledgePath(const std::string& knowledgeName) const;
    // The loaded knowledge base of the file as it is now, shared when its
    // path and modification time are loaded already; null when the file
    // cannot be read or loaded, or when the manager is full and no version
    // of the file is loaded.
    CDictionary* loadOrShare(const std::string& path);

    // How many conversations use the knowledge base under the cache key; -1
    // when none is loaded under it.
    std::int32_t useCount(const std::string& cacheKey) const;
    // Knowledge bases loaded, every version of a file counted.
    std::size_t loadedCount() const { return m_loaded.size(); }

private:
    struct Loaded {
        std::unique_ptr<CDictionary> knowledge;
        std::int32_t useCount = 0;
        std::string path;
    };
    bool holdsVersionOf(const std::string& path) const;
    // Frees the versions of `path` other than `current` that no conversation uses.
    void dropUnusedVersions(const std::string& path, const std::string& current);

    std::map<std::string, std::unique_ptr<ChatSession>> m_conversations;
    std::map<std::string, Loaded> m_loaded;
    std::string m_baseDirectory;
    std::int32_t m_maximum;
    std::string m_defaultKnowledge;
};

}  // namespace quibo
