/*
 * Reads trial lines, each a question, a TAB and an expected topic, plays them through the chat
 * service with tracing on, and reports each question whose answer topic differs. play opens a
 * fresh numbered conversation per question, or keeps one across all of them. Before each reply it
 * sets the expected topic on the trace, and afterwards it compares the trace's answer topic,
 * converting between EUC-JP and UTF-8. print writes one paragraph per moved question and then a
 * total.
 */
#include "tools/KnowledgeTrial.h"

#include "analysis/CodeConverter.h"
#include "conversation/ChatSession.h"
#include "dialogue/ChatService.h"
#include "dialogue/TurnExplanation.h"

#include <ostream>
#include <sstream>

namespace quibo {
namespace {

std::string toUtf8(const std::string& euc)
{
    return CodeConverter(euc).convert(CodeConverter::UTF8, CodeConverter::EUC);
}

std::string toEuc(const std::string& utf8)
{
    return CodeConverter(utf8).convert(CodeConverter::EUC, CodeConverter::UTF8);
}

// Compared in UTF-8 against each question's expected topic.
const std::string FALLBACK_TOPIC = reinterpret_cast<const char*>(u8"回答不能");

std::string trimmed(const std::string& text)
{
    // Strips spaces, tabs and CR from both ends, e.g. "  a b\r" becomes "a b". An all-blank line
    // becomes empty.
    const std::size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos)
        return std::string();
    return text.substr(from, text.find_last_not_of(" \t\r") + 1 - from);
}

}  // namespace

bool KnowledgeTrial::read(const std::string& utf8, std::vector<Question>& questions, std::string& error)
{
    questions.clear();
    std::istringstream in(utf8);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The UTF-8 byte order mark is removed only from the first line.
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        const std::string text = trimmed(line);
        // Blank lines and '#' lines are skipped, but number still advances, so reported lines
        // match the file.
        if (text.empty() || text[0] == '#')
            continue;
        // Splits at the first TAB. Any further tabs stay inside the topic, and a line without a
        // tab has an empty topic, which is an error.
        const std::size_t tab = line.find('\t');
        Question question{number, trimmed(line.substr(0, tab)),
                          tab == std::string::npos ? std::string() : trimmed(line.substr(tab + 1))};
        if (question.text.empty() || question.topic.empty()) {
            // The first bad line stops reading. questions keeps the lines read before it.
            error = "line " + std::to_string(number) + ": a trial line is a question, a TAB and the topic it should reach";
            return false;
        }
        questions.push_back(std::move(question));
    }
    return true;
}

KnowledgeTrial::Report KnowledgeTrial::play(ChatService& service, const std::vector<Question>& questions,
                                            bool oneConversation, const Typing& typing)
{
    Report report;
    const std::string probe = "knowledge-trial";
    std::string key;
    ChatSession* session = nullptr;
    int number = 0;
    for (const Question& question : questions) {
        // A new conversation starts for the first question, and for every question unless
        // oneConversation is set. If a conversation fails to open, the report so far is returned.
        if (!session || !oneConversation) {
            if (session)
                service.closeConversation(key);
            key = probe + std::to_string(++number);
            session = service.openConversation(key, "");
            if (!session)
                return report;
            // Tracing is switched on once for each conversation opened.
            session->trace().wanted = true;
        }
        TurnTrace& trace = session->trace();
        // The trace holds EUC-JP, so the expected topic is converted before it is stored.
        trace.expectedTopic = toEuc(question.topic);
        trace.clear();
        service.getReply(key, "", typing(question.text), "", false);
        ++report.asked;
        // The question reached its topic, so nothing is reported.
        if (!trace.answerTopic.empty() && toUtf8(trace.answerTopic) == question.topic)
            continue;
        // A question the desk has no topic for is answered right by the
        // fallback, by a conversation act or by nothing.
        if (question.topic == FALLBACK_TOPIC && (trace.answerTopic.empty() || trace.answerIsAct))
            continue;
        Moved moved;
        moved.line = question.line;
        moved.question = question.text;
        moved.expected = question.topic;
        // Names the topic and title when a topic answered; otherwise the answer kind; otherwise
        // "nothing answered".
        moved.answered = trace.answerTopic.empty()
                             ? (trace.answerKind.empty() ? std::string("nothing answered") : toUtf8(trace.answerKind))
                             : "answered by the topic " + toUtf8(trace.answerTopic) + " (title \"" +
                                   toUtf8(trace.answerTitle) + "\")";
        std::ostringstream words;
        TurnExplanation::print(trace, words);
        moved.explanation = words.str();
        report.moved.push_back(std::move(moved));
    }
    if (session)
        service.closeConversation(key);
    return report;
}

void KnowledgeTrial::print(const Report& report, const std::string& trialPath, std::ostream& out)
{
    for (const Moved& moved : report.moved) {
        out << trialPath << ":" << moved.line << ": moved: \"" << moved.question << "\" should reach the topic "
            << moved.expected << ": " << moved.answered << "\n";
        std::istringstream lines(moved.explanation);
        std::string line;
        while (std::getline(lines, line))
            out << "  " << line << "\n";
    }
    // The reached count is derived as asked minus the number of moved questions.
    out << report.asked - static_cast<int>(report.moved.size()) << " of " << report.asked
        << " trial questions reach their topic" << std::endl;
}

}  // namespace quibo
