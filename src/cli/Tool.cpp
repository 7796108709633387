/*
 * Gives a command-line program its frame: flags are parsed, the body is run, and failures become
 * one line on stderr and an exit code. Parse returns either nothing, so the caller goes on, or the
 * code to leave with. Run installs its handlers before the body starts and lets a stop signal
 * override the body's own result.
 */
#include "cli/Tool.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <regex>

#include "cli/StopSignal.h"

namespace cli {

namespace {

// For the terminate handler, which has no Tool to ask.
char gName[64] = "sprout";

// _Exit skips static destructors and atexit handlers; the line still appears because stderr is not
// buffered.
[[noreturn]] void OnTerminate() {
    std::fprintf(stderr, "%s: internal error: an exception was not handled\n", gName);
    std::_Exit(kBadInput);
}

// CLI11's wording, turned into the tools' own: what was wrong and with what.
std::string Explain(const CLI::ParseError& e) {
    const std::string what = e.what();
    // These patterns must match CLI11's whole message: "--size: 1 required TEXT missing" becomes
    // "--size needs a value". Wording that fits none of them is passed on unchanged.
    static const std::regex extras(R"(The following arguments? (?:was|were) not expected: (.*))");
    static const std::regex missing(R"((\S+): \d+ required .* missing)");
    static const std::regex convert(R"(Could not convert: (\S+) = (.*))");
    std::smatch m;
    if (std::regex_match(what, m, extras)) {
        return "unknown argument " + m[1].str();
    }
    if (std::regex_match(what, m, missing)) {
        return m[1].str() + " needs a value";
    }
    if (std::regex_match(what, m, convert)) {
        return m[1].str() + ": not a valid value: " + m[2].str();
    }
    return what.empty() ? std::string("bad arguments") : what;
}

}  // namespace

Tool::Tool(std::string name) : _name(std::move(name)) {
    // Names over 63 characters are cut to fit, and the Tool built last sets the name.
    std::snprintf(gName, sizeof gName, "%s", _name.c_str());
}

int Tool::Fail(int code, std::string_view message) const {
    std::string line(message);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::fprintf(stderr, "%s: %s\n", _name.c_str(), line.c_str());
    return code;
}

int Tool::Usage(std::string_view message) const {
    return Fail(kUsage, std::string(message) + " (see --help)");
}

std::optional<int> Tool::Parse(CLI::App& app, int argc, char** argv) const {
    try {
        // In CLI11 both help requests derive from ParseError, so they must be caught before it or
        // --help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return kOk;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return kOk;
    } catch (const CLI::ParseError& e) {
        return Usage(Explain(e));
    }
    return std::nullopt;
}

int Tool::Run(const std::function<int()>& body) const {
    // Covers what the catch clauses below cannot see, such as an exception leaving another thread.
    std::set_terminate(&OnTerminate);
    StopSignal::Install();
    int code = kBadInput;
    try {
        code = body();
    } catch (const std::bad_alloc&) {
        code = Fail(kBadInput, "out of memory");
    } catch (const std::exception& e) {
        code = Fail(kBadInput, std::string("internal error: ") + e.what());
    } catch (...) {
        code = Fail(kBadInput, "internal error");
    }
    // Tested after the catch clauses, so a stop wins over what the body returned or threw: SIGINT
    // (2) gives 130, SIGTERM (15) gives 143.
    if (StopSignal::Requested()) {
        const int number = StopSignal::Number();
        return Fail(128 + number, number == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM");
    }
    return code;
}

}  // namespace cli
