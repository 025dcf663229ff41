// kb-compile SOURCE OUTPUT [--install DIR] [--strict] [--trial FILE [--conversation]]
// Compiles a readable knowledge-base source into a knowledge file, analysing
// every text with the language analyser of the install tree DIR (default:
// the tree named by QUIBO_REGISTRY).  Then every title of the file is asked
// as a visitor's first question; the titles that their own text does not
// reach are reported with the reason, and with --strict they fail the
// compilation.  A trial file's questions (question TAB topic) are played
// over the base, each as a first question (or, with --conversation, all as
// one conversation); each that does not reach its topic is reported with
// why, and with --strict fails the compilation.  A compilation that fails
// leaves no output file.
#include "analysis/ConsoleLine.h"
#include "analysis/LanguageAnalyzer.h"
#include "Orvane/QuestionNormalizer.h"
#include "analysis/CodeConverter.h"
#include "analysis/InstallPath.h"
#include "dialogue/ChatService.h"
#include "platform/ProgramHelp.h"
#include "tools/KnowledgeCompiler.h"
#include "tools/KnowledgeReach.h"
#include "tools/KnowledgeTrial.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr const char* USAGE =
    "usage: kb-compile SOURCE OUTPUT [--install DIR] [--strict] [--trial FILE [--conversation]]\n"
    "  SOURCE     the knowledge base's readable source (UTF-8)\n"
    "  OUTPUT     the knowledge file to write (.pdata)\n"
    "  --install  the install tree whose language analyser reads the texts (build/install)\n"
    "  --strict   fail, leaving no output, when a title is not reached by its own text or a\n"
    "             trial question does not reach its topic\n"
    "  --trial    play FILE's questions (question TAB topic, UTF-8), each as a first question,\n"
    "             and report each that does not reach its topic, with why\n"
    "  --conversation  play the trial's questions as one conversation\n"
    "Without --install, the install tree is the one the registry file QUIBO_REGISTRY names.\n"
    "The report (warnings, titles not reached, the count reached) goes to standard error.\n";

// A trial question as the control hands it to the engine: Shift_JIS through
// the page's question normaliser, then EUC-JP.
std::string asTyped(const std::string& utf8)
{
    using quibo::CodeConverter;
    std::string sjis = CodeConverter(utf8).convert(CodeConverter::SJIS, CodeConverter::UTF8);
    quibo::orvane::normalizeQuestion(sjis, 1024, false);
    return CodeConverter(sjis).convert(CodeConverter::EUC, CodeConverter::SJIS);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string source;
    std::string output;
    std::string install;
    std::string trial;
    bool strict = false;
    std::string error;
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    bool oneConversation = false;
    for (int k = 1; k < argc && error.empty(); ++k) {
        const std::string arg = argv[k];
        if (arg == "--install" && k + 1 < argc)
            install = argv[++k];
        else if (arg == "--install")
            error = "--install needs a folder";
        else if (arg == "--strict")
            strict = true;
        else if (arg == "--trial" && k + 1 < argc)
            trial = argv[++k];
        else if (arg == "--trial")
            error = "--trial needs a file";
        else if (arg == "--conversation")
            oneConversation = true;
        else if (arg.size() > 1 && arg[0] == '-')
            error = "unknown option " + arg;
        else if (source.empty())
            source = arg;
        else if (output.empty())
            output = arg;
        else
            error = "one source and one output only (" + arg + ")";
    }
    if (error.empty() && (source.empty() || output.empty()))
        error = source.empty() ? "no source file given" : "no output file given";
    if (!error.empty()) {
        std::cerr << "kb-compile: " << error << "\n" << USAGE;
        return 2;
    }
    std::vector<quibo::KnowledgeTrial::Question> questions;
    if (!trial.empty()) {
        std::ifstream in(trial, std::ios::binary);
        if (!in) {
            std::cerr << "kb-compile: cannot read " << trial << std::endl;
            return 1;
        }
        if (!quibo::KnowledgeTrial::read(
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), questions,
                error)) {
            std::cerr << trial << ": " << error << std::endl;
            return 1;
        }
    }
    if (!install.empty()) {
        if (install.back() != '/')
            install += '/';
        setenv("QUIBO_REGISTRY", (install + "registry").c_str(), 1);
    } else {
        // As every program of the system does, through the registry file
        // that QUIBO_REGISTRY names.
        install = quibo::installPath();
        if (install.empty()) {
            std::cerr << "kb-compile: no install tree: pass --install DIR, or set QUIBO_REGISTRY to a registry "
                         "file whose INSTALLPATH names one"
                      << std::endl;
            return 1;
        }
    }
    // The engine's progress stays off (QUIBO_VERBOSE shows it, on standard
    // error): the tool's report is its own lines alone.  The reasons of the
    // engine's failures come back through takeFailure.
    quibo::LanguageAnalyzer* analyzer = quibo::LanguageAnalyzer::instance();
    const int rc = analyzer ? analyzer->init(install + "juman/rc", true) : -1;
    if (rc != 0) {
        const std::string reason = quibo::takeFailure();
        std::cerr << "kb-compile: the language analyser does not start (" << rc << ")"
                  << (reason.empty() ? "" : ": ") << reason
                  << " (install tree " << install << "; give another with --install)" << std::endl;
        return 1;
    }
    quibo::KnowledgeCompiler::TitleLines lines;
    if (quibo::KnowledgeCompiler(quibo::KnowledgeCompiler::languageAnalyzer()).compileFile(source, output, &lines) !=
        0) {
        quibo::LanguageAnalyzer::deleteInstance();
        std::remove(output.c_str());
        return 1;
    }
    // The service takes the analyser over and ends it.
    quibo::KnowledgeReach::Report report;
    quibo::KnowledgeTrial::Report played;
    {
        quibo::ChatService service("", 1, output, install + "juman/rc", "", "", 1);
        report = quibo::KnowledgeReach::check(service, &lines);
        if (!trial.empty())
            played = quibo::KnowledgeTrial::play(service, questions, oneConversation, asTyped);
    }
    quibo::KnowledgeReach::print(report, source, std::cerr);
    if (!trial.empty())
        quibo::KnowledgeTrial::print(played, trial, std::cerr);
    const bool unreached = report.reached != report.asked;
    if (strict && (unreached || !played.moved.empty())) {
        if (unreached)
            std::cerr << "kb-compile: --strict: " << report.asked - report.reached << " titles are not reached"
                      << std::endl;
        if (!played.moved.empty())
            std::cerr << "kb-compile: --strict: " << played.moved.size() << " trial questions moved" << std::endl;
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
