/*
 * Picks the data folder by trying each source in order and returning the first usable one. The
 * environment is passed in as a function, so the same rules can run on made-up variables; the
 * one-argument Resolve supplies the real ones.
 */
#include "platform/DataDirectory.h"

#include <cstdlib>

namespace platform {

namespace {

std::optional<std::string> NonEmpty(std::optional<std::string> value) {
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// Turns "/srv/save//" into "/srv/save" but leaves a lone "/" intact, since an empty path would no
// longer mean the root.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::optional<std::string> DataDirectory::Resolve(const std::optional<std::string>& flag,
                                                  const Environment& environment) {
    if (auto dir = NonEmpty(flag)) {
        return WithoutTrailingSlash(*dir);
    }
    if (auto dir = NonEmpty(environment("SPROUT_DATA_DIR"))) {
        return WithoutTrailingSlash(*dir);
    }
    // A relative value falls through to HOME.
    if (auto xdg = NonEmpty(environment("XDG_DATA_HOME")); xdg && xdg->front() == '/') {
        std::string base = WithoutTrailingSlash(*xdg);
        // A root base becomes empty so that the result is "/sprout" and not "//sprout".
        return (base == "/" ? std::string() : base) + "/sprout";
    }
    if (auto home = NonEmpty(environment("HOME"))) {
        std::string base = WithoutTrailingSlash(*home);
        return (base == "/" ? std::string() : base) + "/.local/share/sprout";
    }
    return std::nullopt;
}

DataDirectory::Environment DataDirectory::ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Copied because later changes to the environment may invalidate getenv's pointer.
        return std::string(value);
    };
}

std::optional<std::string> DataDirectory::Resolve(const std::optional<std::string>& flag) {
    return Resolve(flag, ProcessEnvironment());
}

}  // namespace platform
