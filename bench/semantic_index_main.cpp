// semantic-index: time of CDictionary::semanticIndex (judgement, synonym
// groups, number synonyms, term variants, completion) for typical questions,
// over the sample knowledge file of the build's install tree and over any
// further knowledge files named on the command line (such as the 10,000-topic
// base that `knowledge-load --keep FILE` writes).  The question is analysed
// once; each round indexes its word list again.
//
//   semantic-index [FILE...]
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/LanguageAnalyzer.h"
#include "bench/BenchSupport.h"
#include "knowledge/CDictionary.h"
#include "knowledge/KnowledgeFile.h"
#include "platform/ProgramHelp.h"

namespace {

using quibo::bench::nowMillis;
using quibo::bench::quietly;

using namespace quibo;


void report(const std::string& name, const std::string& path, const std::vector<std::string>& questions)
{
    CDictionary dictionary;
    int loaded = -1;
    // loaded starts at -1, which is non-zero, so the file counts as not loaded unless
    // loadKnowledgeFile itself returns 0.
    quietly([&] { loaded = loadKnowledgeFile(dictionary, path); });
    if (loaded != 0) {
        std::fprintf(stderr, "semantic-index: %s does not load\n", path.c_str());
        return;
    }
    constexpr int rounds = 2000;
    for (const std::string& question : questions) {
        std::string surfaces;
        // The question is analysed once, outside the timed part, so the rounds below measure
        // semanticIndex alone over the same word list.
        const MorphemeList words = LanguageAnalyzer::instance()->analyze(question, surfaces);
        std::size_t sentences = 0;
        std::size_t entities = 0;
        double first = 0;
        double total = 0;
        quietly([&] {
            const double start = nowMillis();
            const AnalyzedSentenceList found = dictionary.semanticIndex(question, {words}, {-1}, 0);
            sentences = found.size();
            // Only the first sentence's extra() is counted; an empty result reports 0 rather than
            // calling front() on an empty list.
            entities = found.empty() ? 0 : found.front()->extra().size();
            // This first call is timed on its own, apart from the 2000 repeated calls measured
            // next.
            first = nowMillis() - start;
            const double steady = nowMillis();
            for (int round = 0; round < rounds; ++round)
                dictionary.semanticIndex(question, {words}, {-1}, 0);
            total = nowMillis() - steady;
        });
        // total is in milliseconds, so total * 1000 / rounds is the mean per call in microseconds:
        // 500 ms over 2000 rounds prints 250.0 us.
        std::printf("%s: %zu words, %zu sentences (the first with %zu entities), first %.3f ms, then %.1f us (mean of %d)\n", name.c_str(),
                    words.size(), sentences, entities, first, total * 1000 / rounds, rounds);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: semantic-index [FILE...]\n"
        "  times the semantic index of typical questions over the sample base and each knowledge FILE\n";
    if (platform::printedHelp(argc, argv, usage))
        return 0;
    // Any remaining argument beginning with '-' is refused with exit status 2; every other
    // argument is taken as a knowledge file.
    for (int k = 1; k < argc; ++k) {
        if (argv[k][0] == '-') {
            std::fprintf(stderr, "semantic-index: unknown option %s\n%s", argv[k], usage);
            return 2;
        }
    }
    const std::string root = std::string(QUIBO_INSTALL_TREE) + "/";
    // The last argument 0 keeps a QUIBO_REGISTRY already set in the environment and sets the
    // install tree's registry only when none is set.
    setenv("QUIBO_REGISTRY", (root + "registry").c_str(), 0);
    int started = -1;
    // The analyser must start before any report, since report analyses every question through
    // LanguageAnalyzer::instance(); a non-zero result ends with status 1.
    quietly([&] { started = LanguageAnalyzer::instance()->init(root + "juman/rc", true); });
    if (started != 0) {
        std::fprintf(stderr, "semantic-index: the analyser does not start (%d)\n", started);
        return 1;
    }
    report("sample", root + "QUIBO3.1/knowledge/sample/index.pdata",
           {"営業時間を教えてください", "パンのねだんを教えてください"});
    // Each named file is reported under its own path, and a file that does not load does not stop
    // the rest.
    for (int k = 1; k < argc; ++k)
        report(argv[k], argv[k], {"商品12の値段を教えてください", "商品12のねだんを教えて"});
    LanguageAnalyzer::deleteInstance();
    return 0;
}
