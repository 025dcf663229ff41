// orvane-register [-u] PATH-TO-LIBRARY: writes (or with -u removes) the
// control's identity in the registry file (QUIBO_REGISTRY, else the user's).
#include "Orvane/host/OrvaneHost.h"
#include "platform/ProgramHelp.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: orvane-register [-u] PATH-TO-LIBRARY\n"
        "  writes the control's identity (liborvane.so) in the registry file: QUIBO_REGISTRY,\n"
        "  else $XDG_CONFIG_HOME/quibo/registry, else ~/.config/quibo/registry; -u removes it\n";
    if (quibo::platform::printedHelp(argc, argv, usage))
        return 0;
    for (int i = 1; i < argc; ++i) {
        // Any argument starting with '-' other than "-u" is rejected with exit code 2, wherever it
        // stands.
        if (argv[i][0] == '-' && std::string(argv[i]) != "-u") {
            std::cerr << "orvane-register: unknown option " << argv[i] << "\n" << usage;
            return 2;
        }
    }
    // "-u" counts only as the first of exactly two arguments, so "PATH -u" fails the count check
    // below.
    const bool unregister = argc == 3 && std::string(argv[1]) == "-u";
    if (argc != 2 + (unregister ? 1 : 0)) {
        std::cerr << "orvane-register: " << (argc < 2 ? "no library given" : "one library only, after -u") << "\n"
                  << usage;
        return 2;
    }
    // The library is always the last argument, and registerLibrary's result becomes the exit
    // status.
    return quibo::orvane::registerLibrary(argv[argc - 1], unregister, std::cerr);
}
