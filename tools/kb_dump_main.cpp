// kb-dump FILE [OUTPUT]
// Prints the canonical, numbered dump of a knowledge file (UTF-8).
#include "analysis/ConsoleLine.h"
#include "platform/ProgramHelp.h"
#include "tools/KnowledgeDump.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* USAGE =
    "usage: kb-dump FILE [OUTPUT]\n"
    "  FILE    a knowledge file (.pdata), as kb-compile writes it\n"
    "  OUTPUT  where the dump goes (default: standard output); UTF-8, one numbered line a record\n";

}  // namespace

int main(int argc, char** argv)
{
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    // Every argument is scanned before the count check; an argument longer than one character that
    // starts with '-' is refused, so a lone "-" passes as a file name.
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "kb-dump: unknown option " << arg << "\n" << USAGE;
            return 2;
        }
    }
    if (argc < 2 || argc > 3) {
        std::cerr << "kb-dump: " << (argc < 2 ? "no knowledge file given" : "one file and one output only") << "\n"
                  << USAGE;
        return 2;
    }
    // When OUTPUT is absent an empty name is passed, and the usage text says the dump then goes to
    // standard output.
    if (quibo::dumpKnowledgeFile(argv[1], argc == 3 ? argv[2] : "") != 0) {
        // The reason comes from takeFailure; when it is empty, a generic "cannot dump FILE"
        // message is printed instead.
        const std::string reason = quibo::takeFailure();
        std::cerr << "kb-dump: " << (reason.empty() ? std::string("cannot dump ") + argv[1] : reason) << std::endl;
        return 1;
    }
    return 0;
}
