/*
 * Turns script text into a list of checked steps, or into the first fault and its line number.
 * LoadScript reads a file of bounded size and hands its text to ParseScript, which cuts it into
 * lines, drops comments and blanks, splits off the first word and passes the rest to ParseStep.
 * ParseStep looks the word up in kCommands and fills the step's fields which that command uses.
 * The helpers share no state: a failure comes back as false with a text, and ParseScript adds the
 * line.
 */
#include "app/script/ScriptParser.h"

#include "app/PlantPoseSession.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/input/Key.h"

namespace app::script {

namespace {

// Longer than any wait a test or a demo needs; a typo of units (ms for s) fails early instead
// of running for days.
constexpr double kMaxSeconds = 3600.0;
// Used by a `wait-for` that gives no timeout; `wait` has no default and must state its seconds.
constexpr double kDefaultTimeoutSeconds = 10.0;
// Rails count from 0 to kRails - 1. The message of `tap-rail` spells out 0, 1 or 2, so change both
// together.
constexpr int kRails = 3;
// A script is a page of text; anything far larger is the wrong file.
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

// Words match exactly, case included. A new command needs a row here, a larger array size and a
// case in ParseStep; the unknown-command message lists the words in this order.
constexpr std::array<std::pair<std::string_view, Command>, 17> kCommands{{
    {"wait", Command::Wait},
    {"wait-for", Command::WaitFor},
    {"tap", Command::Tap},
    {"tap-rail", Command::TapRail},
    {"key", Command::Key},
    {"autoplay", Command::Autoplay},
    {"expect-text", Command::ExpectText},
    {"expect-shown", Command::ExpectShown},
    {"expect-hidden", Command::ExpectHidden},
    {"screenshot", Command::Screenshot},
    {"list", Command::List},
    {"pause", Command::Pause},
    {"resume", Command::Resume},
    {"quit", Command::Quit},
    {"state", Command::State},
    {"drop", Command::Drop},
    {"plant-pose", Command::PlantPose},
}};

// A newline is not listed because ParseScript has already split on it. '\r' is, so files with CRLF
// line ends parse like any other.
bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds only A to Z; other bytes must be equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The size test is strict, so a bare ".png" is refused: something must stand before the suffix.
bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    return s.size() > suffix.size() &&
           EqualsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// The line without its comment: `#` at the start or after a blank, outside quotes.
std::string_view WithoutComment(std::string_view line) {
    // In `tap A#1 # go` the first `#` follows a letter and stays, the second follows a blank and
    // cuts, which leaves `tap A#1 `.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted && ch == '\\') {
            // Steps over the escaped character, so \" inside a name does not end the quoted part
            // and expose a later `#`.
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == '#' && !quoted && (i == 0 || IsSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A name: a quoted string (its escapes undone), or the rest of the line. `after` is what
// follows a quoted name.
bool ReadName(std::string_view rest, std::string& name, std::string_view& after, std::string& why) {
    // Cleared first, so an unquoted name, which takes the whole rest, reports nothing after it.
    after = {};
    if (rest.empty()) {
        why = "wants a name";
        return false;
    }
    if (rest.front() != '"') {
        name.assign(rest);
        return true;
    }
    name.clear();
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char ch = rest[i];
        if (ch == '\\' && i + 1 < rest.size()) {
            // The character after a backslash is taken as it is, so \" gives a quote and \n gives
            // the letter n. Unquoted names keep their backslashes.
            name += rest[++i];
        } else if (ch == '"') {
            // Text after the closing quote is no error here; the caller decides. `wait-for` reads
            // it as the timeout, the commands that take only a name refuse it.
            after = Trim(rest.substr(i + 1));
            if (name.empty()) {
                why = "wants a name, not \"\"";
                return false;
            }
            return true;
        } else {
            name += ch;
        }
    }
    why = "the quote of " + std::string(rest) + " is not closed";
    return false;
}

// Loose on purpose of its one use in `wait-for`: "5s", "-1" and "nan" count as numbers, so they
// reach ParseSeconds and are refused there instead of silently becoming part of the name.
bool LooksLikeNumber(std::string_view token) {
    if (token.empty()) {
        return false;
    }
    std::string_view digits = token;
    if (digits.front() == '+' || digits.front() == '-') {
        digits.remove_prefix(1);
    }
    if (!digits.empty() &&
        ((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return true;
    }
    for (std::string_view word : {"inf", "infinity", "nan"}) {
        if (EqualsIgnoringCase(digits, word)) {
            return true;
        }
    }
    return false;
}

bool ParseSeconds(std::string_view token, const char* what, double& seconds, std::string& why) {
    std::string_view digits = token;
    if (!digits.empty() && digits.front() == '+') {
        // std::from_chars takes a minus but no plus, so a leading plus is dropped by hand.
        digits.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const std::string got = " (got " + Quoted(token) + ")";
    // The whole token must be used up: for "5s" the parse stops at the s, `end` falls short and
    // the token is refused.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
        why = std::string(what) + " must be a number of seconds" + got;
        return false;
    }
    // std::from_chars also reads "inf" and "nan". NaN must be caught here, because both
    // comparisons below are false for it and would let it through.
    if (!std::isfinite(value)) {
        why = std::string(what) + " must be finite" + got;
        return false;
    }
    if (value < 0.0) {
        why = std::string(what) + " must not be negative" + got;
        return false;
    }
    if (value > kMaxSeconds) {
        why = std::string(what) + " must be at most 3600" + got;
        return false;
    }
    // Written only after every check, so a refused token leaves the caller's value alone.
    seconds = value;
    return true;
}

bool ParseStep(std::string_view word, std::string_view rest, ScriptStep& step, std::string& why) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const auto& c) { return c.first == word; });
    if (found == kCommands.end()) {
        why = "unknown command " + Quoted(word) + "; the commands are";
        for (const auto& c : kCommands) {
            why += ' ';
            why += c.first;
        }
        return false;
    }
    step.command = found->second;
    // From here `why` holds the command's prefix. Helpers write to `reason` and `fail` appends it,
    // as in `wait: SECONDS must be a number of seconds (got "x")`. The prefix stays behind on
    // success, so `why` means something only when the result is false.
    why = std::string(word) + ": ";
    std::string_view after;
    std::string reason;
    auto fail = [&](std::string text) {
        why += text;
        return false;
    };
    // Returns what `fail` returned, so a caller can pass the false on without adding a second
    // message.
    auto nameOnly = [&] {
        if (!ReadName(rest, step.argument, after, reason)) {
            return fail(reason);
        }
        if (!after.empty()) {
            return fail("unexpected " + Quoted(after) + " after the quoted name");
        }
        return true;
    };
    switch (step.command) {
        case Command::Wait:
            return ParseSeconds(rest, "SECONDS", step.seconds, reason) || fail(reason);
        case Command::WaitFor: {
            step.seconds = kDefaultTimeoutSeconds;
            if (!ReadName(rest, step.argument, after, reason)) {
                return fail(reason);
            }
            std::string_view timeout = after;
            // ReadName has already refused an empty rest, so front() is valid.
            if (rest.front() != '"') {
                // Unquoted: a last word that is a number is the timeout, not part of the name.
                const std::size_t blank = rest.find_last_of(" \t");
                // `wait-for Level 2 5` waits up to 5 seconds for "Level 2", while `wait-for Level
                // 2` waits 2 seconds for "Level"; a name that ends in a number needs quotes. A
                // lone `wait-for 5` has no blank, so 5 is the name.
                if (blank != std::string_view::npos && LooksLikeNumber(rest.substr(blank + 1))) {
                    timeout = rest.substr(blank + 1);
                    step.argument.assign(Trim(rest.substr(0, blank)));
                }
            }
            // Without a timeout the default set above stays. Zero is allowed and means that the
            // name must be shown at once.
            if (!timeout.empty() && !ParseSeconds(timeout, "TIMEOUT", step.seconds, reason)) {
                return fail(reason);
            }
            return true;
        }
        case Command::Tap:
        case Command::ExpectText:
        case Command::ExpectShown:
        case Command::ExpectHidden:
            return nameOnly();
        case Command::TapRail: {
            int rail = -1;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), rail);
            // The end test refuses "1x", where a valid rail is followed by other text.
            if (rest.empty() || ec != std::errc{} || end != rest.data() + rest.size() || rail < 0 ||
                rail >= kRails) {
                return fail("wants a rail: 0, 1 or 2 (got " + Quoted(rest) + ")");
            }
            step.rail = rail;
            return true;
        }
        case Command::Key: {
            if (!nameOnly()) {
                return false;
            }
            if (const std::optional<engine::Key> key = engine::KeyFromName(step.argument)) {
                step.key = *key;
                return true;
            }
            std::string known;
            // Walks the enumerators by number from 0 up to Count, so the key list in the message
            // follows the enum as long as its values stay consecutive.
            for (std::size_t i = 0; i < static_cast<std::size_t>(engine::Key::Count); ++i) {
                known += known.empty() ? "" : ", ";
                known += engine::KeyName(static_cast<engine::Key>(i));
            }
            return fail("unknown key " + Quoted(step.argument) + "; the keys are " + known);
        }
        case Command::Autoplay:
            if (rest == "on") {
                step.autoplay = AutoplayMode::On;
            } else if (rest == "off") {
                step.autoplay = AutoplayMode::Off;
            } else if (rest == "miss") {
                step.autoplay = AutoplayMode::Miss;
            } else {
                return fail("wants on, off or miss (got " + Quoted(rest) + ")");
            }
            return true;
        case Command::Screenshot:
            // `fail` returns false, so it can end the condition: a good name with a wrong
            // extension yields both the message and the result.
            return nameOnly() && (EndsWithIgnoringCase(step.argument, ".png") ||
                                  fail("wants a FILE.png (got " + Quoted(step.argument) + ")"));
        case Command::State:
            return nameOnly() && (EndsWithIgnoringCase(step.argument, ".json") ||
                                  fail("wants a FILE.json (got " + Quoted(step.argument) + ")"));
        case Command::Drop:
            return nameOnly();
        case Command::PlantPose:
            return nameOnly() &&
                   (app::PlantPoseSession::IsPose(step.argument) ||
                    fail("wants a pose: " + std::string(app::PlantPoseSession::kPoses) + " (got " +
                         Quoted(step.argument) + ")"));
        case Command::List:
        case Command::Pause:
        case Command::Resume:
        case Command::Quit:
            return rest.empty() || fail("takes nothing (got " + Quoted(rest) + ")");
    }
    // Reached only when a command has a row in kCommands but no case above.
    return fail("unknown command");
}

}  // namespace

