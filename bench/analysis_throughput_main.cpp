// analysis-throughput: sentences per second of the language analyser beside
// MeCab (libmecab, Debian's JUMAN dictionary) over any corpus of Japanese
// sentences, one a line, UTF-8, in one run on one thread:
//   - full analysis: LanguageAnalyzer::analyze (word records, numeral merge),
//     what corpus-analysis --timing times;
//   - raw analysis: DoskDictionary::analyze (the lattice and its raw words);
//   - MeCab's parseToNode (walking every node) and parse() (the text form).
// The four take turns over the whole corpus and each keeps its best round,
// so that load from other processes disturbs the ratios as little as
// possible.
//
//   analysis-throughput [--rounds N] [--registry FILE] [--mecab-dictionary DIR] CORPUS
#include <mecab.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/CodeConverter.h"
#include "analysis/ConsoleLine.h"
#include "analysis/InstallPath.h"
#include "analysis/LanguageAnalyzer.h"
#include "bench/BenchSupport.h"
#include "platform/ProgramHelp.h"

namespace {

using namespace quibo;
using quibo::bench::nowMillis;

// One corpus line in two encodings: `utf8` keeps the line as read for MeCab, and `euc` keeps its
// conversion, which both Dosk analysers are given.
struct Sentence {
    std::string utf8;
    std::string euc;
};

std::vector<Sentence> readCorpus(const std::string& path)
{
    std::vector<Sentence> corpus;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Strips the carriage return of CRLF files, so it does not reach either analyser.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of only spaces and tabs are skipped, so they neither get analysed nor count in the
        // sentence total that every rate is divided by.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        corpus.push_back({line, CodeConverter(line).convert(CodeConverter::EUC, CodeConverter::UTF8)});
    }
    return corpus;
}

// Runs `round` once and keeps the fastest time in `best` (milliseconds).
template <class F>
void timeRound(double& best, F&& round)
{
    // The round is timed whole, so per-sentence conversion or copying inside it counts toward its
    // time.
    const double start = nowMillis();
    round();
    // Only the minimum is kept; with `best` starting at 1e300, the first round always sets it.
    best = std::min(best, nowMillis() - start);
}

constexpr const char* USAGE =
    "usage: analysis-throughput [--rounds N] [--registry FILE] [--mecab-dictionary DIR] CORPUS\n"
    "  CORPUS              the sentences, one a line, UTF-8 (bench/manpage-corpus.sh makes one)\n"
    "  --rounds            rounds over the corpus, the best counted (default 7)\n"
    "  --registry          the registry file naming the install tree (default: the build's)\n"
    "  --mecab-dictionary  MeCab's dictionary (default: /var/lib/mecab/dic/juman-utf8)\n";

}  // namespace

