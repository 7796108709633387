/*
 * Tests the conversion between game records and the .NET binary serialization stream in both
 * directions. Encode gives the bytes for a UserData; Decode gives back a record, or an error text
 * and no record. Valid input comes from a fixture file, from round trips and from a stream
 * assembled record by record with StreamBuilder. Unusual or wrong shapes come mostly from editing
 * the graph between ToGraph and Writer::Write, so the bytes stay readable and the shape alone
 * differs.
 */
#include "data/SaveFileFormat.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/DataTestSupport.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/StreamBuilder.h"
#include "data/nrbf/Writer.h"

using data::SaveFileFormat;
using datatest::Song;
using datatest::StreamBuilder;
using RT = StreamBuilder::RT;

TEST(SaveFileFormat, WritesWhatTheDotNetFormatterWritesForTheSameGraph) {
    // Written by BinaryFormatter (mono) from an assembly named "Sprout": both songs hold one
    // string object, the last-played name is the empty string.
    const auto dotnet = datatest::ReadFile("tests/data/fixtures/dotnet-shared-name.dat");
    // ReadFile returns nothing for a path it cannot open, and this one is relative, so the test
    // must run from the folder that holds tests/.
    ASSERT_FALSE(dotnet.empty());
    SaveFileFormat::Decoded decoded = SaveFileFormat::Decode(dotnet);
    ASSERT_TRUE(decoded.userData) << decoded.error;
    const data::UserData& u = *decoded.userData;
    EXPECT_EQ(u._timesPlayed, 3);
    EXPECT_EQ(u._numGems, 250);
    ASSERT_EQ(u._songsData.size(), 2u);
    EXPECT_EQ(u._songsData[1]->_name, "Shared");
    EXPECT_EQ(*u._songsData[1]->_highscores, (data::Highscores{4, 5, 6}));
    EXPECT_EQ(u._lastSongPlayed->_score, -1.0f);
    // Decoding and encoding again must reproduce the file byte for byte, so record order, object
    // ids and the shared string all have to match.
    EXPECT_EQ(SaveFileFormat::Encode(u), dotnet);
}

TEST(SaveFileFormat, RoundTripsEveryFieldIncludingExtremeFloats) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // This NaN has its sign bit set; ExpectSameRecord compares bits, so coming back as another NaN
    // would fail.
    const float nan = std::bit_cast<float>(0xFFC00000u);  // the runtime's float.NaN
    const float sub = std::numeric_limits<float>::denorm_min();
    std::vector<std::shared_ptr<data::SongData>> songs;
    songs.push_back(Song("Ünïcödé 曲 🌱", {-0.0f, nan, inf}, -inf, true, 3, true, 2147483647));
    songs.push_back(Song("", {sub, -sub, std::numeric_limits<float>::max()}, 0, false, -1, false,
                         std::numeric_limits<std::int32_t>::min()));
    for (int i = 0; i < 200; ++i) {
        songs.push_back(Song("Song " + std::to_string(i), {float(i), 0.1f * i, 1e-7f}, 1.5f));
    }
    data::UserData original(songs, -1, 99999, data::LasSongPlayedData("Song 3", 12.5f));
    SaveFileFormat::Decoded back = SaveFileFormat::Decode(SaveFileFormat::Encode(original));
    ASSERT_TRUE(back.userData) << back.error;
    datatest::ExpectSameRecord(original, *back.userData);
}

