/*
 * Builds CLI11 validators for number flags and output paths, plus a readability test for input
 * files. Each validator returns an empty string to accept a value and a reason to refuse it, as
 * CLI11 expects, and carries a short description for the help text. The number checks share one
 * parser that turns away non-finite values before a range is compared. The path checks only look
 * at the file system and create nothing.
 */
#include "cli/Checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cli {

namespace {

namespace fs = std::filesystem;

// %g keeps six significant digits and drops trailing zeros: 30.0 prints as "30", 1000000 as
// "1e+06".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The number in text, or a reason it is not a finite one.
std::string ReadFinite(const std::string& text, double& value) {
    if (!CLI::detail::lexical_cast(text, value)) {
        return "wants a number, not \"" + text + "\"";
    }
    // Text such as "nan" or "inf" can convert without an error, so a successful conversion is not
    // enough.
    if (!std::isfinite(value)) {
        return "wants a finite number, not " + text;
    }
    return {};
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

CLI::Validator Finite(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) {
            double value = 0.0;
            if (std::string reason = ReadFinite(text, value); !reason.empty()) {
                return reason;
            }
            // Both ends are allowed: Finite(0, 1) takes 0 and 1 and refuses 1.5.
            if (value < min || value > max) {
                return "must be from " + Number(min) + " to " + Number(max) + ", not " + text;
            }
            return std::string();
        },
        "in [" + Number(min) + ", " + Number(max) + "]");
}

CLI::Validator AboveZero(double max) {
    return CLI::Validator(
        [max](std::string& text) {
            double value = 0.0;
            if (std::string reason = ReadFinite(text, value); !reason.empty()) {
                return reason;
            }
            // Zero is refused but max passes: with a max of 10, 10 is accepted and 10.5 is not.
            if (!(value > 0.0) || value > max) {
                return "must be above 0 and at most " + Number(max) + ", not " + text;
            }
            return std::string();
        },
        "in (0, " + Number(max) + "]");
}

CLI::Validator OutputFile(std::string extension) {
    return CLI::Validator(
        [extension](std::string& text) {
            const fs::path path(text);
            std::error_code ec;
            if (text.empty()) {
                return std::string("wants a file name");
            }
            // The error_code overload does not throw; a failed query counts as "not a directory".
            if (fs::is_directory(path, ec)) {
                return text + " is a directory; give a file name in it";
            }
            // Only the path's side is lowered, so extension must be given in lower case with its
            // dot: "Shot.PNG" passes for ".png".
            if (!extension.empty() && Lower(path.extension().string()) != extension) {
                return "writes " + extension + " files only, not " + text;
            }
            const fs::path folder = path.parent_path();
            // A bare name like "out.png" has an empty parent, meaning the current folder, so there
            // is nothing to look up.
            if (!folder.empty() && !fs::is_directory(folder, ec)) {
                return "the folder " + folder.string() + " does not exist";
            }
            return std::string();
        },
        "FILE" + (extension.empty() ? std::string() : " (" + extension + ")"));
}

CLI::Validator OutputFolder() {
    return CLI::Validator(
        [](std::string& text) {
            std::error_code ec;
            if (fs::exists(text, ec) && !fs::is_directory(text, ec)) {
                return text + " is a file, not a folder";
            }
            return std::string();
        },
        "DIR");
}

std::optional<std::string> UnreadableFile(const std::string& path) {
    std::error_code ec;
    // Opening a directory read-only succeeds on POSIX systems, so directories must be ruled out
    // before the open below.
    if (fs::is_directory(path, ec)) {
        return path + " is a directory, not a file";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "cannot read " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return std::nullopt;
}

}  // namespace cli
