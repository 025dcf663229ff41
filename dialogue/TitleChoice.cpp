#include "dialogue/TitleChoice.h"

#include "conversation/Candidate.h"
#include "conversation/ChatSession.h"
#include "conversation/TopicUnit.h"
#include "dialogue/DcaHandler.h"
#include "knowledge/AnalyzedSentence.h"
#include "knowledge/CDictionary.h"
#include "knowledge/TitleSearch.h"
#include "knowledge/TopicTitle.h"

#include <algorithm>

namespace quibo {

namespace {

// The flag word of a candidate tied to a topic through the things its
// sentence names, as the entity search leaves it.
constexpr std::int32_t NAMED_THINGS = 0x80000;
// The hit value of a unit no word-for-word pairing made.
constexpr std::int32_t GRADED_HIT = 6;
constexpr std::int32_t FORM_D = 'd';
constexpr SelectionEntry NOTHING_CHOSEN{-1, -1, 0};

// The candidate of the question itself: the first one read without a reply
// context or a remembered topic, else the first.
int questionCandidate(const std::vector<Candidate>& candidates)
{
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (candidates[k].getKnowledge() && !candidates[k].getContext() && !candidates[k].getTopicRecord().focus)
            return static_cast<int>(k);
    return candidates.empty() || !candidates.front().getKnowledge() ? -1 : 0;
}

const TopicUnit* unitOf(const std::vector<Candidate>& candidates, SelectionEntry entry)
{
    if (entry.candidate < 0 || entry.unit < 0 || static_cast<std::size_t>(entry.candidate) >= candidates.size())
        return nullptr;
    const std::vector<TopicUnit>& units = candidates[static_cast<std::size_t>(entry.candidate)].topicUnits();
    return static_cast<std::size_t>(entry.unit) < units.size() ? &units[static_cast<std::size_t>(entry.unit)] : nullptr;
}

// A unit the entity search found by the things the question names whose
// title's words do not pair off with the question's: the search's own
// reading in other words, which the graded search must confirm.
bool foundInOtherWords(const Candidate& candidate, const TopicUnit& unit)
{
    const TopicTitle* title = unit.getTarget();
    const AnalyzedSentence* sentence = candidate.getKnowledge();
    return candidate.flagWord() == NAMED_THINGS && title && sentence && !DcaHandler::pairsOff(*sentence, *title);
}

// What the turn goes on with when the search's reading in other words is
// not confirmed: its candidate keeps nothing of it, as a candidate whose
// units the judging erased.
SelectionEntry withdrawn(std::vector<Candidate>& candidates, SelectionEntry chosen)
{
    Candidate& candidate = candidates[static_cast<std::size_t>(chosen.candidate)];
    candidate.topicUnits().clear();
    candidate.dropToLevel3();
    return NOTHING_CHOSEN;
}

// The share of the question's weight a topic covers with the words the
// base itself names (its entities), as against words any text holds.
double namedCover(const TitleSearch::Ranking& ranking, const TitleSearch::Hit& hit)
{
    double all = 0.0, named = 0.0;
    for (std::size_t k = 0; k < ranking.weights.size(); ++k) {
        all += ranking.weights[k];
        if (k < ranking.terms.size() && ranking.terms[k].knowledge && k < hit.held.size())
            named += ranking.weights[k] * hit.held[k];
    }
    return all > 0.0 ? named / all : 0.0;
}

}  // namespace

SelectionEntry TitleChoice::choose(ChatSession& session, SelectionEntry chosen, const Bounds& bounds, Trace* trace)
{
    Trace scratch;
    Trace& noted = trace ? *trace : scratch;
    noted.bounds = bounds;
    const auto decide = [&noted](Decision decision, SelectionEntry entry) {
        noted.decision = decision;
        return entry;
    };
    TurnRequest& request = session.getRequest();
    std::vector<Candidate>& candidates = request.candidates().candidates();
    const TopicUnit* chosenUnit = unitOf(candidates, chosen);
    const bool unconfirmed =
        chosenUnit && foundInOtherWords(candidates[static_cast<std::size_t>(chosen.candidate)], *chosenUnit);
    if (chosenUnit && !unconfirmed)
        return decide(Decision::KEPT, chosen);
    noted.withdrawn = unconfirmed;
    CDictionary* knowledge = session.getKnowledge();
    const int index = questionCandidate(candidates);
    noted.candidate = index;
    if (!knowledge || index < 0)
        return decide(Decision::NO_QUESTION, unconfirmed ? withdrawn(candidates, chosen) : chosen);
    Candidate& candidate = candidates[static_cast<std::size_t>(index)];
    // A remark that asks for agreement is answered as a remark.
    if (DcaHandler::asksAgreement(candidate.getKnowledge()->words()))
        return decide(Decision::AGREEMENT, unconfirmed ? withdrawn(candidates, chosen) : chosen);
    noted.ranking = knowledge->titleSearch().rank(candidate.getKnowledge()->words());
    const TitleSearch::Ranking& ranking = noted.ranking;
    if (ranking.hits.empty())
        return decide(Decision::NO_HITS, unconfirmed ? withdrawn(candidates, chosen) : chosen);

    const TitleSearch::Hit& best = ranking.hits.front();
    const TitleSearch::Hit* next = ranking.hits.size() > 1 ? &ranking.hits[1] : nullptr;
    const double margin = best.score - (next ? next->score : 0.0);
    noted.margin = margin;
    if (unconfirmed && knowledge->titleSearch().answerOf(chosenUnit->getTarget()->getOwner()) == best.topic) {
        noted.withdrawn = false;
        return decide(Decision::CONFIRMED, chosen);
    }
    if (unconfirmed)
        withdrawn(candidates, chosen);
    TopicTitle* title = const_cast<TopicTitle*>(best.title);
    // A visitor answering the desk's own question (a reservation's date)
    // goes on with it unless the question is wholly about another topic;
    // replies bear out a question only where the turn has nowhere else to go.
    const bool inReplyContext = std::any_of(candidates.begin(), candidates.end(),
                                            [](const Candidate& other) { return other.getContext() != nullptr; });
    noted.inReplyContext = inReplyContext;
    const bool fullyCovered = !inReplyContext && best.topicCover >= bounds.fullCover;
    // A topic of few titles gains score from its replies, which raises the
    // margin it needs; where its titles cover the question far better than
    // any other topic's, the score's lead is the titles' own, not theirs.
    double otherCover = 0.0;
    for (std::size_t k = 1; k < ranking.hits.size(); ++k)
        otherCover = std::max(otherCover, ranking.hits[k].topicCover);
    noted.titlesClear = best.replies > 0.0 && best.topicCover >= bounds.titlesClearCover &&
                        best.topicCover - otherCover >= bounds.titlesClearLead;
    noted.neededMargin = (fullyCovered ? bounds.fullCoverMargin : bounds.margin) +
                         (noted.titlesClear ? 0.0 : bounds.replyEvidenceMargin * best.replies);
    const bool clear = margin >= noted.neededMargin &&
                       best.topicCover >= (inReplyContext ? bounds.contextCover : bounds.topicCover);
    // A margin the replies raised is weaker evidence than the titles': it
    // does not stand for the cover the question's context words take.
    noted.namedCover = namedCover(ranking, best);
    const bool byNames = !clear && !inReplyContext && best.replies == 0.0 && margin >= bounds.namedMargin &&
                         best.topicCover >= bounds.namedTopicCover && noted.namedCover >= bounds.namedCover;
    // Every word of the title found in the question (the cover is a sum of
    // shares, so allow for rounding).
    const bool wholeTitle = !clear && !byNames && !inReplyContext && best.titleCover >= 1.0 - 1e-9 &&
                            margin >= bounds.wholeTitleMargin;
    bool byReplies = false;
    if (!clear && !byNames && !wholeTitle && margin > 0.0 && !inReplyContext) {
        const TitleSearch& search = knowledge->titleSearch();
        int shown = 0;
        noted.replyCover = search.replyCover(best.topic, ranking, &shown);
        noted.nextReplyCover = next ? search.replyCover(next->topic, ranking) : 0.0;
        // One word is what the ranking already weighed, and two a reply
        // happens to use (財布, 忘れ) are as often another topic's: the
        // replies must bear out more than that.
        noted.replyWords = shown;
        const bool byShare = shown >= bounds.replyWords && noted.replyCover >= bounds.replyCover &&
                             noted.replyCover - noted.nextReplyCover >= bounds.replyMargin;
        // Replies that added nothing to the score (a topic of many titles)
        // are evidence of their own, not counted twice.
        const bool repliesApart = best.replies == 0.0;
        noted.neededReplyWords = repliesApart ? bounds.ownReplyWords : bounds.manyReplyWords;
        noted.neededReplyWordsMargin = repliesApart ? bounds.ownReplyWordsMargin : bounds.manyReplyWordsMargin;
        noted.byManyReplyWords =
            !byShare && shown >= noted.neededReplyWords && margin >= noted.neededReplyWordsMargin;
        byReplies = byShare || noted.byManyReplyWords;
    }
    if ((clear || byNames || wholeTitle || byReplies) && title->hasReplyKind(FORM_D)) {
        TopicUnit unit;
        unit.setHit(title, GRADED_HIT);
        unit.kind() = TopicUnit::KIND_HIT;
        unit.matchCode() = FORM_D;
        candidate.topicUnits().push_back(unit);
        candidate.flagWord() = NAMED_THINGS;
        candidate.hitLevel() = 0;
        request.setManyCandidates(0);
        return decide(clear        ? Decision::ANSWERED
                      : byNames    ? Decision::ANSWERED_BY_NAMES
                      : wholeTitle ? Decision::ANSWERED_BY_WHOLE_TITLE
                                   : Decision::ANSWERED_BY_REPLIES,
                      {index, static_cast<std::int32_t>(candidate.topicUnits().size() - 1), 0});
    }
    if (next && margin < bounds.margin && best.topicCover >= bounds.askBackCover &&
        next->topicCover >= bounds.askBackCover) {
        request.setManyCandidates(1);
        noted.decision = Decision::ASKED_BACK;
    } else {
        noted.decision = Decision::DECLINED;
    }
    return unconfirmed ? NOTHING_CHOSEN : chosen;
}

}  // namespace quibo
