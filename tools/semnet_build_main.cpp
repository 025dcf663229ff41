// semnet-build SOURCE PSTORAGE: builds the enciphered semantic network from
// its readable source (see tools/SemanticNetworkBuilder.h).
#include "platform/ProgramHelp.h"
#include "tools/SemanticNetworkBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: semnet-build SOURCE PSTORAGE\n"
        "  builds the enciphered semantic network PSTORAGE from its readable SOURCE\n";
    if (quibo::platform::printedHelp(argc, argv, usage))
        return 0;
    // Every argument that begins with '-' is refused, a lone "-" included, so neither file name
    // can start with a dash.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "semnet-build: unknown option %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (argc != 3) {
        std::fprintf(stderr, "semnet-build: needs a source and an output file\n%s", usage);
        return 2;
    }
    quibo::tools::SemanticNetworkBuildReport report;
    const int rc = quibo::tools::buildSemanticNetworkFile(argv[1], argv[2], report);
    // The errors gathered in the report are printed whether or not the build succeeded; the
    // summary line is printed only when rc is 0.
    for (const std::string& error : report.errors) std::fprintf(stderr, "semnet-build: %s\n", error.c_str());
    if (rc == 0) {
        std::printf("semnet-build: %zu words, %zu nodes, %zu links, %zu relations, %zu related words, "
                    "%zu bytes\n",
                    report.words, report.nodes, report.links, report.relations, report.relatedWords,
                    report.bytes);
    }
    // The builder's return code is passed on as the exit status.
    return rc;
}
