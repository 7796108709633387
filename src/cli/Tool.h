#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/StopSignal.h"

namespace CLI {
class App;
}

namespace cli {

// The exit codes every Sprout binary keeps; a run stopped by SIGINT or SIGTERM leaves with
// 128 + the signal's number, as a shell reports it.
constexpr int kOk = 0;
constexpr int kBadInput = 1;  // a file, audio or save that cannot be used
constexpr int kUsage = 2;     // the command line itself is wrong

// One command-line program's side of the contract: every message it prints about a failure is
// one line on stderr starting with its name, its flags are parsed to those exit codes, and
// Run() turns an escaping exception or a stop signal into a line and a code, never a crash.
class Tool {
public:
    explicit Tool(std::string name);

    [[nodiscard]] const std::string& Name() const { return _name; }

    // Prints "<name>: <message>" (one line) on stderr and returns code.
    int Fail(int code, std::string_view message) const;
    int BadInput(std::string_view message) const { return Fail(kBadInput, message); }
    // A usage error, pointing at --help.
    int Usage(std::string_view message) const;

    // Nothing to go on, or the code to leave with: 0 after --help (printed on stdout), kUsage
    // with one line for anything the flags refuse.
    [[nodiscard]] std::optional<int> Parse(CLI::App& app, int argc, char** argv) const;

    // Runs the program with SIGINT and SIGTERM turned into StopRequested() and every
    // exception caught; a run that was asked to stop leaves with 128 + the signal.
    int Run(const std::function<int()>& body) const;

private:
    std::string _name;
};

}  // namespace cli
