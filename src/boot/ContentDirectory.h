#pragma once

#include <optional>
#include <string>

#include "platform/DataDirectory.h"

namespace boot {

// Where the game's content (catalogue.json, the songs' audio and onset tracks) is read from.
// First of: the --content-dir flag, $SPROUT_CONTENT_DIR, the content folder of the build that
// made this binary. Empty values count as unset.
class ContentDirectory {
public:
    [[nodiscard]] static std::string Resolve(
        const std::optional<std::string>& flag,
        const platform::DataDirectory::Environment& environment);
    [[nodiscard]] static std::string Resolve(const std::optional<std::string>& flag);
    // The build's content folder, compiled in.
    [[nodiscard]] static std::string BuiltIn();
};

}  // namespace boot
