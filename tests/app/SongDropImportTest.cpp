/*
 * Writes real WAV files to a temporary folder, drops them on the import, and checks the line it
 * shows, the names it signals and the files it leaves in the library. The fixture builds the
 * import on a bare runtime and ticks frames until it is no longer busy; results are read after
 * that, while the lines shown on the way are kept. The last test goes through the option parser
 * and the desktop app instead, and judges by exit code and files.
 */
#include "app/SongDropImport.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopApp.h"
#include "boot/CatalogueLoader.h"
#include "data/DataTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

// Warnings that say this, among others' words.
// Clicks on a steady half-second beat from 0.25 s, or silence: a song the importer charts, or
// audio it refuses.
void WriteWav(const fs::path& path, double seconds, bool clicks) {
    // Zeros to begin with, so the silent file needs nothing more; 12 s makes 529200 samples.
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), 0.0f);
    if (clicks) {
        for (double t = 0.25; t < seconds; t += 0.5) {
            const auto start = static_cast<std::size_t>(t * kRate);
            // A click lasts 4410 samples (0.1 s), by when the decay has brought it down to about 4
            // % of its start. The second bound cuts off a click that would run past the end of the
            // buffer.
            for (std::size_t i = 0; i < kRate / 10 && start + i < samples.size(); ++i) {
                const double s = static_cast<double>(i) / kRate;
                samples[start + i] = static_cast<float>(0.6 * std::sin(2.0 * M_PI * 1200.0 * s) *
                                                        std::exp(-s / 0.03));
            }
        }
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion leaves just this function, not the test that called it, and needs it to
    // return void.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing completes the file, so it has to come before the path is dropped on the import.
    sf_close(file);
}

// File names without their folder, sorted by the set, so two snapshots compare equal whatever
// order the directory gives. A folder that cannot be opened gives an empty set, as the error code
// ends the loop before its first round.
std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

class SongDropImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        songs = fs::path(data.Path()) / boot::CatalogueLoader::kLibraryFolder;
        import = &app::BuildSongDropImport(runtime, songs.string());
        // Names pile up in the order they are signalled, over all the drops of a test.
        added =
            import->OnSongAdded.Connect([this](const std::string& name) { names.push_back(name); });
        runtime.Tick(1.0f / 60.0f);
    }

    // Frames of 1/60 s, each after a short real wait, until the import queue is empty;
    // the frames run while the import works. The lines shown meanwhile are kept.
    int FramesUntilDone() {
        // The bound of 60000 rounds, at 2 ms or more each, is at least two minutes of real time,
        // so an import that hangs fails the test instead of blocking it. An idle import gives 0
        // frames.
        int frames = 0;
        for (int i = 0; i < 60000 && import->Busy(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            runtime.Tick(1.0f / 60.0f);
            ++frames;
            // Busy is asked again after the tick: the closing "Added" or "Cannot add" line must
            // not get in among the progress lines. A line that stays the same over many frames is
            // kept once.
            if (import->Busy() && (lines.empty() || lines.back() != import->Line())) {
                lines.push_back(import->Line());
            }
        }
        EXPECT_FALSE(import->Busy()) << "the import never ended";
        return frames;
    }

    // Declared first and so destroyed last: the folder outlives the runtime that works in it.
    datatest::TempDir data;
    fs::path songs;
    engine::Runtime runtime;
    app::SongDropImport* import = nullptr;
    engine::ScopedConnection added;
    std::vector<std::string> names;
    std::vector<std::string> lines;
};

