// corpus-analysis: initialises the language analyser from an install tree
// (found through its registry file, as the engine finds it) and analyses a
// file of Japanese sentences, one a line, UTF-8.  For each sentence it prints
// on standard output the sentence, a TAB and its words in the debug form
// (surface, key form, POS name, reading, conjugation names, flags), UTF-8,
// then the start-up time and the analysis time per sentence.  The engine's
// own progress stays off unless QUIBO_VERBOSE asks for it (on standard
// error).
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/CodeConverter.h"
#include "analysis/ConsoleLine.h"
#include "analysis/InstallPath.h"
#include "analysis/LanguageAnalyzer.h"
#include "meaning/MeanEntry.h"
#include "platform/ProgramHelp.h"

namespace {

using namespace quibo;

constexpr int WORD_FORM = Morpheme::DUMP_SURFACE | Morpheme::DUMP_KEY_FORM | Morpheme::DUMP_POS_NAME |
                          Morpheme::DUMP_READING | Morpheme::DUMP_CONJUGATION_TYPE |
                          Morpheme::DUMP_CONJUGATION_FORM | Morpheme::DUMP_FLAGS;

struct Options {
    std::string corpus = QUIBO_SOURCE_DIR "/data/corpus_sample.txt";
    std::string registry = QUIBO_INSTALL_TREE "/registry";
    bool meaning = false;
    bool timing = false;
    long repeat = 100;
};

double millisecondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

constexpr const char* USAGE =
    "usage: corpus-analysis [--meaning] [--timing] [--repeat N] [--registry FILE] [FILE]\n"
    "  FILE        the sentences, one a line, UTF-8 (default: data/corpus_sample.txt)\n"
    "  --registry  the registry file naming the install tree (default: build/install/registry)\n"
    "  --meaning   also print each sentence's meaning judgement\n"
    "  --timing    print only the times, over N rounds of the file (--repeat, default 100);\n"
    "              with --meaning the time includes the judgement\n"
    "Each sentence's words go to standard output, then the start-up time of the four\n"
    "resources and the analysis time per sentence.\n";

// False, with the reason in `error`, for arguments the program does not take.
bool parseArguments(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--meaning") {
            options.meaning = true;
        } else if (argument == "--timing") {
            options.timing = true;
        } else if (argument == "--repeat" && i + 1 < argc) {
            char* end = nullptr;
            options.repeat = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || options.repeat < 1) {
                error = "--repeat needs a whole number of at least 1";
                return false;
            }
        } else if (argument == "--registry" && i + 1 < argc) {
            options.registry = argv[++i];
        } else if (!argument.empty() && argument[0] != '-') {
            options.corpus = argument;
        } else {
            error = argument == "--repeat" || argument == "--registry" ? argument + " needs a value"
                                                                       : "unknown option " + argument;
            return false;
        }
    }
    return true;
}

// The sentences of the file in engine text; blank lines are skipped.
bool readSentences(const std::string& path, std::vector<std::string>& sentences)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        sentences.push_back(CodeConverter(line).convert(CodeConverter::EUC, CodeConverter::UTF8));
    }
    return true;
}

// The time of the analyses alone: the words they found and how long they took.
struct Measured {
    std::size_t words = 0;
    double elapsedMs = 0;
};

// Each sentence and its words on standard output (and its judgement, with
// `meaning`); the time counts the analyses, not the printing.
Measured printAnalyses(LanguageAnalyzer& analyzer, const std::vector<std::string>& sentences, bool meaning)
{
    Measured measured;
    for (const std::string& sentence : sentences) {
        MeanEntry entry;
        std::string surfaces;
        const double start = millisecondsNow();
        const MorphemeList words = analyzer.analyze(sentence, surfaces, &entry);
        measured.elapsedMs += millisecondsNow() - start;
        measured.words += words.size();
        const std::string line = words.dump(sentence, WORD_FORM);
        const std::string utf8 = CodeConverter(line).convert(CodeConverter::UTF8, CodeConverter::EUC);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        if (utf8.empty() || utf8.back() != '\n') {
            std::fputc('\n', stdout);
        }
        if (meaning) {
            // The judgement writes its lines through the engine's console,
            // pointed at standard output for them alone.
            std::fflush(stdout);
            setConsoleStream(stdout);
            entry.dump("  meaning");
            setConsoleStream(nullptr);
        }
    }
    return measured;
}

Measured analyseRounds(LanguageAnalyzer& analyzer, const std::vector<std::string>& sentences, long repeat,
                       bool meaning)
{
    Measured measured;
    const double start = millisecondsNow();
    for (long round = 0; round < repeat; ++round) {
        for (const std::string& sentence : sentences) {
            MeanEntry entry;
            std::string surfaces;
            measured.words += analyzer.analyze(sentence, surfaces, meaning ? &entry : nullptr).size();
        }
    }
    measured.elapsedMs = millisecondsNow() - start;
    return measured;
}

void printTiming(const Measured& measured, std::size_t sentences, long repeat, double startupMs)
{
    const double elapsed = measured.elapsedMs;
    const double words = static_cast<double>(measured.words);
    const double analyses = static_cast<double>(sentences) * static_cast<double>(repeat);
    std::printf("start-up (dictionary, network, meaning rules, number synonyms): %.1f ms\n", startupMs);
    std::printf("%zu sentences x %ld rounds: %.1f ms, %.1f us per sentence, %.2f words per sentence\n",
                sentences, repeat, elapsed, analyses > 0 ? elapsed * 1e3 / analyses : 0.0,
                analyses > 0 ? words / analyses : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (platform::printedHelp(argc, argv, USAGE)) {
        return 0;
    }
    if (!parseArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "corpus-analysis: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    std::vector<std::string> sentences;
    if (!readSentences(options.corpus, sentences)) {
        std::fprintf(stderr, "corpus-analysis: cannot read %s\n", options.corpus.c_str());
        return 1;
    }
    setenv("QUIBO_REGISTRY", options.registry.c_str(), 1);
    const std::string installDirectory = installPath();
    if (installDirectory.empty()) {
        std::fprintf(stderr, "corpus-analysis: no INSTALLPATH in %s\n", options.registry.c_str());
        return 1;
    }

    const double start = millisecondsNow();
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    // The control hands the analyser a file in the install's "juman" folder;
    // only that folder counts, the dictionary lies beside it.
    const int result = analyzer ? analyzer->init(installDirectory + "juman/win_.jumanrc20", true) : -5;
    const double startupMs = millisecondsNow() - start;
    if (result != 0) {
        const std::string reason = takeFailure();
        std::fprintf(stderr, "corpus-analysis: the analyser did not initialise from %s (%d)%s%s\n",
                     installDirectory.c_str(), result, reason.empty() ? "" : ": ", reason.c_str());
        LanguageAnalyzer::deleteInstance();
        return 1;
    }

    if (options.timing) {
        printTiming(analyseRounds(*analyzer, sentences, options.repeat, options.meaning), sentences.size(),
                    options.repeat, startupMs);
    } else {
        printTiming(printAnalyses(*analyzer, sentences, options.meaning), sentences.size(), 1, startupMs);
    }
    LanguageAnalyzer::deleteInstance();
    return 0;
}
