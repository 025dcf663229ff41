// What every program of the project does when asked for help: `--help` (or
// `-h`) anywhere among its arguments prints its usage on standard output,
// and the program ends with 0 before it does anything else.
#pragma once

#include <cstdio>
#include <cstring>

namespace quibo::platform {

// True, with `usage` written on standard output, when the arguments ask for
// help.
inline bool printedHelp(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

}  // namespace quibo::platform
