// The graded title search's part in a turn.  The turn's own search ties a
// question to a title where their words pair off one to one, and answers
// it; that answer stands.  Where the words do not pair off (a visitor who
// asks in other words than every title, or names no entity at all), the
// graded search of the base's titles (knowledge/TitleSearch.h) weighs the
// topics by the telling words and characters the question shares with
// them, and decides:
//   - a topic that stands clearly above every other and covers enough of
//     the question answers it (one that covers nearly all of it need
//     stand less far above; one that stands further above need cover
//     less, where what it covers is the things the base names, or
//     where the question holds one of its titles whole);
//   - where the turn's search found a title by the things the question
//     names (in other words than the title's), that topic answers only
//     when the graded search ranks it first too;
//   - a best topic too close to the next, or covering too little, still
//     answers when its own replies use most of the question's words and
//     clearly more of them than the next topic's replies do;
//   - two topics that fit about alike, both well enough, make the desk ask
//     back which is meant;
//   - anything weaker leaves the question to the conversation acts and
//     the fallback: a wrong answer given with confidence costs more than
//     asking again.
#pragma once

#include "dialogue/CandidateSelector.h"
#include "knowledge/TitleSearch.h"

namespace quibo {

class ChatSession;

class TitleChoice {
public:
    // How sure the graded search must be (scores as TitleSearch::Hit).
    struct Bounds {
        // The best topic answers alone when its score stands this far above
        // the next topic's and the topic covers this share of the question.
        double margin = 0.2;
        double topicCover = 0.5;
        // A topic that covers nearly all of the question stands clear of
        // the next at a smaller margin: what is left to tell them apart is
        // less.
        double fullCover = 0.8;
        double fullCoverMargin = 0.12;
        // A long question tells who asks and why besides what it asks
        // about: a topic standing further clear answers at a smaller cover
        // when what it covers holds the things the base names (its
        // entities) to this share of the question.
        double namedMargin = 0.25;
        double namedTopicCover = 0.3;
        double namedCover = 0.2;
        // A question that holds a title whole asks what that title asks,
        // whatever else it tells: its topic answers at any cover where it
        // stands this far clear (a base of one short title a topic covers
        // little of a long question).
        double wholeTitleMargin = 0.4;
        // What a topic's replies added to its score (a topic of few titles)
        // is weaker evidence than its titles: the margin it needs grows by
        // this share of it.
        double replyEvidenceMargin = 0.5;
        // ... except where the topic's titles alone stand clear: they cover
        // this share of the question, and this much more than any other
        // topic's titles do.
        double titlesClearCover = 0.6;
        double titlesClearLead = 0.3;
        // While the desk waits for the visitor's answer to its own
        // question, the best topic must cover this share to take the turn.
        double contextCover = 0.9;
        // Two topics within the margin both covering this share of the
        // question make the desk ask back.
        double askBackCover = 0.6;
        // Short of both, the best topic answers when its replies use this
        // share of the question's weight, and this much more than the
        // next topic's replies.
        double replyCover = 0.6;
        double replyMargin = 0.25;
        // ... with this many of the question's words.
        int replyWords = 3;
        // A long question's words are in many topics' replies, so their
        // shares tell little; a topic standing this far clear whose
        // replies use this many of the question's words answers however
        // much of it they cover.
        double manyReplyWordsMargin = 0.3;
        int manyReplyWords = 5;
        // A topic of many titles gained nothing from its replies, so they
        // bear it out apart from its score: fewer of their words answer at
        // a smaller margin.
        double ownReplyWordsMargin = 0.17;
        int ownReplyWords = 4;
    };

    // What the stage decided, for the one who explains a turn.
    enum class Decision {
        NO_QUESTION,     // no candidate of the question itself to weigh
        KEPT,            // the turn's own search paired the words off: its answer stands
        AGREEMENT,       // a remark asking for agreement is left to the conversation acts
        NO_HITS,         // no title shares a word or a character with the question
        CONFIRMED,       // the own search's reading in other words, ranked first too
        ANSWERED,        // the best topic stands clear and covers enough
        ANSWERED_BY_NAMES,    // the best topic stands further clear and covers the things named
        ANSWERED_BY_WHOLE_TITLE,  // the question holds the best topic's title whole, far clear of the next
        ANSWERED_BY_REPLIES,  // the best topic's replies use the question's words
        ASKED_BACK,      // two topics fit about alike
        DECLINED,        // too weak a fit: left to the conversation acts and the fallback
    };
    struct Trace {
        Decision decision = Decision::NO_QUESTION;
        // The own search found a title in other words that the graded
        // search did not rank first: it was withdrawn.
        bool withdrawn = false;
        // The candidate whose words were weighed (-1: none), the ranking,
        // and how far the best topic stood above the next.
        int candidate = -1;
        TitleSearch::Ranking ranking;
        double margin = 0.0;
        // The margin the best topic needed to answer alone, and whether its
        // titles stood clear of every other topic's by their cover alone
        // (its replies then did not raise that margin).
        double neededMargin = 0.0;
        bool titlesClear = false;
        // The desk was waiting for the visitor's answer to its own question.
        bool inReplyContext = false;
        // How much of the question the replies of the best and the next
        // topic use (weighed only where the covers fall short).
        double replyCover = 0.0;
        double nextReplyCover = 0.0;
        int replyWords = 0;  // how many of the question's words the best topic's replies use
        // The replies answered by the number of the question's words they
        // use, not by their share of it; how many they needed to use, and
        // at what margin (fewer where they added nothing to the score).
        bool byManyReplyWords = false;
        int neededReplyWords = 0;
        double neededReplyWordsMargin = 0.0;
        // How much of the question's weight the best topic covers with the
        // things the base names.
        double namedCover = 0.0;
        Bounds bounds;
    };

    // The selection the turn goes on with (see above): `chosen` itself, a
    // unit on the graded search's best title added to the question's own
    // candidate, or no unit (the many-candidates flag set to ask back).
    // With `trace`, what was decided and why goes there too.
    static SelectionEntry choose(ChatSession& session, SelectionEntry chosen, const Bounds& bounds,
                                 Trace* trace = nullptr);
    static SelectionEntry choose(ChatSession& session, SelectionEntry chosen, Trace* trace = nullptr)
    {
        return choose(session, chosen, Bounds(), trace);
    }
};

}  // namespace quibo
