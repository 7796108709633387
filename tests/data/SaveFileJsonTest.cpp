/*
 * Tests the JSON form of a save, both in the library and through the command-line tool. Dump
 * encodes a record to save bytes, reads them back into a graph and turns that into JSON;
 * ToUserData goes the other way and names the offending member when it refuses. The tool tests are
 * built when SPROUT_SAVE_TOOL is defined as the tool's path, and judge the tool by exit code,
 * error output and the save it writes.
 */
#include "data/SaveFileJson.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "data/DataTestSupport.h"
#include "data/SaveFileFormat.h"
#include "data/nrbf/Reader.h"

using data::SaveFileJson;
using nlohmann::ordered_json;

namespace {

ordered_json Dump(const data::UserData& u) {
    auto read = data::nrbf::Reader::Read(data::SaveFileFormat::Encode(u));
    return SaveFileJson::FromGraph(*read.graph);
}

}  // namespace

TEST(SaveFileJson, DumpThenWriteGivesBackTheSameRecord) {
    auto u = datatest::Sample();
    auto& scores = *u->_songsData[0]->_highscores;
    scores = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min()};
    *u->_songsData[1]->_highscores = {std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::infinity(),
                                      std::bit_cast<float>(0xFFC00000u)};
    u->_songsData[1]->_timesPlayed = std::numeric_limits<float>::quiet_NaN();
    u->_lastSongPlayed->_name = "Ünïcödé";
    const ordered_json json = Dump(*u);
    EXPECT_EQ(json["$class"], "UserData");
    // The shortest text that gives the same float back; printed as a double, 0.1f would read
    // 0.10000000149011612.
    EXPECT_EQ(json["_songsData"][0]["_highscores"][0].dump(), "0.1");
    // A NaN with unusual bits carries them in its text, while quiet_NaN() below is written as
    // plain NaN; both must return bit for bit.
    EXPECT_EQ(json["_songsData"][1]["_highscores"][2], "NaN:0xffc00000");
    EXPECT_EQ(json["_songsData"][1]["_timesPlayed"], "NaN");
    // Through text, as the tool passes it.
    auto parsed = SaveFileJson::ToUserData(ordered_json::parse(json.dump()));
    ASSERT_TRUE(parsed.userData) << parsed.error;
    datatest::ExpectSameRecord(*u, *parsed.userData);
}

TEST(SaveFileJson, NamesTheWrongMember) {
    const ordered_json good = Dump(*datatest::Sample());
    struct Case {
        const char* path;
        ordered_json value;
        const char* reason;
    };
    // 4294967296 is 2^32, one more than 32 bits can hold, and 1e39 is a finite double above the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {"/_numGems", 1.5, "_numGems is not a 32-bit whole number"},
        {"/_numGems", 4294967296LL, "_numGems is not a 32-bit whole number"},
        {"/_songsData/1/_highscores", ordered_json::array({1, 2}), "_songsData[1]._highscores"},
        {"/_songsData/0/_avaiable", 1, "_songsData[0]._avaiable is not true or false"},
        {"/_songsData/0/_timesPlayed", 1e39, "out of range"},
        {"/_songsData/0/_timesPlayed", "many", "is not a float"},
        {"/$class", "Inventory", "$class is not \"UserData\""},
        {"/_extra", 1, "_extra is not a member of UserData"},
    };
    for (const Case& c : cases) {
        ordered_json j = good;
        // Assignment through the pointer replaces an existing value and adds /_extra, which is not
        // there yet.
        j[ordered_json::json_pointer(c.path)] = c.value;
        auto parsed = SaveFileJson::ToUserData(j);
        EXPECT_FALSE(parsed.userData) << c.path;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.path << ": " << parsed.error;
    }
    // A member can't be removed by assigning to it, so this case stands alone, and its whole error
    // text is compared.
    ordered_json missing = good;
    missing.erase("_lastSongPlayed");
    EXPECT_EQ(SaveFileJson::ToUserData(missing).error, "_lastSongPlayed is missing");
}

#ifdef SPROUT_SAVE_TOOL
namespace {

struct ToolRun {
    int code;
    std::string err;
};

// args goes to the shell as written, so callers must quote their paths. Standard output is
// dropped; standard error goes to a file that is read before dir is removed on return.
ToolRun Tool(const std::string& args) {
    datatest::TempDir dir;
    const std::string errPath = dir.File("stderr");
    const std::string command =
        std::string("'") + SPROUT_SAVE_TOOL + "' " + args + " >/dev/null 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    auto err = datatest::ReadFile(errPath);
    // std::system returns a wait status, not the exit code: exit 1 typically arrives as 256. A
    // tool ended by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end())};
}

}  // namespace

TEST(SproutSaveTool, WritesDumpsAndRejectsBadInputWithOneLine) {
    datatest::TempDir dir;
    datatest::WriteFile(dir.File("in.json"), [] {
        std::string text = Dump(*datatest::Sample()).dump();
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    ASSERT_EQ(Tool("write '" + dir.File("in.json") + "' '" + dir.File("save.dat") + "'").code, 0);
    auto written = data::SaveFileFormat::Decode(datatest::ReadFile(dir.File("save.dat")));
    ASSERT_TRUE(written.userData) << written.error;
    datatest::ExpectSameRecord(*datatest::Sample(), *written.userData);
    EXPECT_EQ(Tool("dump '" + dir.File("save.dat") + "'").code, 0);
    EXPECT_EQ(Tool("--help").code, 0);

    // The same four bytes serve as a bad save for dump and as bad JSON for write.
    datatest::WriteFile(dir.File("garbage"), {0, 1, 2, 3});
    for (const std::string& args :
         {"dump '" + dir.File("garbage") + "'", "dump '" + dir.File("missing") + "'",
          "write '" + dir.File("garbage") + "' '" + dir.File("out.dat") + "'"}) {
        ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with("sprout-save: ")) << r.err;
    }
    // A wrong command line is a usage error, exit 2, like every tool's.
    ToolRun usage = Tool("frobnicate");
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.err.starts_with("sprout-save: unknown argument frobnicate")) << usage.err;
}
#endif