std::string ScriptError::Message() const {
    return line > 0 ? "script:" + std::to_string(line) + ": " + why : "script: " + why;
}

std::optional<Script> ParseScript(std::string_view text, ScriptError& error) {
    Script script;
    int lineNumber = 0;
    int quitLine = 0;
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // On a last line without a newline `end` is npos, and substr then takes all that is left.
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::string_view line = Trim(WithoutComment(raw));
        if (line.empty()) {
            continue;
        }
        // Tested before the line is parsed, so even an unknown command after quit gets this
        // message. Blank lines and comments have been skipped by now and may follow quit.
        if (quitLine > 0) {
            error = {lineNumber, "nothing runs after quit (line " + std::to_string(quitLine) + ")"};
            return std::nullopt;
        }
        // For a word alone, such as `list`, `split` ends at the line's size and the rest is an
        // empty view.
        std::size_t split = 0;
        while (split < line.size() && !IsSpace(line[split])) {
            ++split;
        }
        ScriptStep step;
        step.line = lineNumber;
        // The line without its comment and outer blanks; the runner prints it when the step fails.
        step.source.assign(line);
        std::string why;
        if (!ParseStep(line.substr(0, split), Trim(line.substr(split)), step, why)) {
            error = {lineNumber, why};
            return std::nullopt;
        }
        if (step.command == Command::Quit) {
            quitLine = lineNumber;
        }
        script.steps.push_back(std::move(step));
    }
    // A script with nothing to run would otherwise pass without having checked anything.
    if (script.steps.empty()) {
        error = {0, "no steps: the script holds only blank lines and comments"};
        return std::nullopt;
    }
    return script;
}

std::optional<Script> LoadScript(const std::string& path, ScriptError& error) {
    std::error_code ec;
    // Tested before the open, because on some platforms a folder opens as a stream and fails only
    // on reading. With `ec` the call does not throw, and a missing path falls through to the open
    // below.
    if (std::filesystem::is_directory(path, ec)) {
        error = {0, path + " is a folder, not a script"};
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {0, "cannot read " + path};
        return std::nullopt;
    }
    std::string text;
    // One byte more than the limit tells a file of exactly 1048576 bytes, which passes, from a
    // larger one, without reading the rest of it.
    text.resize(static_cast<std::size_t>(kMaxScriptBytes) + 1);
    in.read(text.data(), kMaxScriptBytes + 1);
    // A file shorter than the buffer sets the eof and fail bits on a normal read, so only the bad
    // bit means an error.
    if (in.bad()) {
        error = {0, "cannot read " + path};
        return std::nullopt;
    }
    // Cuts off the unread part of the buffer, whose zero bytes would otherwise be parsed as script
    // text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.gcount() > kMaxScriptBytes) {
        error = {0, path + " is larger than 1 MiB: not a script"};
        return std::nullopt;
    }
    return ParseScript(text, error);
}

}  // namespace app::script
