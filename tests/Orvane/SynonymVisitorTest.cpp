// A visitor who puts a title's word in another word of the same synonym
// group (Sudachi's synonym dictionary, which the build takes into the
// semantic network) reaches the title's topic: over the build's install
// tree, a base compiled by kb-compile, and orvane-host driving the control
// as a page's script does.
#include "Orvane/host/OrvaneHost.h"

#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <vector>

namespace quibo::orvane {
namespace {

using test::utf8;

// Runs a command; its exit status, and its standard output in `out`.
int run(const std::string& command, std::string& out)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SynonymVisitorTest, AQuestionInASynonymOfATitlesWordReachesTheTitlesTopic)
{
    test::TempRegistry registry{test::productSection() + "INSTALLPATH=" + test::BuildInstallTree::root() + "\n"};
    std::ostringstream registration;
    ASSERT_EQ(registerLibrary(QUIBO_ORVANE_LIBRARY, false, registration), 0) << registration.str();
    test::TempFolder folder{"quibo-synonym-visitor"};
    const std::string base = folder.path("inn.pdata");
    std::string log;
    ASSERT_EQ(run(std::string(QUIBO_BINARY_DIR "/tools/kb-compile '" QUIBO_TEST_DATA "/synonym_knowledge.txt' '") +
                      base + "' --install '" + test::BuildInstallTree::root() + "' --strict 2>&1",
                  log),
              0)
        << log;

    const std::string cancel = utf8(u8"ご予約のキャンセルは、お電話かメールで承ります。");
    const std::string price = utf8(u8"ご宿泊は、お一人様一泊二食付きで１５０００円からです。");
    const std::string tattoo = utf8(u8"タトゥーのある方は、貸切風呂をご利用ください。");
    const std::string receipt = utf8(u8"領収書は、フロントでお渡しします。");
    struct Asked {
        const char8_t* question;
        const std::string& reply;
    };
    const std::vector<Asked> asked = {
        // The titles' own words ...
        {u8"予約をキャンセルしたい", cancel},
        {u8"宿泊の料金を知りたい", price},
        {u8"タトゥーがあっても温泉に入れますか", tattoo},
        {u8"領収書を発行してほしい", receipt},
        // ... and other words of their groups, none of which the JUMAN
        // dictionary relates: a verb for a noun, and its potential form; a
        // word that expands for one only expanded to; kanji words for a
        // loanword, and a loanword for a compound.  Each question shares its other word with a second
        // topic, which it would otherwise fit as well.
        {u8"予約を取り消したい", cancel},
        {u8"予約は取り消せますか", cancel},
        {u8"宿泊の値段を知りたい", price},
        {u8"刺青があっても温泉に入れますか", tattoo},
        {u8"入れ墨があっても温泉に入れますか", tattoo},
        // A term of the base the analyser splits (領収書) and a word of its group.
        {u8"レシートを発行してほしい", receipt},
    };
    const std::string questions = folder.path("questions.txt");
    {
        std::ofstream out(questions, std::ios::binary);
        for (const Asked& a : asked) out << utf8(a.question) << '\n';
    }
    std::string out;
    ASSERT_EQ(run("QUIBO_REGISTRY='" + registry.file() + "' " QUIBO_BINARY_DIR "/Orvane/host/orvane-host --plain --knowledge '" +
                      base + "' '" + questions + "' 2>/dev/null",
                  out),
              0);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    // The greeting, then one reply a question.
    ASSERT_EQ(lines.size(), asked.size() + 1) << out;
    for (std::size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(lines[k + 1], asked[k].reply) << utf8(asked[k].question);
}

}  // namespace
}  // namespace quibo::orvane
