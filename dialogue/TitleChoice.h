// The graded title search's part in a turn.  The turn's own search ties a
// question to a title where their words pair off one to one, and answers
// it; that answer stands.  Where the words do not pair off (a visitor who
// asks in other words than every title, or names no entity at all), the
// graded search of the base's titles (knowledge/TitleSearch.h) weighs the
// topics by the telling words and characters the question shares with
// them, and decides:
//   - a topic that stands clearly above every other and covers enough of
//     the question answers it;
//   - where the turn's search found a title by the things the question
//     names (in other words than the title's), that topic answers only
//     when the graded search ranks it first too;
//   - two topics that fit about alike, both well enough, make the desk ask
//     back which is meant;
//   - anything weaker leaves the question to the conversation acts and
//     the fallback: a wrong answer given with confidence costs more than
//     asking again.
#pragma once

#include "dialogue/CandidateSelector.h"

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
        // Two topics within the margin both covering this share of the
        // question make the desk ask back.
        double askBackCover = 0.6;
    };

    // The selection the turn goes on with (see above): `chosen` itself, a
    // unit on the graded search's best title added to the question's own
    // candidate, or no unit (the many-candidates flag set to ask back).
    static SelectionEntry choose(ChatSession& session, SelectionEntry chosen, const Bounds& bounds);
    static SelectionEntry choose(ChatSession& session, SelectionEntry chosen) { return choose(session, chosen, Bounds()); }
};

}  // namespace quibo
