// The index build of a knowledge base's topic titles: their centres.
#include "knowledge/CDictionary.h"
#include "knowledge/TitleSearch.h"

#include "knowledge/CategoryNames.h"
#include "knowledge/Entity.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"

#include <unordered_set>

namespace quibo {

// Titles are reached through each entity's topics first, then through the dictionary's own topics;
// done lets each title through once, so a title shared by both keeps the entity as the object of
// chooseMainCentre. Every title collects its centres, with the COMPLEMENTARY_DISCOURSE entity
// (null if absent) as fallback, before its main centre is chosen, and one CentreOrder serves all
// of them.
void CDictionary::collectTitleCentres()
{
    Entity* fallback = findByName(std::string(COMPLEMENTARY_DISCOURSE), false);
    CentreOrder order;
    std::unordered_set<const TopicTitle*> done;
    auto index = [&](const Topic* topic, const KnowledgeObject* object) {
        if (!topic)
            return;
        for (TopicTitle* title : topic->titles().titles()) {
            if (!title || !done.insert(title).second)
                continue;
            title->collectCentres(fallback, order);
            title->chooseMainCentre(object, order);
        }
    };
    for (const auto& [name, entity] : m_entities) {
        if (!entity)
            continue;
        for (const Topic* topic : entity->topics())
            index(topic, entity);
    }
    for (const auto& [name, topic] : m_topics)
        index(topic, nullptr);
}

// Dictionary topics come first, then those of each entity; nulls are dropped and a topic reached
// twice is listed once.
std::vector<const Topic*> CDictionary::allTopics() const
{
    std::vector<const Topic*> topics;
    std::unordered_set<const Topic*> seen;
    auto add = [&](const Topic* topic) {
        if (topic && seen.insert(topic).second)
            topics.push_back(topic);
    };
    for (const auto& [name, topic] : m_topics)
        add(topic);
    for (const auto& [name, entity] : m_entities)
        if (entity)
            for (const Topic* topic : entity->topics())
                add(topic);
    return topics;
}

namespace {

// Null entries in a title list are counted too, as titleVocabulary's own count does.
std::size_t titleCount(const std::vector<const Topic*>& topics)
{
    std::size_t count = 0;
    for (const Topic* topic : topics)
        count += topic->titles().titles().size();
    return count;
}

}  // namespace

// An unchanged knowledgeEdits value returns the cache at once; after an edit the index is rebuilt
// only when the total title count differs from the one it was built from, so an edit that keeps
// the count reuses the old index.
const TitleSearch& CDictionary::titleSearch() const
{
    if (m_titleSearch && m_titleSearchEdit == knowledgeEdits())
        return *m_titleSearch;
    m_titleSearchEdit = knowledgeEdits();
    const std::vector<const Topic*> topics = allTopics();
    const std::size_t count = titleCount(topics);
    if (!m_titleSearch || count != m_titleSearchFrom) {
        std::vector<const Entity*> entities;
        for (const auto& [name, entity] : m_entities)
            entities.push_back(entity);
        m_titleSearch = std::make_shared<const TitleSearch>(topics, entities);
        m_titleSearchFrom = count;
    }
    return *m_titleSearch;
}

// Same check as titleSearch. Each key form keeps its first word only; plainForms holds key forms
// of words that are not knowledge words; the text lists each title's source text, then each
// distinct term once, one per line.
const CDictionary::TitleVocabulary& CDictionary::titleVocabulary() const
{
    if (m_titleVocabularyEdit == knowledgeEdits())
        return m_titleVocabulary;
    m_titleVocabularyEdit = knowledgeEdits();
    const std::vector<const Topic*> topics = allTopics();
    std::size_t count = 0;
    for (const Topic* topic : topics)
        count += topic->titles().titles().size();
    if (count == m_titleVocabularyFrom)
        return m_titleVocabulary;
    std::vector<Morpheme> words;
    std::unordered_set<std::string> forms;
    std::unordered_set<std::string> plainForms;
    std::string texts;
    for (const Topic* topic : topics) {
        for (const TopicTitle* title : topic->titles().titles()) {
            if (!title)
                continue;
            texts += title->sourceText() + "\n";
            for (const Morpheme& word : title->getWords().words()) {
                if (forms.insert(std::string(word.keyFormRef())).second)
                    words.push_back(word);
                if (!word.isKnowledgeWord())
                    plainForms.emplace(word.keyFormRef());
            }
        }
    }
    // upper_bound jumps past every entry sharing the key, so a term held by three objects is
    // written once.
    for (auto term = m_termIndex.begin(); term != m_termIndex.end(); term = m_termIndex.upper_bound(term->first))
        texts += term->first + "\n";
    m_titleVocabulary = {MorphemeList(std::move(words)), std::move(texts), std::move(plainForms)};
    m_titleVocabularyFrom = count;
    return m_titleVocabulary;
}

}  // namespace quibo
