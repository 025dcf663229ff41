/*
 * Keeps one process-wide count of knowledge edits and manages a topic's title list, including the
 * titles the topic owns. adoptTitle records ownership in m_adopted and then lists the title
 * through the virtual addTitle, which counts the edit. The two removal methods drop a list entry,
 * count the edit and then call release. release deletes an adopted title only when no other entry
 * still lists it. dump and toString hand the header on to the title list.
 */
#include "knowledge/Topic.h"

#include "analysis/ConsoleLine.h"
#include "knowledge/TopicTitle.h"

#include <algorithm>
#include <atomic>

namespace quibo {

namespace {
// A relaxed atomic: readers can only tell that the count changed, and the counter orders no other
// memory.
std::atomic<std::uint64_t> s_knowledgeEdits{0};
}  // namespace

std::uint64_t knowledgeEdits()
{
    return s_knowledgeEdits.load(std::memory_order_relaxed);
}

void noteKnowledgeEdit()
{
    s_knowledgeEdits.fetch_add(1, std::memory_order_relaxed);
}

Topic::~Topic() = default;

TopicTitle* Topic::adoptTitle(std::unique_ptr<TopicTitle> title)
{
    // The pointer is taken before the move, because after the move `title` is empty.
    TopicTitle* listed = title.get();
    m_adopted.push_back(std::move(title));
    addTitle(listed);
    return listed;
}

void Topic::release(TopicTitle* title)
{
    // A title listed twice is deleted only once it is no longer listed.
    std::vector<TopicTitle*>& list = m_titles.titles();
    // A title listed twice is still in use, so it stays owned; titles owned elsewhere are never
    // found in m_adopted and are left alone.
    if (std::find(list.begin(), list.end(), title) != list.end())
        return;
    auto owned = std::find_if(m_adopted.begin(), m_adopted.end(),
                              [title](const std::unique_ptr<TopicTitle>& held) { return held.get() == title; });
    if (owned != m_adopted.end())
        m_adopted.erase(owned);
}

void Topic::removeLastTitle()
{
    std::vector<TopicTitle*>& list = m_titles.titles();
    if (list.empty())
        return;
    TopicTitle* last = list.back();
    list.pop_back();
    noteKnowledgeEdit();
    // release runs after pop_back, so its list search no longer sees this entry, only duplicates
    // of it.
    release(last);
}

void Topic::removeTitle(TopicTitle* title)
{
    std::vector<TopicTitle*>& list = m_titles.titles();
    auto found = std::find(list.begin(), list.end(), title);
    if (found == list.end())
        return;
    list.erase(found);
    noteKnowledgeEdit();
    release(title);
}

void Topic::dump(const std::string& header) const
{
    if (!header.empty())
        writeConsoleLine(header);
    m_titles.dump(header);
}

std::string Topic::toString(const std::string& header) const
{
    std::string text = "DEBUG:\t";
    if (!header.empty())
        text += header + "\n";
    return text + m_titles.toString(header);
}

}  // namespace quibo