int main(int argc, char** argv)
{
    if (platform::printedHelp(argc, argv, USAGE))
        return 0;
    int rounds = 7;
    std::string registry = QUIBO_INSTALL_TREE "/registry";
    std::string mecabDictionary = "/var/lib/mecab/dic/juman-utf8";
    std::string corpusPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A value that is not a number, or is below 1, gives one round: "--rounds abc" makes atoi
        // return 0, and max turns that into 1.
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--registry" && i + 1 < argc)
            registry = argv[++i];
        else if (argument == "--mecab-dictionary" && i + 1 < argc)
            mecabDictionary = argv[++i];
        else if (argument[0] != '-')
            corpusPath = argument;
        else {
            // Also reached when a known option is the last argument and has no value, since its `i
            // + 1 < argc` test fails.
            std::fprintf(stderr, "analysis-throughput: unknown option or one without its value: %s\n%s",
                         argument.c_str(), USAGE);
            return 2;
        }
    }
    if (corpusPath.empty()) {
        std::fprintf(stderr, "analysis-throughput: no corpus given\n%s", USAGE);
        return 2;
    }
    const std::vector<Sentence> corpus = readCorpus(corpusPath);
    if (corpus.empty()) {
        std::fprintf(stderr, "analysis-throughput: no sentences in %s\n", corpusPath.c_str());
        return 1;
    }

    // Exported before the analyser is created and before installPath() is called below.
    setenv("QUIBO_REGISTRY", registry.c_str(), 1);
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    if (!analyzer || analyzer->init(installPath() + "juman/win_.jumanrc20", true) != 0) {
        std::fprintf(stderr, "analysis-throughput: the analyser did not initialise from %s\n", registry.c_str());
        return 1;
    }
    const std::string mecabArguments = "-d " + mecabDictionary;
    mecab_t* mecab = mecab_new2(mecabArguments.c_str());
    if (!mecab) {
        std::fprintf(stderr, "analysis-throughput: mecab: %s\n", mecab_strerror(nullptr));
        return 1;
    }

    // Each starts far above any real time, so the first round of each measurement replaces it.
    double full = 1e300, raw = 1e300, toNode = 1e300, parse = 1e300;
    // Sums a number from every result and is printed (as its parity), so the result of each timed
    // call is used.
    std::size_t sink = 0;
    // Taken from the analyser, so it is used only before deleteInstance below.
    const DoskDictionary& dictionary = *analyzer->doskDictionary();
    // Reused across sentences and rounds to avoid a new buffer per call.
    std::vector<RawWord> rawWords;
    std::string text;
    // The four measurements alternate within each round rather than running back to back, so a
    // slow spell affects one round of each, not one measurement.
    for (int r = 0; r < rounds; ++r) {
        timeRound(full, [&] {
            for (const Sentence& s : corpus) {
                std::string surfaces;
                sink += analyzer->analyze(s.euc, surfaces).size();
            }
        });
        timeRound(raw, [&] {
            for (const Sentence& s : corpus) {
                // The sentence is copied into the reusable `text` inside the timed round, so the
                // copy is part of the raw time.
                text = s.euc;
                dictionary.analyze(text, rawWords);
                sink += rawWords.size();
            }
        });
        timeRound(toNode, [&] {
            // Walks the whole node list, adding each node's length, so the cost of visiting every
            // node is timed.
            for (const Sentence& s : corpus)
                for (const mecab_node_t* n = mecab_sparse_tonode(mecab, s.utf8.c_str()); n; n = n->next)
                    sink += n->length;
        });
        timeRound(parse, [&] {
            // strlen reads the whole returned text, so the parse result is used.
            for (const Sentence& s : corpus) sink += std::strlen(mecab_sparse_tostr(mecab, s.utf8.c_str()));
        });
    }
    // Both analysers are released before printing; the times are already taken.
    mecab_destroy(mecab);
    LanguageAnalyzer::deleteInstance();

    const double n = static_cast<double>(corpus.size());
    // Sentences per second from a best time in milliseconds: 1000 sentences in 250 ms give 1000 /
    // 250 × 1000 = 4000 per second.
    auto rate = [n](double ms) { return n / ms * 1e3; };
    std::printf("corpus: %zu sentences from %s; best of %d rounds each (%zu)\n", corpus.size(), corpusPath.c_str(),
                rounds, sink % 2);
    // The ratio is MeCab's node time over this one's, so above 1 means faster than MeCab: 300 ms
    // against 150 ms prints 2.00x.
    std::printf("full analysis (LanguageAnalyzer::analyze): %.0f sentences/s, %.2fx parseToNode\n", rate(full),
                toNode / full);
    std::printf("raw analysis (DoskDictionary::analyze):    %.0f sentences/s, %.2fx parseToNode\n", rate(raw),
                toNode / raw);
    std::printf("MeCab parseToNode:                          %.0f sentences/s\n", rate(toNode));
    std::printf("MeCab parse():                              %.0f sentences/s\n", rate(parse));
    return 0;
}
