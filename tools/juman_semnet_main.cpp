// juman-semnet OUT CSV...: writes the semantic network's readable source from
// the JUMAN dictionary's CSV files.
#include "platform/ProgramHelp.h"
#include "tools/JumanNetworkSource.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: juman-semnet OUT CSV...\n"
        "  writes to OUT the semantic network's readable source from the JUMAN dictionary's CSV files\n";
    if (quibo::platform::printedHelp(argc, argv, usage))
        return 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "juman-semnet: unknown option %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (argc < 3) {
        std::fprintf(stderr, "juman-semnet: %s\n%s", argc < 2 ? "no output file given" : "no CSV file given", usage);
        return 2;
    }
    quibo::tools::JumanNetworkSource source;
    for (int i = 2; i < argc; ++i) {
        std::ifstream csv(argv[i], std::ios::binary);
        if (!csv) {
            std::fprintf(stderr, "juman-semnet: cannot read %s\n", argv[i]);
            return 1;
        }
        source.addCsv(csv);
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    source.write(out);
    out.close();
    if (!out) {
        std::fprintf(stderr, "juman-semnet: cannot write %s\n", argv[1]);
        return 1;
    }
    const auto& r = source.report();
    std::printf("juman-semnet: %zu lines (%zu with a representative form), %zu senses, %zu further "
                "written words, %zu relations, %zu related words, %zu links; skipped %zu unusable "
                "names, %zu unknown references, %zu unknown fields, %zu entries beyond the limits\n",
                r.lines, r.senseLines, r.senses, r.words, r.relations, r.relatedWords, r.links,
                r.skippedNames, r.unknownReferences, r.unknownFields, r.droppedEntries);
    return 0;
}
