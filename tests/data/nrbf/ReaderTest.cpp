/*
 * Feeds hand-built and real byte streams to the record reader and checks the graph or the error
 * that comes back. Valid input is also written out and read again, to show that reader and writer
 * agree. Malformed input must fail for the stated reason and not by accident, so each case is
 * matched against part of the message. The last test damages a real file at every length and every
 * bit.
 */
#include "data/nrbf/Reader.h"

#include <gtest/gtest.h>

#include "data/DataTestSupport.h"
#include "data/nrbf/StreamBuilder.h"
#include "data/nrbf/Writer.h"

using namespace data::nrbf;
using datatest::StreamBuilder;
using RT = StreamBuilder::RT;

namespace {

// The id must exist, as the result of Find is not checked. A node of another kind makes std::get
// throw std::bad_variant_access.
const ClassNode& ClassAt(const Graph& g, std::int32_t id) {
    return std::get<ClassNode>(*g.Find(id));
}

const ArrayNode& ArrayAt(const Graph& g, std::int32_t id) {
    return std::get<ArrayNode>(*g.Find(id));
}

}  // namespace

TEST(NrbfReader, ReadsArraysOfEveryShapeWithNullRunsAndCycles) {
    StreamBuilder s;
    s.Header(1).Library(7, "Anything at all");
    // A class that refers to itself and holds arrays of every record form.
    s.Record(RT::ClassWithMembersAndTypes).Int32(1).String("Node").Int32(5);
    s.String("self").String("objects").String("strings").String("grid").String("count");
    s.Byte(4).Byte(5).Byte(6).Byte(2).Byte(0);  // Class, ObjectArray, StringArray, Object, Int16
    // Extra type details follow in member order, only for the types that need them: class name and
    // library id for "self", then the primitive code for "count". The other three add nothing.
    s.String("Node").Int32(7).Byte(7);
    s.Int32(7);  // library of the class
    // References 2, 3 and 4 point forward to records that come later, and 1 points back to the
    // class itself. "count" has no tag of its own: two bytes, low one first, giving 0x1234.
    s.Reference(1).Reference(2).Reference(3).Reference(4).Byte(0x34).Byte(0x12);
    s.Record(RT::ArraySingleObject).Int32(2).Int32(300);
    // Fills the 300 elements in four records: 1 number, 3 nulls, 295 nulls and 1 null. The short
    // run form has a one-byte count, the long one four bytes.
    s.TypedInt32(5)
        .Record(RT::ObjectNullMultiple256)
        .Byte(3)
        .Record(RT::ObjectNullMultiple)
        .Int32(295)
        .Null();
    // The first element defines string 5 in place, the second refers back to it and the third is
    // null.
    s.Record(RT::ArraySingleString).Int32(3).Int32(3).ObjectString(5, "ä").Reference(5).Null();
    // Two dimensions of lengths 2 and 3 with Int32 elements, so 2 * 3 = 6 bare values follow. They
    // end up in one flat list, the last being 50.
    s.Record(RT::BinaryArray).Int32(4).Byte(2).Int32(2).Int32(2).Int32(3).Byte(0).Byte(8);
    for (int i = 0; i < 6; ++i) {
        s.Int32(i * 10);
    }
    s.End();

    ReadResult r = Reader::Read(s.bytes);
    ASSERT_TRUE(r.Ok()) << r.error.Describe();
    const Graph& g = *r.graph;
    const ClassNode& node = ClassAt(g, 1);
    EXPECT_EQ(node.library, "Anything at all");
    EXPECT_EQ(std::get<NodeRef>(node.Find("self")->value).id, 1);
    EXPECT_EQ(std::get<Primitive>(node.Find("count")->value).bits, 0x1234u);
    const ArrayNode& objects = ArrayAt(g, 2);
    ASSERT_EQ(objects.elements.size(), 300u);
    EXPECT_EQ(std::get<Primitive>(objects.elements[0]).AsInt32(), 5);
    EXPECT_TRUE(std::holds_alternative<Null>(objects.elements[299]));
    const ArrayNode& strings = ArrayAt(g, 3);
    EXPECT_EQ(std::get<NodeRef>(strings.elements[1]).id, 5);
    EXPECT_EQ(std::get<StringNode>(*g.Find(5)).text, "ä");
    const ArrayNode& grid = ArrayAt(g, 4);
    EXPECT_EQ(grid.lengths, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(std::get<Primitive>(grid.elements[5]).AsInt32(), 50);

    // What we read, we write back in the runtime's own record forms, and read again the same.
    WriteResult w = Writer::Write(g);
    ASSERT_TRUE(w.Ok()) << w.error;
    ReadResult again = Reader::Read(w.bytes);
    ASSERT_TRUE(again.Ok()) << again.error.Describe();
    // Found through the root and the member name rather than by id 2, so the check does not depend
    // on the writer keeping ids.
    const Value& moved = ClassAt(*again.graph, again.graph->rootId).Find("objects")->value;
    EXPECT_EQ(std::get<ArrayNode>(*again.graph->Resolve(moved)).elements, objects.elements);
    // Writing must settle after one pass: the graph read from our own output gives the same bytes
    // again.
    EXPECT_EQ(Writer::Write(*again.graph).bytes, w.bytes);
}

TEST(NrbfReader, RejectsMalformedStreamsWithAReason) {
    // A sound start with root 1 and library 2, so that what a case appends is what breaks it. Each
    // call returns a new builder, and `.bytes` is copied out before that temporary dies.
    auto base = [] {
        StreamBuilder s;
        s.Header(1).Library(2);
        return s;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "unexpected end"});
    cases.push_back({"no header", StreamBuilder().Library(2).End().bytes, "no header"});
    {
        StreamBuilder s;
        // Written by hand because Header() has its version numbers fixed; the 2 here replaces its
        // 1.
        s.Record(RT::SerializedStreamHeader).Int32(1).Int32(-1).Int32(2).Int32(0).End();
        cases.push_back({"version", s.bytes, "version"});
    }
    // The header names object 1 as the root, but only object 2 is defined.
    cases.push_back({"root missing", base().ObjectString(2, "x").End().bytes, "root object"});
    cases.push_back({"dangling reference",
                     base().UntypedClass(1, "C", {"a"}, 2).Reference(9).End().bytes,
                     "undefined object id 9"});
    cases.push_back({"duplicate id", base().ObjectString(1, "a").ObjectString(1, "b").End().bytes,
                     "used twice"});
    cases.push_back({"undefined library",
                     StreamBuilder().Header().UntypedClass(1, "C", {}, 5).End().bytes,
                     "library id 5"});
    cases.push_back({"library twice", base().Library(2).End().bytes, "defined twice"});
    // Object 1 borrows its member layout from object 4, which was never defined.
    cases.push_back({"undefined metadata",
                     base().Record(RT::ClassWithId).Int32(1).Int32(4).End().bytes,
                     "metadata id 4"});
    cases.push_back({"negative length",
                     base().Record(RT::ArraySinglePrimitive).Int32(1).Int32(-1).Byte(8).End().bytes,
                     "negative"});
    // A length of 2^30 has to be held against the bytes that remain, not taken at its word.
    cases.push_back(
        {"length past the end",
         base().Record(RT::ArraySinglePrimitive).Int32(1).Int32(1 << 30).Byte(8).End().bytes,
         "bytes left"});
    cases.push_back(
        {"member count past the end",
         base().Record(RT::ClassWithMembers).Int32(1).String("C").Int32(1 << 30).End().bytes,
         "bytes left"});
    {
        StreamBuilder s = base();
        // Each byte adds seven bits to the length. Four times FF and then 7F make 35 one bits, or
        // 2^35 - 1, far more than a signed 32-bit length can hold.
        s.Record(RT::BinaryObjectString)
            .Int32(1)
            .Byte(0xFF)
            .Byte(0xFF)
            .Byte(0xFF)
            .Byte(0xFF)
            .Byte(0x7F);
        cases.push_back({"string length over 2^31", s.bytes, "out of range"});
    }
    // C3 opens a two-byte sequence, but "(" is not a continuation byte.
    cases.push_back({"bad UTF-8", base().ObjectString(1, "\xC3(").End().bytes, "UTF-8"});
    cases.push_back({"bad primitive type",
                     base()
                         .UntypedClass(1, "C", {"a"}, 2)
                         .Record(RT::MemberPrimitiveTyped)
                         .Byte(18)
                         .End()
                         .bytes,
                     "primitive type"});
    // The class has one member, and the run claims two.
    cases.push_back({"null run past the members",
                     base()
                         .UntypedClass(1, "C", {"a"}, 2)
                         .Record(RT::ObjectNullMultiple256)
                         .Byte(2)
                         .End()
                         .bytes,
                     "null run"});
    cases.push_back({"null run past the array",
                     base()
                         .Record(RT::ArraySingleObject)
                         .Int32(1)
                         .Int32(2)
                         .Record(RT::ObjectNullMultiple)
                         .Int32(3)
                         .End()
                         .bytes,
                     "null run"});
    // Length and run agree here, so the run check has nothing to object to. A few bytes can stand
    // for two thousand million nulls, so bytes left are no bound either and a limit on the number
    // of values is needed.
    cases.push_back({"huge null run",
                     base()
                         .Record(RT::ArraySingleObject)
                         .Int32(1)
                         .Int32(0x7FFFFFFF)
                         .Record(RT::ObjectNullMultiple)
                         .Int32(0x7FFFFFFF)
                         .End()
                         .bytes,
                     "too many values"});
    cases.push_back(
        {"string array with a number",
         base().Record(RT::ArraySingleString).Int32(1).Int32(1).TypedInt32(3).End().bytes,
         "non-string"});
    cases.push_back(
        {"trailing bytes", base().ObjectString(1, "a").End().Byte(0).bytes, "after the end"});
    cases.push_back(
        {"reference at top level", base().Reference(1).End().bytes, "unexpected record type 9"});
    cases.push_back(
        {"rank 0", base().Record(RT::BinaryArray).Int32(1).Byte(0).Int32(0).End().bytes, "rank"});
    {
        StreamBuilder s = base();
        // Each array has one element, and the next array record fills it, giving 100 levels. The
        // stream stops inside the innermost, so the depth limit has to act before the end is
        // reached.
        for (int i = 0; i < 100; ++i) {
            s.Record(RT::ArraySingleObject).Int32(i + 1).Int32(1);
        }
        cases.push_back({"nesting", s.bytes, "nested too deeply"});
    }
    for (const Case& c : cases) {
        ReadResult r = Reader::Read(c.bytes);
        EXPECT_FALSE(r.Ok()) << c.name;
        EXPECT_NE(r.error.message.find(c.reason), std::string::npos)
            << c.name << ": " << r.error.Describe();
    }
}

TEST(NrbfReader, EveryTruncationAndBitFlipOfARealFileIsHandled) {
    // The path is relative, so the tests have to run from the directory that contains tests/.
    const auto file = datatest::ReadFile("tests/data/fixtures/dotnet-shared-name.dat");
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(Reader::Read(file).Ok());
    // Stops one short of the full size: losing even the last byte must be an error.
    for (std::size_t n = 0; n < file.size(); ++n) {
        std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(n));
        EXPECT_FALSE(Reader::Read(prefix).Ok()) << "prefix of " << n << " bytes";
    }
    // A flip may still give a valid graph (a changed number); it must never misbehave.
    int rejected = 0;
    for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
        std::vector<std::uint8_t> flipped = file;
        // Bit 13, for example, is in byte 1 with the mask 1 << 5 = 0x20.
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        rejected += Reader::Read(flipped).Ok() ? 0 : 1;
    }
    // Only asks that some flips are refused, as how many depends on the bytes of the file.
    EXPECT_GT(rejected, 0);
}
