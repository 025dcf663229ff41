// kb-compile SOURCE OUTPUT [--install DIR] [--strict]
// Compiles a readable knowledge-base source into a knowledge file, analysing
// every text with the language analyser of the install tree DIR (default:
// the tree named by QUIBO_REGISTRY).  Then every title of the file is asked
// as a visitor's first question; the titles that their own text does not
// reach are reported with the reason, and with --strict they fail the
// compilation.
#include "analysis/ConsoleLine.h"
#include "analysis/LanguageAnalyzer.h"
#include "dialogue/ChatService.h"
#include "platform/ProgramHelp.h"
#include "tools/KnowledgeCompiler.h"
#include "tools/KnowledgeReach.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr const char* USAGE =
    "usage: kb-compile SOURCE OUTPUT [--install DIR] [--strict]\n"
    "  SOURCE     the knowledge base's readable source (UTF-8)\n"
    "  OUTPUT     the knowledge file to write (.pdata)\n"
    "  --install  the install tree whose language analyser reads the texts (build/install)\n"
    "  --strict   fail when a title is not reached by its own text\n"
    "The report (warnings, titles not reached, the count reached) goes to standard error.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::string source;
    std::string output;
    std::string install;
    bool strict = false;
    std::string error;
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    for (int k = 1; k < argc && error.empty(); ++k) {
        const std::string arg = argv[k];
        if (arg == "--install" && k + 1 < argc)
            install = argv[++k];
        else if (arg == "--install")
            error = "--install needs a folder";
        else if (arg == "--strict")
            strict = true;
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
    if (!install.empty()) {
        if (install.back() != '/')
            install += '/';
        setenv("QUIBO_REGISTRY", (install + "registry").c_str(), 1);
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
                  << (install.empty() ? "; give the install tree with --install" : "") << std::endl;
        return 1;
    }
    if (quibo::KnowledgeCompiler(quibo::KnowledgeCompiler::languageAnalyzer()).compileFile(source, output) != 0) {
        quibo::LanguageAnalyzer::deleteInstance();
        return 1;
    }
    // The service takes the analyser over and ends it.
    quibo::KnowledgeReach::Report report;
    {
        quibo::ChatService service("", 1, output, install + "juman/rc", "", "", 1);
        report = quibo::KnowledgeReach::check(service);
    }
    std::cerr << source << ": ";
    quibo::KnowledgeReach::print(report, std::cerr);
    if (strict && report.reached != report.asked) {
        std::cerr << "kb-compile: --strict: " << report.asked - report.reached << " titles are not reached"
                  << std::endl;
        return 1;
    }
    return 0;
}
