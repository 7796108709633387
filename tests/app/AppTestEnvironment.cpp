// Every app test plays the game, which reads and writes the player's data directory: each test
// process gets an empty one of its own, so no test touches the developer's progress or another
// test's. A test that passes --data-dir uses that instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class OwnDataDirectory final : public testing::Environment {
public:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               ("sprout-app-test-data-" + std::to_string(getpid()));
        std::filesystem::create_directories(_dir);
        setenv("SPROUT_DATA_DIR", _dir.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

private:
    std::filesystem::path _dir;
};

[[maybe_unused]] testing::Environment* const kOwnDataDirectory =
    testing::AddGlobalTestEnvironment(new OwnDataDirectory);

}  // namespace
