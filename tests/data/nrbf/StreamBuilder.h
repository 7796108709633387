/*
 * Assembles a binary record stream in memory, one append at a time. Each method returns the
 * builder, so calls chain in the order the bytes appear. Nothing is checked: ids, counts and
 * nesting are the caller's concern, which is what lets tests make broken streams.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/nrbf/Format.h"

namespace datatest {

// Writes records by hand, for streams our own writer never makes.
class StreamBuilder {
public:
    using RT = data::nrbf::RecordType;

    StreamBuilder& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    StreamBuilder& Record(RT type) { return Byte(static_cast<std::uint8_t>(type)); }
    StreamBuilder& Int32(std::int32_t v) {
        // Low byte first on any host: 0x1234 gives 34 12 00 00. The shift is done unsigned, so -1
        // gives four FF bytes.
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    StreamBuilder& Single(float v) {
        std::uint32_t bits = 0;
        // Copies the bit pattern; a cast would convert the value instead.
        std::memcpy(&bits, &v, 4);
        return Int32(static_cast<std::int32_t>(bits));
    }
    StreamBuilder& String(const std::string& s) {
        std::size_t n = s.size();
        // The length goes out seven bits at a time, lowest first, with the top bit meaning that
        // more follows. A length of 300 becomes AC 02, and one below 128 takes a single byte.
        while (n >= 0x80) {
            Byte(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        Byte(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // `root` is the id of the object that the whole stream stands for.
    StreamBuilder& Header(std::int32_t root = 1) {
        return Record(RT::SerializedStreamHeader).Int32(root).Int32(-1).Int32(1).Int32(0);
    }
    StreamBuilder& Library(std::int32_t id, const std::string& name = "Lib") {
        return Record(RT::BinaryLibrary).Int32(id).String(name);
    }
    StreamBuilder& ObjectString(std::int32_t id, const std::string& s) {
        return Record(RT::BinaryObjectString).Int32(id).String(s);
    }
    StreamBuilder& Reference(std::int32_t id) { return Record(RT::MemberReference).Int32(id); }
    StreamBuilder& Null() { return Record(RT::ObjectNull); }
    StreamBuilder& TypedInt32(std::int32_t v) {
        return Record(RT::MemberPrimitiveTyped).Byte(8).Int32(v);
    }
    StreamBuilder& TypedSingle(float v) {
        return Record(RT::MemberPrimitiveTyped).Byte(11).Single(v);
    }
    StreamBuilder& TypedBoolean(bool v) {
        return Record(RT::MemberPrimitiveTyped).Byte(1).Byte(v ? 1 : 0);
    }
    // ClassWithMembers: names only, every value a record of its own.
    StreamBuilder& UntypedClass(std::int32_t id, const std::string& name,
                                const std::vector<std::string>& members, std::int32_t library) {
        Record(RT::ClassWithMembers)
            .Int32(id)
            .String(name)
            .Int32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) {
            String(m);
        }
        // The caller must append one value record for each member next.
        return Int32(library);
    }
    StreamBuilder& FloatArray(std::int32_t id, const std::vector<float>& values) {
        Record(RT::ArraySinglePrimitive).Int32(id).Int32(static_cast<std::int32_t>(values.size()));
        // The element type is given once, so the floats follow without tags, unlike TypedSingle.
        Byte(11);
        for (float v : values) {
            Single(v);
        }
        return *this;
    }
    // Still returns the builder, so a test can add bytes after the end.
    StreamBuilder& End() { return Record(RT::MessageEnd); }

    std::vector<std::uint8_t> bytes;
};

}  // namespace datatest
