// feal encipher|decipher IN OUT: whole-file FEAL-8 with the project's key.
#include "platform/ProgramHelp.h"
#include "tools/FealTool.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: feal encipher|decipher IN OUT\n"
        "  enciphers or deciphers the whole file IN into OUT with FEAL-8 and the project's key\n";
    if (quibo::platform::printedHelp(argc, argv, usage))
        return 0;
    // The command is checked before the argument count, so "feal foo" gets the command message
    // while "feal encipher" alone gets the missing-files message.
    if (argc < 2 || (std::strcmp(argv[1], "encipher") != 0 && std::strcmp(argv[1], "decipher") != 0)) {
        std::fprintf(stderr, "feal: the command is encipher or decipher%s%s\n%s", argc < 2 ? "" : ", not ",
                     argc < 2 ? "" : argv[1], usage);
        return 2;
    }
    if (argc != 4) {
        std::fprintf(stderr, "feal: %s needs an input and an output file\n%s", argv[1], usage);
        return 2;
    }
    std::string error;
    // Anything that is not "encipher" here is "decipher", which was checked above; the tool's
    // return code becomes the exit status.
    const int rc = std::strcmp(argv[1], "encipher") == 0
                       ? quibo::tools::encipherFile(argv[2], argv[3], error)
                       : quibo::tools::decipherFile(argv[2], argv[3], error);
    // The error text is printed only when rc is nonzero.
    if (rc != 0) std::fprintf(stderr, "feal: %s\n", error.c_str());
    return rc;
}