TEST(SaveFileFormat, KeepsSharingAndWritesASharedObjectOnce) {
    auto scores = std::make_shared<data::Highscores>(data::Highscores{1, 2, 3});
    // a and b have equal contents but are separate objects that share one scores array.
    auto a = std::make_shared<data::SongData>("Same", scores, 0, true, 0, false, 0);
    auto b = std::make_shared<data::SongData>("Same", scores, 0, true, 0, false, 0);
    data::UserData u({a, b, a}, 1, 0, data::LasSongPlayedData("", -1));
    const auto bytes = SaveFileFormat::Encode(u);
    auto back = SaveFileFormat::Decode(bytes);
    ASSERT_TRUE(back.userData) << back.error;
    const auto& s = back.userData->_songsData;
    // Identity is compared, not content: the repeated song comes back as one object, while the
    // equal-looking b stays separate.
    EXPECT_EQ(s[0], s[2]);
    EXPECT_NE(s[0], s[1]);
    EXPECT_EQ(s[0]->_highscores, s[1]->_highscores);
    auto read = data::nrbf::Reader::Read(bytes);
    ASSERT_TRUE(read.Ok());
    int strings = 0;
    int arrays = 0;
    // A reference to an object adds no node, so counting nodes shows how many objects of each kind
    // were written. The two song names are separate std::strings yet give one node, so equal text
    // is merged.
    for (const auto& [id, node] : read.graph->nodes) {
        strings += std::holds_alternative<data::nrbf::StringNode>(node) ? 1 : 0;
        arrays += std::holds_alternative<data::nrbf::ArrayNode>(node) ? 1 : 0;
    }
    EXPECT_EQ(strings, 2);  // "Same" and ""
    EXPECT_EQ(arrays, 2);   // the song list and one highscore array
}

