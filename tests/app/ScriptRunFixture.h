#pragma once

// Runs the game headless on a script of tests/app/scripts, in a fresh folder of the test's own
// (where the script's screenshots and state files land, with a data directory `data` in it), and
// keeps what the run wrote on stderr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopApp.h"

namespace apptest {

class ScriptRunFixture : public testing::Test {
protected:
    static std::string Content() {
        const char* build = std::getenv("SPROUT_BUILD_DIR");
        return build != nullptr ? std::string(build) + "/content" : "";
    }

    void SetUp() override {
        ASSERT_NE(Content(), "") << "run through ctest";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        scripts = std::filesystem::current_path() / "tests/app/scripts";
        home = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("sprout-script-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        data = dir / "data";
        std::filesystem::create_directories(data);
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }

    // `sprout --headless FLAGS --script SCRIPT`; its exit code, its stderr in `errors`.
    int Run(const std::string& script, std::vector<std::string> flags) {
        std::vector<std::string> words = {"sprout", "--headless"};
        words.insert(words.end(), flags.begin(), flags.end());
        words.push_back("--script");
        words.push_back((scripts / script).string());
        std::vector<char*> args;
        for (std::string& w : words) {
            args.push_back(w.data());
        }
        app::AppOptions options;
        if (const auto code =
                app::ParseOptions(static_cast<int>(args.size()), args.data(), options)) {
            return *code;
        }
        testing::internal::CaptureStderr();
        const int code = app::RunDesktopApp(options);
        errors = testing::internal::GetCapturedStderr();
        return code;
    }

    std::filesystem::path scripts;
    std::filesystem::path home;
    std::filesystem::path dir;
    std::filesystem::path data;
    std::string errors;
};

}  // namespace apptest
