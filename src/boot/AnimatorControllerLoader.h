#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace platform {
class FileSystem;
}

namespace boot {

// Controllers by name: the file's name without ".json".
using AnimatorControllers = std::map<std::string, engine::AnimatorController, std::less<>>;

// Reads the animator controllers of one folder (content/anim/), one per .json file, in the
// format content/anim/README.md describes. A bad file is one warning naming it and its first
// fault and is left out; the others still load. Never throws.
class AnimatorControllerLoader {
public:
    explicit AnimatorControllerLoader(platform::FileSystem& files) : _files(files) {}

    [[nodiscard]] AnimatorControllers Load(const std::string& dir) const;
    // The controllers of a content folder's anim/; an empty contentDir is the build's own.
    [[nodiscard]] AnimatorControllers LoadContent(const std::string& contentDir) const;
    // One controller from a file's text; nothing, and the fault in `reason`, when it is bad.
    [[nodiscard]] static std::optional<engine::AnimatorController> Parse(std::string_view text,
                                                                         std::string& reason);

    static constexpr const char* kFolder = "anim";  // inside the content folder
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

private:
    platform::FileSystem& _files;
};

}  // namespace boot
