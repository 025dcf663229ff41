/*
 * Asks each searchable title's text as a first question in its own conversation and counts whether
 * the reply's focus belongs to the title's topic or has the same source text. check opens one
 * probe conversation only to reach the knowledge base. For each title it then opens a numbered
 * conversation, gets a reply, reads the turn's focus and closes the conversation. On a miss it
 * calls whyNot, which collects and judges the question's candidates again in another conversation
 * to obtain reasons. print writes one paragraph per miss and then the totals.
 */
#include "tools/KnowledgeReach.h"

#include "analysis/CodeConverter.h"
#include "conversation/Candidate.h"
#include "conversation/ChatSession.h"
#include "conversation/RuleManager.h"
#include "conversation/SessionLog.h"
#include "dialogue/CaFeatures.h"
#include "dialogue/CandidateSelector.h"
#include "dialogue/ChatService.h"
#include "dialogue/DcaHandler.h"
#include "dialogue/TurnExplanation.h"
#include "knowledge/AnalyzedSentence.h"
#include "knowledge/CDictionary.h"
#include "knowledge/Entity.h"
#include "knowledge/EntitySet.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace quibo {
namespace {

std::string toUtf8(const std::string& euc)
{
    return CodeConverter(euc).convert(CodeConverter::UTF8, CodeConverter::EUC);
}

std::string quotedText(const std::string& euc) { return "\"" + toUtf8(euc) + "\""; }

const std::string* topicName(const CDictionary& knowledge, const Topic* topic)
{
    // A linear search by pointer over the topic map. It returns the address of the map's key,
    // which stays valid while the dictionary does.
    for (const auto& named : knowledge.topics())
        if (named.second == topic)
            return &named.first;
    return nullptr;
}

// Who answered the question, in words.
std::string answerOf(const CDictionary& knowledge, const TopicTitle* focus)
{
    const std::string* name = focus ? topicName(knowledge, focus->getOwner()) : nullptr;
    if (!name)
        return "no topic answered";
    return "answered by the topic " + toUtf8(*name) + " (title " + quotedText(focus->sourceText()) + ")";
}

bool reaches(const TopicTitle& asked, const TopicTitle* focus)
{
    // A null focus never reaches. Otherwise the owner must be the same topic, or the source texts
    // must be equal.
    return focus && (focus->getOwner() == asked.getOwner() || focus->sourceText() == asked.sourceText());
}

}  // namespace

KnowledgeReach::Report KnowledgeReach::check(ChatService& service, const TitleLines* lines)
{
    Report report;
    const std::string probe = "knowledge-reach";
    ChatSession* first = service.openConversation(probe, "");
    CDictionary* knowledge = first ? first->getKnowledge() : nullptr;
    // Without a probe session or its knowledge, the report stays empty with asked at 0.
    if (!knowledge)
        return report;
    int number = 0;
    for (const auto& named : knowledge->topics()) {
        const std::vector<int>* topicLines = nullptr;
        if (lines)
            if (const auto found = lines->find(named.first); found != lines->end())
                topicLines = &found->second;
        // index counts every title, including skipped ones, so it stays aligned with the topic's
        // line vector of one entry per title.
        int index = -1;
        for (const TopicTitle* title : named.second->titles().titles()) {
            ++index;
            // Skips null titles, titles that are not searchable, titles with a C mark and titles
            // with no source text. None of these count as asked.
            if (!title || !title->isSearchAble() || title->hasCMark() || title->sourceText().empty())
                continue;
            // Each title gets its own key, e.g. "knowledge-reach1" and then "knowledge-reach2", so
            // every question is a first question.
            const std::string key = probe + std::to_string(++number);
            ChatSession* session = service.openConversation(key, "");
            if (!session)
                continue;
            service.getReply(key, "", title->sourceText(), "", false);
            ++report.asked;
            // The focus is read while the session is still open.
            const TopicTitle* focus = session->getTurnReply().focus();
            service.closeConversation(key);
            if (reaches(*title, focus)) {
                ++report.reached;
                continue;
            }
            // The line is 0 when no lines were given or the topic has fewer line entries than
            // index. print then omits it.
            const int line = topicLines && static_cast<std::size_t>(index) < topicLines->size()
                                 ? (*topicLines)[static_cast<std::size_t>(index)]
                                 : 0;
            report.misses.push_back({toUtf8(named.first), toUtf8(title->sourceText()), answerOf(*knowledge, focus),
                                     whyNot(service, key + "again", title->sourceText(), *title), line});
        }
    }
    service.closeConversation(probe);
    return report;
}

std::vector<std::string> KnowledgeReach::whyNot(ChatService& service, const std::string& key,
                                               const std::string& question, const TopicTitle& title)
{
    // The turn's candidates are gone with its reply: the question's
    // candidates are collected and judged again, as the turn did.
    ChatSession* session = service.openConversation(key, "");
    CDictionary* knowledge = session ? session->getKnowledge() : nullptr;
    if (!knowledge)
        return {};
    TurnRequest& request = session->getRequest();
    // The question becomes the request's sentence with PLAIN status before candidates are
    // collected, so collection sees it as a plain turn.
    request.sentences().insert(question);
    request.setStatus(TurnRequest::PLAIN);
    CaFeatures::collectCandidates(*knowledge, request, {}, nullptr, SessionLogRegistry::get(key, "", "", ""), "",
                                  MorphemeList());
    ChatService::judgeCandidates(*session, 0, 0, false);
    auto& candidates = request.candidates();
    std::vector<std::string> reasons = TurnExplanation::whyNot(
        *knowledge, title, candidates.empty() ? nullptr : &candidates.candidates().front());
    // The candidates release their knowledge objects before the conversation is closed.
    candidates.releaseKnowledgeObjects();
    service.closeConversation(key);
    return reasons;
}

void KnowledgeReach::print(const Report& report, const std::string& source, std::ostream& out)
{
    for (const Miss& miss : report.misses) {
        out << source << ":" << (miss.line > 0 ? std::to_string(miss.line) + ":" : std::string()) << " not reached: \""
            << miss.title << "\" of the topic " << miss.topic << ": " << miss.answer << "\n";
        for (const std::string& reason : miss.reasons)
            out << "  " << reason << "\n";
    }
    out << source << ": reached " << report.reached << " of " << report.asked << " titles" << std::endl;
}

}  // namespace quibo