TEST_F(SongDropImportTest, ADroppedSongJoinsTheLibraryWhileTheFramesGoOnAndTheMenuCanListIt) {
    const fs::path audio = fs::path(data.Path()) / "Garden Clicks.wav";
    WriteWav(audio, 12.0, true);
    import->Drop(audio.string());
    // Drop sets the line at once, before a frame has run.
    EXPECT_EQ(import->Line(), "Adding Garden Clicks.wav...");
    EXPECT_TRUE(import->_banner->ActiveInHierarchy());
    EXPECT_GT(FramesUntilDone(), 1);
    // While it works the line says how much of the 12 s it has read, then that it charts.
    ASSERT_GT(lines.size(), 1u);
    for (const std::string& line : lines) {
        // "Adding Garden Clicks.wav..." is 27 characters; what follows is the progress, such as "
        // 0:05 of 0:12". The min keeps substr from throwing on a shorter line, which the next
        // check then reports.
        const std::string progress = line.substr(std::min(line.size(), 27ul));
        EXPECT_EQ(line.rfind("Adding Garden Clicks.wav...", 0), 0u) << line;
        EXPECT_TRUE(progress.empty() || progress == " charting" ||
                    (progress.starts_with(" 0:") && progress.ends_with(" of 0:12")))
            << line;
    }
    EXPECT_EQ(import->Line(), "Added Garden Clicks");
    EXPECT_EQ(import->_line->GetText(), "Added Garden Clicks");
    EXPECT_EQ(names, std::vector<std::string>{"Garden Clicks"});

    // An empty catalogue filled from the folder alone shows that the files written are enough to
    // bring the song back.
    platform::PosixFileSystem files;
    boot::SongCatalogue catalogue;
    boot::CatalogueLoader(files).AddLibrary(catalogue, songs.string());
    ASSERT_NE(catalogue.FindSong("Garden Clicks"), nullptr);
    EXPECT_NEAR(catalogue.FindSong("Garden Clicks")->_clip->Length(), 12.0f, 0.1f);

    // The line goes after a while; the library stays.
    for (int i = 0; i < static_cast<int>(app::SongDropImport::kLineSeconds * 60) + 2; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_FALSE(import->_banner->ActiveInHierarchy());
    EXPECT_TRUE(fs::exists(songs / "Garden Clicks.song.json"));
}

TEST_F(SongDropImportTest, AFileThatCannotBeUsedSaysWhyAndLeavesTheLibraryAsItWas) {
    const fs::path kept = fs::path(data.Path()) / "kept.wav";
    WriteWav(kept, 12.0, true);
    import->Drop(kept.string());
    FramesUntilDone();
    // One good import comes first so that the snapshot holds something; comparing two empty
    // folders would prove little.
    const std::set<std::string> before = FilesIn(songs);
    ASSERT_FALSE(before.empty());

    const fs::path text = fs::path(data.Path()) / "notes.mp3";
    std::ofstream(text) << "not audio at all\n";
    const fs::path silence = fs::path(data.Path()) / "quiet.wav";
    WriteWav(silence, 6.0, false);
    const fs::path folder = fs::path(data.Path()) / "album";
    fs::create_directory(folder);
    struct Case {
        fs::path file;
        const char* line;  // how the line starts
    };
    const std::vector<Case> cases = {
        {text, "Cannot add notes.mp3: "},
        {silence, "Cannot add quiet.wav: "},
        {fs::path(data.Path()) / "gone.ogg", "Cannot add gone.ogg: "},
        {folder, "Cannot add album: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        // A new capture per case, so the count of one warning below belongs to this file alone.
        engine::LogCapture log;
        import->Drop(c.file.string());
        FramesUntilDone();
        EXPECT_EQ(import->Line().rfind(c.line, 0), 0u) << import->Line();
        // A reason has to follow the expected start, even after "it is a folder".
        EXPECT_GT(import->Line().size(), std::string(c.line).size());
        EXPECT_EQ(log.WarningsSaying(c.line), 1);
        EXPECT_EQ(FilesIn(songs), before);
    }
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(SongDropImportTest, FilesDroppedTogetherAreAddedOneAfterAnother) {
    std::vector<std::string> expected;
    for (const char* stem : {"first", "second"}) {
        const fs::path audio = fs::path(data.Path()) / (std::string(stem) + ".wav");
        WriteWav(audio, 12.0, true);
        import->Drop(audio.string());
        expected.emplace_back(stem);
    }
    // Both files were dropped before a frame ran. The import stays busy until its queue is empty,
    // so one call waits for the two.
    FramesUntilDone();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(fs::exists(songs / "first.song.json"));
    EXPECT_TRUE(fs::exists(songs / "second.song.json"));
}

// The whole way, as a player does it: `sprout --menu` with a song and a text file dropped on
// it (tests/app/scripts/drop-import.script); the song's entry joins the list.
TEST(SongDropImportScript, TheMenuListsADroppedSongAndSaysWhyAFileIsRefused) {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run through ctest";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Taken before the working directory changes: the script path is relative to where the test
    // starts, which must be the folder that holds tests/.
    const fs::path home = fs::current_path();
    const std::string script = (home / "tests/app/scripts/drop-import.script").string();
    datatest::TempDir run;
    fs::current_path(run.Path());
    WriteWav("Garden Clicks.wav", 12.0, true);
    std::ofstream("notes.mp3") << "not audio\n";
    const std::string content = std::string(build) + "/content";
    const std::string dataDir = run.File("data");
    // The array holds bare pointers into content, dataDir and script, so those strings must stay
    // alive and unchanged while it is in use.
    std::vector<const char*> args = {"sprout",        "--headless",  "--menu",
                                     "--window-size", "270x480",     "--content-dir",
                                     content.c_str(), "--data-dir",  dataDir.c_str(),
                                     "--script",      script.c_str()};
    app::AppOptions options;
    ASSERT_FALSE(
        app::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options));
    testing::internal::CaptureStderr();
    const int code = app::RunDesktopApp(options);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Back to the old directory before the temporary one is removed at the end of the test.
    fs::current_path(home);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_TRUE(fs::exists(fs::path(dataDir) / "songs" / "Garden Clicks.song.json"));
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "songs" / "notes.song.json"));
}

}  // namespace
