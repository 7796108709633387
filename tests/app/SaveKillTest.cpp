// The game's process killed outright (SIGKILL) while a level plays and in the middle of a save:
// the next start reads the save written before, whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/LasSongPlayedData.h"
#include "data/SaveSystem.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kGems = 1234;

std::string Content() {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    return build != nullptr ? std::string(build) + "/content" : "";
}

class SaveKill : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Content(), "") << "run through ctest";
        dir = fs::temp_directory_path() / ("sprout-save-kill-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A player some starts in, with a balance the game leaves alone while nothing is won.
        platform::PosixFileSystem files;
        data::SaveSystem saves(dir.string(), files);
        const data::UserData record({}, 3, kGems, data::LasSongPlayedData("", -1.0f));
        ASSERT_TRUE(saves.SaveData(record).Ok());
        // Pauses come as fast as frames go, and every one is a save.
        std::ofstream script(dir / "saves.script");
        script << "autoplay on\n";
        for (int i = 0; i < 4000; ++i) {
            script << "pause\nresume\n";
        }
        script << "quit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts the game on the data directory with the script; its pid.
    pid_t Start(const std::string& script) {
        const std::string content = Content();
        const std::string data = dir.string();
        const std::string path = (dir / script).string();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
            execl(SPROUT_GAME, "sprout", "--headless", "--window-size", "135x240", "--content-dir",
                  content.c_str(), "--data-dir", data.c_str(), "--quick-play", "First Sprout",
                  "--script", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    static int Kill(pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // What the next start finds: the record, read as the game reads it, and no file moved
    // aside as damaged.
    void ExpectThePreviousSaveIsWhole() {
        EXPECT_FALSE(fs::exists(dir / "save.dat.corrupt"));
        platform::PosixFileSystem files;
        data::SaveSystem saves(dir.string(), files);
        const auto defaults =
            std::make_shared<data::UserData>(std::vector<std::shared_ptr<data::SongData>>{}, -1, 0,
                                             data::LasSongPlayedData("", -1.0f));
        engine::LogCapture log;
        const std::shared_ptr<data::UserData> loaded = saves.LoadData(defaults);
        ASSERT_NE(loaded, defaults) << "the save could not be read";
        EXPECT_EQ(loaded->_numGems, kGems);
        EXPECT_GE(loaded->_timesPlayed, 3);
        // And the game itself starts on it.
        std::ofstream(dir / "quit.script") << "quit\n";
        const pid_t pid = Start("quit.script");
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream err(dir / "stderr.txt");
        const std::string said((std::istreambuf_iterator<char>(err)), {});
        EXPECT_EQ(said.find("No data exists"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir / "save.dat.corrupt"));
    }

    fs::path dir;
};

TEST_F(SaveKill, KilledWhileALevelPlays) {
    std::ofstream(dir / "plays.script") << "autoplay on\nwait 600\nquit\n";
    const pid_t pid = Start("plays.script");
    // Until the game has started its level (its launch event is written), then a moment more.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && !fs::exists(dir / "analytics.jsonl")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int status = Kill(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";
    ExpectThePreviousSaveIsWhole();
}

// Ctrl+C and SIGTERM end the run through its own exit: the quit notification saves first, so the
// start this run counted is in the save.
TEST_F(SaveKill, StoppedBySignalTheGameSavesBeforeItExits) {
    std::ofstream(dir / "plays.script") << "autoplay on\nwait 600\nquit\n";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t pid = Start("plays.script");
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < until && !fs::exists(dir / "analytics.jsonl")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        platform::PosixFileSystem files;
        data::SaveSystem saves(dir.string(), files);
        const std::int32_t before = saves.LoadData(nullptr)->_timesPlayed;
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);  // stopped, not finished
        const std::shared_ptr<data::UserData> saved = saves.LoadData(nullptr);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->_timesPlayed, before + 1);
        EXPECT_EQ(saved->_numGems, kGems);
        fs::remove(dir / "analytics.jsonl");
    }
}

TEST_F(SaveKill, KilledInTheMiddleOfASave) {
    // The kill follows the save's temporary file appearing, so it lands while the save is
    // being written or renamed; a few kills at different saves.
    for (const int nth : {1, 7, 40}) {
        SCOPED_TRACE(nth);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
        const pid_t pid = Start("saves.script");
        int seen = 0;
        bool killed = false;
        const auto until = Clock::now() + std::chrono::seconds(120);
        while (!killed && Clock::now() < until) {
            pollfd fd{watch, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) {
                continue;
            }
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n && !killed;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name) == "save.dat.tmp" && ++seen == nth) {
                    killed = WIFSIGNALED(Kill(pid));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        if (!killed) {
            Kill(pid);
        }
        ASSERT_TRUE(killed) << "saw " << seen << " saves";
        ExpectThePreviousSaveIsWhole();
    }
}

}  // namespace
