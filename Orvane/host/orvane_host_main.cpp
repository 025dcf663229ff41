// orvane-host [--plain] [--explain] [--knowledge FILE-OR-URL] [--extension NAME]... [QUESTIONS-FILE]
// orvane-host --serve FOLDER [--port N]
#include "Orvane/host/OrvaneHost.h"
#include "platform/ProgramHelp.h"

#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

// Printed for help and again after any argument error, so the exit code 2 path shows the same
// text.
constexpr const char* USAGE =
    "usage: orvane-host [--plain] [--explain] [--knowledge FILE-OR-URL] [--extension NAME]... [QUESTIONS-FILE]\n"
    "       orvane-host --serve FOLDER [--port N]\n"
    "  converses over a knowledge file or URL (default: the install tree's sample base), with the\n"
    "  questions of QUESTIONS-FILE (UTF-8, one a line) or of standard input; each reply on standard output\n"
    "  --plain      one line per reply, the greeting first, and nothing else\n"
    "  --explain    after each reply, why the question got it: the topic and title, the question's\n"
    "               reading, and for a miss the nearest topics and what kept each out\n"
    "  --extension  also show the reply's extension value NAME\n"
    "  --serve      serve the chat package FOLDER and the control to browsers on 127.0.0.1\n"
    "  --port       the port to serve on (default: any free one)\n"
    "The registry file (QUIBO_REGISTRY) names the install tree and the control.\n";

}  // namespace

int main(int argc, char** argv)
{
    // When printedHelp returns true, the program exits with 0 before any argument is parsed.
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    std::string error;
    // The arguments are parsed without the program name. An empty result carries its reason in
    // error and ends with exit code 2 and the usage.
    const auto options = quibo::orvane::parseHostArguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "orvane-host: " << error << "\n" << USAGE;
        return 2;
    }
    std::ifstream file;
    if (!options->questionsFile.empty()) {
        file.open(options->questionsFile);
        // A questions file that cannot be opened ends the program with 1 before standard output is
        // touched.
        if (!file) {
            std::cerr << "orvane-host: cannot read " << options->questionsFile << "\n";
            return 1;
        }
    }
    std::istream& questions = options->questionsFile.empty() ? std::cin : file;
    const bool serving = !options->serveFolder.empty();
    // Standard output carries the conversation alone (or a serving host's
    // address): whatever else the engine writes there goes to standard
    // error instead.
    std::cout.flush();
    // Keeps a duplicate of the real standard output, then points descriptor 1 at standard error;
    // the flush just before sends text already buffered in std::cout to the real output first.
    const int replies = dup(STDOUT_FILENO);
    if (replies < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::cerr << "orvane-host: cannot set the output aside\n";
        return 1;
    }
    // A GNU libstdc++ extension that wraps the duplicate descriptor, so replies reach the original
    // standard output while std::cout now writes to standard error.
    __gnu_cxx::stdio_filebuf<char> buffer(replies, std::ios::out);
    std::ostream out(&buffer);
    // The exit status is whatever serveFolder or runHost returns.
    return serving ? quibo::orvane::serveFolder(*options, out, std::cerr)
                   : quibo::orvane::runHost(*options, questions, out, std::cerr);
}
