// A program run as a person runs it from a terminal: a shell command line,
// its standard input, and what it left on standard output and standard
// error, with its exit status.  Also what every program of the project does
// with --help and with an option it does not know.
#pragma once

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace quibo::test {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit
    std::string out;
    std::string err;
};

// The lines of a program's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs `command` (a shell command line) with `input` on its standard input.
inline ProgramRun runProgram(const std::string& command, const std::string& input = "")
{
    TempFolder streams("quibo-run");
    streams.write("in", input);
    const std::string line = "( " + command + " ) <'" + streams.path("in") + "' >'" + streams.path("out") + "' 2>'" +
                             streams.path("err") + "'";
    const int status = std::system(line.c_str());
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = streams.read("out");
    run.err = streams.read("err");
    return run;
}

// `--help` prints the usage, which names the program, on standard output
// and exits 0.  `name` is the program as its usage names it.
inline void expectHelp(const std::string& program, const std::string& name)
{
    SCOPED_TRACE(program + " --help");
    const ProgramRun help = runProgram(program + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: " + name, 0), 0u) << help.out;
    EXPECT_GT(help.out.find('\n'), 0u);
    EXPECT_NE(help.out.find('\n'), help.out.size() - 1) << "the usage says more than its first line: " << help.out;
    EXPECT_EQ(help.err, "");
}

// An option the program does not know ends it with 2 and a message on
// standard error that begins with the program's name and names the option;
// nothing on standard output.
inline void expectRefusal(const std::string& program, const std::string& name)
{
    SCOPED_TRACE(program + " --no-such-option");
    const ProgramRun refused = runProgram(program + " --no-such-option");
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(name + ": ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("--no-such-option"), std::string::npos) << refused.err;
}

}  // namespace quibo::test
