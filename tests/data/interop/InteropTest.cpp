// Our save files against the .NET runtime's own BinaryFormatter (mono), both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>

#include "data/DataTestSupport.h"
#include "data/SaveFileFormat.h"
#include "data/SaveSystem.h"
#include "engine/core/Log.h"

namespace {

// Names are compared as hex so that tabs, non-ASCII letters and console encodings cannot disturb
// the text: "A" followed by a tab gives "4109".
std::string Hex(const std::string& s) {
    std::ostringstream out;
    // Unsigned on purpose: where char is signed, the byte C3 would widen to a negative int and
    // print as ffffffc3.
    for (unsigned char c : s) {
        // The width applies to one output only, so it is set again for each byte.
        out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
    }
    return out.str();
}

// Gives the bit pattern in eight hex digits, 1.0 as 3f800000 and -0.0 as 80000000. This tells
// zeros of different sign and different NaNs apart, and avoids any difference in how the two sides
// format decimals.
std::string Bits(float f) {
    std::ostringstream out;
    out << std::hex << std::setw(8) << std::setfill('0') << datatest::Bits(f);
    return out.str();
}

// The same text the .NET side prints for a record.
std::string Describe(const data::UserData& u) {
    std::ostringstream out;
    out << "UserData timesPlayed=" << u._timesPlayed << " numGems=" << u._numGems
        << " songs=" << u._songsData.size() << "\n";
    for (const auto& s : u._songsData) {
        // Needs a high score array in each song, and below a last played song, as neither pointer
        // is checked.
        const data::Highscores& h = *s->_highscores;
        out << "song name=" << Hex(s->_name) << " highscores=" << Bits(h[0]) << "," << Bits(h[1])
            << "," << Bits(h[2]) << " timesPlayed=" << Bits(s->_timesPlayed)
            << " avaiable=" << s->_avaiable << " unlockeableByGems=" << s->_unlockeableByGems
            << " stars=" << s->_stars << " price=" << s->_price << "\n";
    }
    out << "last score=" << Bits(u._lastSongPlayed->_score)
        << " name=" << Hex(u._lastSongPlayed->_name) << "\n";
    return out.str();
}

// Quotes a shell argument. The text must not contain a single quote itself, since that would end
// the quoting.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

#if defined(SPROUT_MONO) && defined(SPROUT_INTEROP_EXE)
// Runs the .NET program; its standard output, and its exit code in `code` (its error output
// is appended on failure, so a message from the runtime cannot spoil the compared text).
std::string RunDotNet(const std::string& args, int& code) {
    datatest::TempDir scratch;
    // The pipe carries standard output only, so error output goes to a file and is read back when
    // needed.
    const std::string errors = scratch.File("stderr");
    const std::string command =
        Quote(SPROUT_MONO) + " " + Quote(SPROUT_INTEROP_EXE) + " " + args + " 2>" + Quote(errors);
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        code = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // Appends by count, not as a C string, so a zero byte in the output would not cut it
        // short.
        output.append(buffer, n);
    }
    // pclose waits for the program to end, so the error file is complete when it is read below. It
    // returns a wait status rather than the bare exit code, so compare it only with zero.
    code = ::pclose(pipe);
    if (code != 0) {
        const auto err = datatest::ReadFile(errors);
        output.append(err.begin(), err.end());
    }
    return output;
}
#define SPROUT_REQUIRE_MONO()
#else
// Lets the tests compile without mono. They do not get this far, because the macro below skips
// them first.
std::string RunDotNet(const std::string&, int& code) {
    code = -1;
    return {};
}
// GTEST_SKIP returns from the function it stands in, so this has to be the first statement of the
// test body itself, not of a helper.
#define SPROUT_REQUIRE_MONO() \
    GTEST_SKIP() << "mono (mono-mcs, mono-runtime) is not installed: interop tests skipped"
#endif

std::shared_ptr<data::UserData> Record(std::vector<std::shared_ptr<data::SongData>> songs,
                                       std::int32_t timesPlayed, std::int32_t gems,
                                       std::string lastName, float lastScore) {
    return std::make_shared<data::UserData>(
        std::move(songs), timesPlayed, gems,
        data::LasSongPlayedData(std::move(lastName), lastScore));
}

}  // namespace