TEST(SaveFileFormat, AcceptsEveryRecordFormAConformingWriterMayUse) {
    StreamBuilder s;
    s.Header(1).Library(3,
                        "Assembly-CSharp, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    // The root untyped: every member value a record of its own; the song list named before
    // it appears.
    s.UntypedClass(1, "UserData", {"_lastSongPlayed", "_numGems", "_timesPlayed", "_songsData"}, 3);
    // _score is declared as a plain object instead of a float, so its value arrives as a
    // TypedSingle record. The root lists _lastSongPlayed first, while ToGraph puts it last, so
    // members must be matched by name.
    s.Record(RT::ClassWithMembersAndTypes).Int32(2).String("LasSongPlayedData").Int32(2);
    s.String("_score").String("_name").Byte(2).Byte(1).Int32(3);
    s.TypedSingle(7.5f).Null();
    // Values for _numGems, _timesPlayed and _songsData in the order the root declared them; id 10
    // is defined just below.
    s.TypedInt32(42).TypedInt32(9).Reference(10);
    s.Record(RT::BinaryArray)
        .Int32(10)
        .Byte(0)
        .Int32(1)
        .Int32(3)
        .Byte(4)
        .String("SongData")
        .Int32(3);
    // An inline song with its highscores as a generic array, a song that appears later, and
    // the first song again.
    s.Library(4, "Other");
    s.Record(RT::ClassWithMembersAndTypes).Int32(20).String("SongData").Int32(7);
    for (const char* m : {"_name", "_highscores", "_timesPlayed", "_avaiable", "_unlockeableByGems",
                          "_stars", "_price"}) {
        s.String(m);
    }
    // One kind per member, then the extra type data: the string needs none, so seven kinds are
    // followed by six primitive type codes and the library id 4.
    s.Byte(1).Byte(7).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
    s.Byte(11).Byte(11).Byte(1).Byte(1).Byte(8).Byte(8).Int32(4);
    s.ObjectString(21, "First");
    // This array form carries an explicit lower bound, the 0 after the length 3.
    s.Record(RT::BinaryArray).Int32(22).Byte(3).Int32(1).Int32(3).Int32(0).Byte(0).Byte(11);
    s.Single(1).Single(2).Single(3);
    s.Single(2).Byte(1).Byte(0).Int32(1).Int32(5);
    s.Reference(30).Reference(20);
    // ClassWithId carries no member list; it takes names and types from object 20, so it can't
    // stand before that object. The song's name refers back to string 21 and its scores ahead to
    // array 31.
    s.Record(RT::ClassWithId).Int32(30).Int32(20);
    s.Reference(21).Reference(31).Single(0).Byte(0).Byte(1).Int32(0).Int32(100);
    s.FloatArray(31, {0, 8, 0});
    s.End();

    SaveFileFormat::Decoded d = SaveFileFormat::Decode(s.bytes);
    ASSERT_TRUE(d.userData) << d.error;
    const data::UserData& u = *d.userData;
    EXPECT_EQ(u._timesPlayed, 9);
    EXPECT_EQ(u._numGems, 42);
    ASSERT_EQ(u._songsData.size(), 3u);
    EXPECT_EQ(u._songsData[0], u._songsData[2]);
    EXPECT_EQ(u._songsData[1]->_name, "First");
    EXPECT_EQ((*u._songsData[1]->_highscores)[1], 8.0f);
    EXPECT_EQ(u._songsData[1]->_price, 100);
    EXPECT_TRUE(u._songsData[1]->_unlockeableByGems);
    EXPECT_EQ(u._lastSongPlayed->_score, 7.5f);
    EXPECT_EQ(u._lastSongPlayed->_name, "");  // null reads as empty
}

TEST(SaveFileFormat, NullsTheGameCannotHoldAreReadSafely) {
    data::nrbf::Graph g = SaveFileFormat::ToGraph(*datatest::Sample());
    for (auto& [id, node] : g.nodes) {
        if (auto* c = std::get_if<data::nrbf::ClassNode>(&node); c && c->name == "SongData") {
            for (auto& m : c->members) {
                if (m.name == "_highscores" || m.name == "_name") {
                    m.value = data::nrbf::Null{};
                }
            }
        }
        if (auto* a = std::get_if<data::nrbf::ArrayNode>(&node);
            a && a->elementType.binaryType == data::nrbf::BinaryType::Class) {
            // lengths must follow the added element: two songs become three entries. Decode then
            // gives two again, so a null song is dropped rather than kept as an empty one.
            a->elements.insert(a->elements.begin(), data::nrbf::Null{});
            a->lengths = {static_cast<std::int32_t>(a->elements.size())};
        }
    }
    auto d = SaveFileFormat::Decode(data::nrbf::Writer::Write(g).bytes);
    ASSERT_TRUE(d.userData) << d.error;
    ASSERT_EQ(d.userData->_songsData.size(), 2u);
    EXPECT_EQ(d.userData->_songsData[0]->_name, "");
    EXPECT_EQ(*d.userData->_songsData[0]->_highscores, (data::Highscores{0, 0, 0}));
}

TEST(SaveFileFormat, RejectsStreamsOfAnotherShape) {
    // Each case starts from a fresh graph, so one case's change can't reach another.
    auto encoded = [](auto change) {
        data::nrbf::Graph g = SaveFileFormat::ToGraph(*datatest::Sample());
        change(g);
        return data::nrbf::Writer::Write(g).bytes;
    };
    auto root = [](data::nrbf::Graph& g) -> data::nrbf::ClassNode& {
        return std::get<data::nrbf::ClassNode>(g.nodes.at(g.rootId));
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"root of another class", encoded([&](auto& g) { root(g).name = "Inventory"; }),
         "not a UserData"},
        {"missing member", encoded([&](auto& g) { root(g).members.pop_back(); }),
         "no member _lastSongPlayed"},
        {"extra member", encoded([&](auto& g) {
             root(g).members.push_back(
                 {"_extra", data::nrbf::TypeInfo::OfPrimitive(data::nrbf::PrimitiveType::Int32),
                  data::nrbf::Primitive::Int32(1)});
         }),
         "unknown member _extra"},
        {"wrong member type", encoded([&](auto& g) {
             // Type and value change together, so the stream itself can be read and the rejection
             // comes from the member check.
             auto& m = root(g).members[0];
             m.type = data::nrbf::TypeInfo::OfPrimitive(data::nrbf::PrimitiveType::Int64);
             m.value = data::nrbf::Primitive{data::nrbf::PrimitiveType::Int64, 5, {}};
         }),
         "wrong type"},
        {"two highscores", encoded([&](auto& g) {
             for (auto& [id, node] : g.nodes) {
                 if (auto* a = std::get_if<data::nrbf::ArrayNode>(&node);
                     a && a->elementType.binaryType == data::nrbf::BinaryType::Primitive) {
                     // Elements and length shrink together from 3 to 2, so the array is consistent
                     // but too short for highscores.
                     a->elements.pop_back();
                     a->lengths = {2};
                 }
             }
         }),
         "2 entries"},
        {"a string root", StreamBuilder().Header().ObjectString(1, "UserData").End().bytes,
         "not an object"},
    };
    for (const Case& c : cases) {
        SaveFileFormat::Decoded d = SaveFileFormat::Decode(c.bytes);
        EXPECT_FALSE(d.userData) << c.name;
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
    }
}
