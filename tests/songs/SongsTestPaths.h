#pragma once

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

// Paths the build hands to the song tests: the built content folder and the two tools.
namespace songs_test {

inline std::filesystem::path ContentDir() {
    return SPROUT_TEST_CONTENT_DIR;
}
inline std::filesystem::path ImportTool() {
    return SPROUT_TEST_IMPORT_TOOL;
}
inline std::filesystem::path SonggenTool() {
    return SPROUT_TEST_SONGGEN_TOOL;
}

inline nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// A fresh empty folder under the system's temp folder, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        _path = std::filesystem::temp_directory_path() /
                ("sprout-" + tag + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace songs_test