TEST(SaveInterop, DotNetFilesReadBackExactlyAndWeWriteTheSameBytes) {
    SPROUT_REQUIRE_MONO();
    datatest::TempDir dir;
    int code = 0;
    const std::string output = RunDotNet("write " + Quote(dir.Path()), code);
    ASSERT_EQ(code, 0) << output;
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // The directory also holds the .txt descriptions, which are read by name next to their
        // .dat file.
        if (entry.path().extension() != ".dat") {
            continue;
        }
        ++cases;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto bytes = datatest::ReadFile(entry.path().string());
        data::SaveFileFormat::Decoded decoded = data::SaveFileFormat::Decode(bytes);
        // This file is valid output of the formatter with a different class at the root, so it has
        // to be refused with a reason, and it has no record to compare.
        if (name == "another-class") {
            EXPECT_FALSE(decoded.userData);
            EXPECT_NE(decoded.error.find("not a UserData"), std::string::npos) << decoded.error;
            continue;
        }
        ASSERT_TRUE(decoded.userData) << decoded.error;
        auto txt = datatest::ReadFile(dir.File(name + ".txt"));
        EXPECT_EQ(Describe(*decoded.userData), std::string(txt.begin(), txt.end()));
        // Stricter than reading back an equal record: order, ids and record forms must match the
        // formatter's too.
        EXPECT_EQ(data::SaveFileFormat::Encode(*decoded.userData), bytes)
            << "our writer differs from BinaryFormatter";
    }
    // Guards against a loop that passes because it found nothing. The count includes
    // another-class, so six files hold real records.
    EXPECT_EQ(cases, 7);
}

TEST(SaveInterop, AnotherClassAtTheRootCountsAsNoSave) {
    SPROUT_REQUIRE_MONO();
    datatest::TempDir dir;
    int code = 0;
    // The comma operator runs the program first and then yields the code it set. The extra
    // parentheses stop the macro from taking the comma as an argument separator.
    ASSERT_EQ((RunDotNet("write " + Quote(dir.Path()), code), code), 0);
    std::filesystem::rename(dir.File("another-class.dat"), dir.File("save.dat"));
    platform::PosixFileSystem files;
    data::SaveSystem saves(dir.Path(), files);
    engine::LogCapture log;
    auto defaults = Record({}, -1, 0, "", -1);
    // Compares pointers: the caller's own defaults object must come back, not an equal copy.
    EXPECT_EQ(saves.LoadData(defaults), defaults);
    EXPECT_TRUE(log.ContainsWarning("No data exists, using default parameters in project"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("save.dat.corrupt")));
}

TEST(SaveInterop, DotNetReadsEveryFileWeWrite) {
    SPROUT_REQUIRE_MONO();
    using datatest::Song;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float sub = std::numeric_limits<float>::denorm_min();
    // The records are collected and read in a single run at the end, so the runtime starts only
    // once.
    std::vector<std::pair<std::string, std::shared_ptr<data::UserData>>> cases;
    cases.emplace_back("no-songs", Record({}, 1, 0, "", -1));
    std::vector<std::shared_ptr<data::SongData>> many;
    // The fields repeat with different periods (7, 2, 4 and 3), so values shifted to a
    // neighbouring field or song would show.
    for (int i = 0; i < 400; ++i) {
        many.push_back(Song("Song " + std::to_string(i), {float(i), i * 0.5f, i * 0.1f},
                            float(i % 7), i % 2 == 0, i % 4, i % 3 == 0, i * 10));
    }
    cases.emplace_back("many-songs", Record(many, 77, 123456, "", -1));
    // Covers names of two, three and four UTF-8 bytes per character; the last kind takes two
    // UTF-16 units in .NET.
    cases.emplace_back(
        "non-ascii",
        Record({Song("Ünïcödé", {1, 2, 3}), Song("曲 🌱", {}), Song("\t", {})}, 2, 5, "", -1));
    // The same text serves as two song names and as the last played name.
    cases.emplace_back("shared-string", Record({Song("Shared", {1, 2, 3}, 1, true, 2, false, 10),
                                                Song("Shared", {4, 5, 6})},
                                               3, 250, "Shared", 42));
    cases.emplace_back("empty-last-name", Record({Song("", {})}, 9, 9, "", 12.5f));
    // Ordinary comparison would fail on the NaNs and miss the sign of -0.0; Describe compares bits
    // instead.
    cases.emplace_back(
        "extreme-floats",
        Record({Song("a", {-0.0f, nan, inf}, -inf), Song("b", {sub, -sub, 1e-38f}, -nan),
                Song("c", {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           0.1f})},
               std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
               "a", nan));
    auto shared = Song("One", {7, 8, 9});
    auto copy = std::make_shared<data::SongData>(*shared);
    // The same song object is listed twice, with a separate copy of it in between.
    cases.emplace_back("shared-highscores", Record({shared, copy, shared}, 4, 4, "", -1));

    datatest::TempDir dir;
    std::string args = "read";
    std::string expected;
    // Arguments and expected text grow in the same order, because the whole output is compared as
    // one string.
    for (const auto& [name, record] : cases) {
        datatest::WriteFile(dir.File(name + ".dat"), data::SaveFileFormat::Encode(*record));
        args += " " + Quote(dir.File(name + ".dat"));
        expected += "== " + name + ".dat\n" + Describe(*record);
    }
    // And one through the save system itself.
    platform::PosixFileSystem files;
    data::SaveSystem saves(dir.File("game"), files);
    ASSERT_TRUE(saves.SaveData(*datatest::Sample()).Ok());
    args += " " + Quote(saves.DataPath());
    expected += "== save.dat\n" + Describe(*datatest::Sample());

    int code = 0;
    const std::string output = RunDotNet(args, code);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(output, expected);
}
