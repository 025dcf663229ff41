/*
 * Adapts SemanticNetworkFile to the SemanticQueries interface: std::string arguments become C
 * strings, the reference depth becomes a pointer, and the malloc'd texts that come back are
 * wrapped in NetworkText.
 */
#include "analysis/SemanticNetworkFileQueries.h"

namespace quibo {

std::vector<SenseRecord> SemanticNetworkFileQueries::relations(const std::string& word,
                                                               char* relationText)
{
    return m_file.relations(word, relationText);
}

int SemanticNetworkFileQueries::searchPath(const std::string& word1, const std::string& word2,
                                           int& depth, int limit)
{
    // The pointer is never null, but with no network the file returns 0 before writing `depth`.
    return m_file.searchPath(word1.c_str(), word2.c_str(), &depth, limit);
}

NetworkText SemanticNetworkFileQueries::listRelations(const std::string& word)
{
    return NetworkText(m_file.listRelations(word.c_str()));
}

NetworkText SemanticNetworkFileQueries::collectWords(const std::string& word, int depth)
{
    return NetworkText(m_file.collectWords(word.c_str(), depth));
}

NetworkText SemanticNetworkFileQueries::reachableWords(const std::string& word, int depth, int mode)
{
    return NetworkText(m_file.reachableWords(word.c_str(), depth, mode));
}

// Unlike the others, this asks the held network directly, with no cache, and wraps null when no
// network is open.
NetworkText SemanticNetworkFileQueries::relatedWords(const std::string& word, int mode)
{
    SemanticNetwork* network = m_file.network();
    return NetworkText(network ? network->listRelatedWords(word.c_str(), mode) : nullptr);
}

}  // namespace quibo
