/*
 * Picks the content folder from the flag, the environment or the compiled-in path, without
 * checking that the folder exists.
 */
#include "boot/ContentDirectory.h"

// The build defines this for this file alone (content/CMakeLists.txt).
#ifndef SPROUT_DEFAULT_CONTENT_DIR
#define SPROUT_DEFAULT_CONTENT_DIR "content"
#endif

namespace boot {

namespace {

// The size check preserves the root folder: "content//" becomes "content", while "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string ContentDirectory::Resolve(const std::optional<std::string>& flag,
                                      const platform::DataDirectory::Environment& environment) {
    if (flag && !flag->empty()) {
        return WithoutTrailingSlash(*flag);
    }
    if (auto dir = environment("SPROUT_CONTENT_DIR"); dir && !dir->empty()) {
        return WithoutTrailingSlash(*dir);
    }
    // The compiled-in path is returned as defined, with any trailing slash kept.
    return BuiltIn();
}

std::string ContentDirectory::Resolve(const std::optional<std::string>& flag) {
    return Resolve(flag, platform::DataDirectory::ProcessEnvironment());
}

std::string ContentDirectory::BuiltIn() {
    return SPROUT_DEFAULT_CONTENT_DIR;
}

}  // namespace boot
