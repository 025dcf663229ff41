// An author's trial file: questions a visitor asks, each with the topic it
// should reach, kept beside the base so that an entity or a title that
// takes another topic's question shows at once.  Each line (UTF-8) is a
// question, a TAB and the topic's name; '#' starts a comment line and blank
// lines are skipped.  The questions are played over the compiled base, each
// as a first question in a conversation of its own, or all of them in turn
// as one conversation; a question whose reply does not come from its topic
// has moved, and the report gives why, as the turn's trace tells it.  The
// topic 回答不能 stands for a question the desk has no topic for: the
// fallback, a conversation act or no reply answer it right.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quibo {

class ChatService;

class KnowledgeTrial {
public:
    struct Question {
        int line = 0;
        std::string text;   // UTF-8
        std::string topic;  // UTF-8
    };
    struct Moved {
        int line = 0;
        std::string question;     // UTF-8
        std::string expected;     // UTF-8
        std::string answered;     // who answered, in words (UTF-8)
        std::string explanation;  // the turn's trace in words (UTF-8)
    };
    struct Report {
        int asked = 0;
        std::vector<Moved> moved;
    };
    // How a question (UTF-8) reaches the engine: EUC-JP, as the control
    // hands it over.
    using Typing = std::function<std::string(const std::string& utf8)>;

    // The questions of a trial file's text; false with the reason (and
    // its line) in `error` for a line without a question and a topic.
    static bool read(const std::string& utf8, std::vector<Question>& questions, std::string& error);

    // Plays the questions over the service's default knowledge base.
    static Report play(ChatService& service, const std::vector<Question>& questions, bool oneConversation,
                       const Typing& typing);

    // One paragraph a moved question ("TRIAL:LINE: moved: ..." and the
    // trace), then "N of M trial questions reach their topic".
    static void print(const Report& report, const std::string& trialPath, std::ostream& out);
};

}  // namespace quibo
