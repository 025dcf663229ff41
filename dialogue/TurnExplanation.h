// Why a question got its answer, for the one who wrote the base.  While a
// conversation wants its turns traced (ChatSession::trace), the turn notes
// here, while its candidates still live, what the engine's own search chose,
// what the graded stage decided with its scores, the question's reading as
// the search used it, and the nearest topics with what kept each out; after
// the reply, who answered.  print() puts the record in words (UTF-8).
#pragma once

#include "conversation/TurnTrace.h"
#include "dialogue/CandidateSelector.h"
#include "dialogue/TitleChoice.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quibo {

class Candidate;
class CDictionary;
class ChatSession;
class TopicTitle;
struct ReplyRecord;

class TurnExplanation {
public:
    // How many topics besides the answer a trace explains.
    static constexpr std::size_t NEAREST = 3;

    // Before the graded stage: what the turn's own search chose.
    static void noteOwnChoice(ChatSession& session, SelectionEntry chosen);
    // After it: the reading, the decision and the nearest topics.
    static void noteChoice(ChatSession& session, const TitleChoice::Trace& choice);
    // After the reply selector: who answered, from the records it made.
    static void noteAnswer(ChatSession& session, const std::vector<ReplyRecord>& records);

    // Why the engine's own search did not end at the title, from the
    // candidate the turn built for the question (texts UTF-8): no word names
    // an entity of the topic, the question does not ask for the topic
    // search, x and y are not the question's X and Y, the rule features
    // disagree.
    static std::vector<std::string> whyNot(CDictionary& knowledge, const TopicTitle& title,
                                           const Candidate* candidate);

    // The record in words, UTF-8, one fact a line.
    static void print(const TurnTrace& trace, std::ostream& out);
};

}  // namespace quibo
