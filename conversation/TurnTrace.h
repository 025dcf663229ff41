// What one turn did with a question, kept for the one who wrote the base:
// the question's reading as the topic search used it, what the engine's own
// search and the graded stage decided (with the scores), who answered, and
// the nearest topics with what kept each out.  A turn fills it only when
// the conversation asks for it (the candidates are gone with the reply, so
// the record is taken while they live).  Texts are EUC-JP.
#pragma once

#include <string>
#include <vector>

namespace quibo {

struct TurnTrace {
    // A content word of the question: its surface, the slot it fills (X, Y
    // or none), the knowledge object it names and how the word came to name
    // it (directly, a synonym, a term, the semantic network).
    struct Word {
        std::string surface;
        std::string slot;
        std::string object;
        std::string how;
    };
    // A term of the graded search: its key, how well it tells the base's
    // topics apart, and whether the base holds it or a word it relates to.
    struct Term {
        std::string key;
        double weight = 0.0;
        bool known = false;
    };
    // A topic near the question: its best title, its scores, and why it
    // did not answer (none for the topic that did).
    struct Topic {
        std::string name;
        std::string title;
        double score = 0.0;
        double words = 0.0;
        double characters = 0.0;
        double topicCover = 0.0;
        double replies = 0.0;
        double margin = 0.0;  // how far its score stands below the best (0 for the best)
        bool ranked = false;  // the graded search ranked it at all
        std::vector<std::string> reasons;
    };

    // Asked for by the conversation: whether to record, and a topic to
    // explain whatever its rank (the topic a trial expects).
    bool wanted = false;
    std::string expectedTopic;

    std::string question;
    std::vector<Word> words;
    std::string x;
    std::string y;
    // The kind of question (the judgement's meaning contents and the rule
    // features the candidate selector compares with a title's).
    std::string kind;
    // What the engine's own search chose ("" when nothing), and the graded
    // stage's decision in words.
    std::string ownChoice;
    std::string decision;
    std::vector<Term> terms;
    std::vector<Topic> nearest;
    // Who answered: the topic and title, or "" with the kind of reply.
    std::string answerTopic;
    std::string answerTitle;
    std::string answerKind;
    // The answering title is a conversation act's (keyed by the engine's own
    // entities ＣＡ発話 or 聞き返し in its x, or a subject the desk declines).
    bool answerIsAct = false;

    // Forgets the last turn, keeping what was asked for.
    void clear()
    {
        TurnTrace fresh;
        fresh.wanted = wanted;
        fresh.expectedTopic = expectedTopic;
        *this = std::move(fresh);
    }
};

}  // namespace quibo
