#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace cli {

// Flag checks that refuse at parse time, so a wrong value is a usage error before any work.
// CLI::Range alone lets NaN through (every comparison with it is false); these do not.

// A finite number from min to max.
[[nodiscard]] CLI::Validator Finite(double min, double max);
// A finite number above 0 and at most max.
[[nodiscard]] CLI::Validator AboveZero(double max);
// A file to be written: not a directory, in a folder that exists, and named with extension
// (".png") when one is given, since the writer picks no format from the name.
[[nodiscard]] CLI::Validator OutputFile(std::string extension = {});
// A folder to be written into (created if missing): not an existing file.
[[nodiscard]] CLI::Validator OutputFolder();

// Why path cannot be read as a file ("cannot read X: No such file or directory", "X is a
// directory, not a file"), or nothing when it can be opened.
[[nodiscard]] std::optional<std::string> UnreadableFile(const std::string& path);

}  // namespace cli
