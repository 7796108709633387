#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/script/ScriptStep.h"

namespace app::script {

// Why a script is bad, and where: line 0 when the file itself could not be read.
struct ScriptError {
    int line = 0;
    std::string why;
    // "script:LINE: why" (or "script: why").
    [[nodiscard]] std::string Message() const;
};

// Checks a whole script before anything runs: one command a line, blank lines and `#` comments
// skipped, names either quoted ("Sunny Rows/_payToPlay", with \" and \\) or the rest of the line,
// numbers finite and in range. Returns nothing and the first fault when the script is bad.
std::optional<Script> ParseScript(std::string_view text, ScriptError& error);
// The same for a file.
std::optional<Script> LoadScript(const std::string& path, ScriptError& error);

}  // namespace app::script
