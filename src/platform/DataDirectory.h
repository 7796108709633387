#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Where the player's files live. First of: the --data-dir flag, $SPROUT_DATA_DIR,
// $XDG_DATA_HOME/sprout (only an absolute XDG_DATA_HOME counts), ~/.local/share/sprout.
// Empty values count as unset; nothing when no rule gives a folder (no HOME).
class DataDirectory {
public:
    // Looks an environment variable up; nothing when it is unset.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    [[nodiscard]] static std::optional<std::string> Resolve(const std::optional<std::string>& flag,
                                                            const Environment& environment);
    // The same with the process environment.
    [[nodiscard]] static std::optional<std::string> Resolve(const std::optional<std::string>& flag);
    [[nodiscard]] static Environment ProcessEnvironment();
};

}  // namespace platform
