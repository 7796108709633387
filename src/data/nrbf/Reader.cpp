/*
 * Turns a serialized byte stream into a Graph in a single forward pass, with one private Parser
 * per call. After the header, top-level records are read until the end marker; classes and arrays
 * read their contents by recursion, and each nested object becomes its own node, referred to by
 * id. Library names and class layouts are remembered as they appear, since later records refer
 * back to them. References are only collected on the way and checked once the stream has ended.
 * The first failure stops the parse, and its message and byte offset are returned instead of the
 * graph.
 */
#include "data/nrbf/Reader.h"

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace data::nrbf {

namespace {

// Member layout of a class record, kept by object id so later ClassWithId records can use it.
struct ClassMeta {
    std::string name;
    std::string library;
    std::vector<std::string> memberNames;
    std::vector<TypeInfo> memberTypes;  // empty for the untyped forms
    // When false, the members are declared as Object and each value is read as a full record with
    // its own type byte.
    bool typed = false;
};

// Decodes each sequence to its code point, because the bit patterns alone do not rule out overlong
// forms, surrogates or values beyond Unicode. An empty range is valid.
[[nodiscard]] bool IsValidUtf8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1Fu;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0Fu;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07u;
            min = 0x10000;
        } else {
            return false;
        }
        // n - i still counts the lead byte, so a sequence needs extra + 1 bytes; this also keeps
        // the loop below inside the buffer.
        if (n - i <= extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        // C3 A9 decodes to 0xE9, which is at least 0x80 and passes; C0 80 decodes to 0, which fits
        // in one byte, so it is refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Record types accepted as an element of a string array: a string, a reference or some form of
// null. A library record is not among them, although ReadValueRecord would skip one elsewhere.
[[nodiscard]] bool IsStringElementRecord(std::uint8_t type) {
    switch (static_cast<RecordType>(type)) {
        case RecordType::BinaryObjectString:
        case RecordType::MemberReference:
        case RecordType::ObjectNull:
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple:
            return true;
        default:
            return false;
    }
}

// Holds the state of one parse. The reading methods return false once something has failed, and
// callers pass that straight up without reading on, so out parameters mean nothing after a false.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    // Can be used once, because it moves the graph or the error out of the parser. A partly built
    // graph is not handed out.
    ReadResult Run() {
        ReadResult result;
        if (ParseStream()) {
            result.graph = std::move(_graph);
        } else {
            result.error = std::move(_error);
        }
        return result;
    }

private:
    // Keeps only the first message, with the position at that moment, so a caller failing later
    // cannot hide the cause. Returning false lets a check end in a single return statement.
    bool Fail(std::string message) {
        if (_error.message.empty()) {
            _error.message = std::move(message);
            _error.offset = _pos;
        }
        return false;
    }

    // Cannot wrap around, because _pos moves forward only after a check that the bytes are there.
    [[nodiscard]] std::size_t Remaining() const { return _bytes.size() - _pos; }

    bool ReadByte(std::uint8_t& out) {
        if (Remaining() < 1) {
            return Fail("unexpected end of stream");
        }
        out = _bytes[_pos++];
        return true;
    }

    // Assembles the value byte by byte, so the result does not depend on the byte order of the
    // host: 2A 01 00 00 gives 0x12A, or 298. On a short stream nothing is consumed.
    bool ReadLittleEndian(int size, std::uint64_t& out) {
        if (Remaining() < static_cast<std::size_t>(size)) {
            return Fail("unexpected end of stream");
        }
        out = 0;
        for (int i = 0; i < size; ++i) {
            out |= std::uint64_t{_bytes[_pos + static_cast<std::size_t>(i)]} << (8 * i);
        }
        _pos += static_cast<std::size_t>(size);
        return true;
    }

    bool ReadInt32(std::int32_t& out) {
        std::uint64_t bits = 0;
        if (!ReadLittleEndian(4, bits)) {
            return false;
        }
        // Narrowing to 32 bits first makes FF FF FF FF come out as -1 rather than 4294967295.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    }

    // For lengths and counts that are later cast to size_t, where a negative number would turn
    // into a huge one. Zero is allowed.
    bool ReadCount(std::int32_t& out, const char* what) {
        if (!ReadInt32(out)) {
            return false;
        }
        if (out < 0) {
            return Fail(std::string("negative ") + what);
        }
        return true;
    }

    // LengthPrefixedString: a 7-bit encoded byte length (1 to 5 bytes) and UTF-8 bytes.
    bool ReadString(std::string& out) {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            // The fifth byte can add only three bits, since four bytes already gave 28 and the
            // length must fit a signed 32-bit number. Any higher bit, including the continuation
            // bit, is an error, which also ends the loop.
            if (i == 4) {
                if ((b & 0xF8) != 0) {
                    return Fail("string length out of range");
                }
                length |= std::uint32_t{b} << 28;
                break;
            }
            // Seven bits per byte, lowest group first: AC 02 gives 44 + (2 << 7) = 300.
            length |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) {
                break;
            }
        }
        if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            return Fail("string length out of range");
        }
        // Checked before the bytes are validated or copied, so a false length neither reads past
        // the buffer nor causes a large allocation.
        if (length > Remaining()) {
            return Fail("string longer than the bytes left");
        }
        const std::uint8_t* p = _bytes.data() + _pos;
        if (!IsValidUtf8(p, length)) {
            return Fail("string is not valid UTF-8");
        }
        out.assign(reinterpret_cast<const char*>(p), length);
        _pos += length;
        return true;
    }

    bool ReadPrimitiveType(PrimitiveType& out) {
        std::uint8_t b = 0;
        if (!ReadByte(b)) {
            return false;
        }
        out = static_cast<PrimitiveType>(b);
        // The cast accepts any byte, so this is where undefined numbers, None, Null and String are
        // turned away. Callers can rely on a type that ReadPrimitiveValue knows how to read.
        if (!IsValueType(out)) {
            return Fail("invalid primitive type " + std::to_string(b));
        }
        return true;
    }

    // Decimal and Char fill text, and the fixed-size types fill bits. The other field is cleared,
    // which keeps the comparison of two primitives meaningful.
    bool ReadPrimitiveValue(PrimitiveType type, Primitive& out) {
        out.type = type;
        out.text.clear();
        out.bits = 0;
        if (type == PrimitiveType::Decimal) {
            return ReadString(out.text);
        }
        if (type == PrimitiveType::Char) {
            // One UTF-16 unit written as UTF-8: one to three bytes.
            std::uint8_t lead = 0;
            if (Remaining() < 1) {
                return Fail("unexpected end of stream");
            }
            lead = _bytes[_pos];
            // The lead byte alone gives the length. A stray continuation byte such as 0x80 and a
            // four-byte lead such as 0xF0 both yield 0 and are refused, since a code point of four
            // bytes needs two UTF-16 units.
            const std::size_t size = lead < 0x80             ? 1
                                     : (lead & 0xE0) == 0xC0 ? 2
                                     : (lead & 0xF0) == 0xE0 ? 3
                                                             : 0;
            if (size == 0 || size > Remaining() || !IsValidUtf8(_bytes.data() + _pos, size)) {
                return Fail("invalid Char value");
            }
            out.text.assign(reinterpret_cast<const char*>(_bytes.data() + _pos), size);
            _pos += size;
            return true;
        }
        const int size = FixedSize(type);
        if (size == 0) {
            return Fail("invalid primitive type");
        }
        return ReadLittleEndian(size, out.bits);
    }

    // Looks up a library that must have been defined earlier in the stream; the name is copied
    // into the class or type that uses it, so the graph itself keeps no library ids.
    bool ReadLibraryId(std::int32_t& id, std::string& name) {
        if (!ReadInt32(id)) {
            return false;
        }
        auto it = _libraries.find(id);
        if (it == _libraries.end()) {
            return Fail("library id " + std::to_string(id) + " is not defined");
        }
        name = it->second;
        return true;
    }

    bool ReadLibrary() {
        std::int32_t id = 0;
        std::string name;
        if (!ReadInt32(id) || !ReadString(name)) {
            return false;
        }
        if (id <= 0) {
            return Fail("library id must be positive");
        }
        // emplace leaves an existing entry alone and reports it through second, so a repeated id
        // is caught instead of changing the meaning of earlier references.
        if (!_libraries.emplace(id, std::move(name)).second) {
            return Fail("library id " + std::to_string(id) + " defined twice");
        }
        return true;
    }

    // Reads what follows a binary type: a primitive type byte, a class name, or a class name and
    // library id. The remaining kinds carry nothing, so no byte is consumed for them.
    bool ReadAdditionalInfo(BinaryType type, TypeInfo& info) {
        info = TypeInfo{};
        info.binaryType = type;
        switch (type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                return ReadPrimitiveType(info.primitive);
            case BinaryType::SystemClass:
                return ReadString(info.className);
            case BinaryType::Class: {
                std::int32_t libraryId = 0;
                return ReadString(info.className) && ReadLibraryId(libraryId, info.library);
            }
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                return true;
        }
        return Fail("invalid binary type");
    }

    bool ReadBinaryTypes(std::size_t count, std::vector<TypeInfo>& types) {
        // Each type takes at least one byte, so this bounds both vectors by the size of the input
        // before they are allocated.
        if (count > Remaining()) {
            return Fail("more member types than bytes left");
        }
        // Two passes are needed because the stream lists all the kind bytes first and only then
        // the extra data, in the same order. Reading them pairwise would take a kind byte for
        // extra data.
        std::vector<BinaryType> kinds(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                return Fail("invalid binary type " + std::to_string(b));
            }
            kinds[i] = static_cast<BinaryType>(b);
        }
        types.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!ReadAdditionalInfo(kinds[i], types[i])) {
                return false;
            }
        }
        return true;
    }

    bool CountValues(std::size_t n) {
        // _valueCount never exceeds the limit, so the subtraction cannot wrap, whereas adding n
        // first could. The total covers nodes, members and elements, including nulls from a run
        // that takes only a few bytes.
        if (n > Reader::kMaxValues - _valueCount) {
            return Fail("too many values in one stream");
        }
        _valueCount += n;
        return true;
    }

    // Claims an object id for a node that is about to be read.
    bool ClaimId(std::int32_t id, Node*& slot) {
        // Only zero is refused; negative ids are accepted.
        if (id == 0) {
            return Fail("object id 0");
        }
        // The empty node reserves the id while the contents are being read, so a nested record
        // that uses the same id is found as a duplicate.
        auto [it, inserted] = _graph.nodes.emplace(id, Node{});
        if (!inserted) {
            return Fail("object id " + std::to_string(id) + " used twice");
        }
        // Inserting into a std::map does not move its elements, so the slot stays valid while
        // nested records add more nodes.
        slot = &it->second;
        return CountValues(1);
    }

    // One value in member or element position. nullRun is the number of nulls it stands for
    // (0 when the value is not null).
    bool ReadValueRecord(int depth, Value& out, std::int32_t& nullRun) {
        nullRun = 0;
        for (;;) {
            std::uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            const auto type = static_cast<RecordType>(b);
            switch (type) {
                case RecordType::BinaryLibrary:
                    if (!ReadLibrary()) {
                        return false;
                    }
                    // A library definition may stand in front of a value without being one, so the
                    // loop goes on to the next record.
                    continue;
                case RecordType::MemberReference: {
                    std::int32_t id = 0;
                    if (!ReadInt32(id)) {
                        return false;
                    }
                    // The target may come later in the stream, so it is not looked up yet. _pos -
                    // 4 is where the id starts, for the error message.
                    _references.emplace_back(id, _pos - 4);
                    out = NodeRef{id};
                    return true;
                }
                case RecordType::ObjectNull:
                    out = Null{};
                    nullRun = 1;
                    return true;
                case RecordType::ObjectNullMultiple256: {
                    std::uint8_t count = 0;
                    if (!ReadByte(count)) {
                        return false;
                    }
                    out = Null{};
                    nullRun = count;
                    // A run of zero is refused because the caller reads a nullRun of 0 as "not
                    // null" and would store an extra value.
                    return count > 0 || Fail("empty null run");
                }
                case RecordType::ObjectNullMultiple: {
                    std::int32_t count = 0;
                    if (!ReadInt32(count)) {
                        return false;
                    }
                    out = Null{};
                    nullRun = count;
                    return count > 0 || Fail("empty null run");
                }
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType pt = PrimitiveType::None;
                    Primitive value;
                    if (!ReadPrimitiveType(pt) || !ReadPrimitiveValue(pt, value)) {
                        return false;
                    }
                    out = std::move(value);
                    return true;
                }
                // Anything else must define an object in place. It is stored as its own node, and
                // the member or element gets only a reference to it, the same as for a
                // MemberReference.
                default: {
                    std::int32_t id = 0;
                    if (!ReadReferenceable(type, depth + 1, id)) {
                        return false;
                    }
                    out = NodeRef{id};
                    return true;
                }
            }
        }
    }

    bool ReadClassInfo(ClassMeta& meta, std::int32_t& id) {
        std::int32_t count = 0;
        if (!ReadInt32(id) || !ReadString(meta.name) || !ReadCount(count, "member count")) {
            return false;
        }
        // Every name has a length prefix of at least one byte, so a larger count cannot be honest
        // and is refused before the resize.
        if (static_cast<std::size_t>(count) > Remaining()) {
            return Fail("more members than bytes left");
        }
        meta.memberNames.resize(static_cast<std::size_t>(count));
        for (std::string& name : meta.memberNames) {
            if (!ReadString(name)) {
                return false;
            }
        }
        return true;
    }

    // The layout comes either from an earlier record or from this one; after that both paths share
    // the same code for claiming the id and reading the members.
    bool ReadClass(RecordType type, int depth, std::int32_t& id) {
        const ClassMeta* meta = nullptr;
        ClassMeta fresh;
        if (type == RecordType::ClassWithId) {
            std::int32_t metadataId = 0;
            if (!ReadInt32(id) || !ReadInt32(metadataId)) {
                return false;
            }
            // The key is the object id of the record that carried the layout in full. Objects read
            // through ClassWithId add no entry of their own.
            auto it = _classes.find(metadataId);
            if (it == _classes.end()) {
                return Fail("class metadata id " + std::to_string(metadataId) + " is not defined");
            }
            meta = &it->second;
        } else {
            if (!ReadClassInfo(fresh, id)) {
                return false;
            }
            fresh.typed = type == RecordType::ClassWithMembersAndTypes ||
                          type == RecordType::SystemClassWithMembersAndTypes;
            if (fresh.typed && !ReadBinaryTypes(fresh.memberNames.size(), fresh.memberTypes)) {
                return false;
            }
            // System classes have no library id in the stream, so their library stays empty. For
            // the others the id follows the member types and must be read after them.
            if (type == RecordType::ClassWithMembers ||
                type == RecordType::ClassWithMembersAndTypes) {
                std::int32_t libraryId = 0;
                if (!ReadLibraryId(libraryId, fresh.library)) {
                    return false;
                }
            }
            // emplace would keep an existing entry and hand back the earlier class's layout, so a
            // repeated id is refused first.
            if (_classes.contains(id)) {
                return Fail("object id " + std::to_string(id) + " used twice");
            }
            // The layout is stored before the members are read, because a nested object may
            // already refer to it. The pointer survives further insertions, as map elements stay
            // in place.
            meta = &_classes.emplace(id, std::move(fresh)).first->second;
        }
        Node* slot = nullptr;
        // Must come before the members: this object takes its id first, and any object nested in
        // it then has to use another.
        if (!ClaimId(id, slot)) {
            return false;
        }
        ClassNode node;
        node.name = meta->name;
        node.library = meta->library;
        const std::size_t count = meta->memberNames.size();
        if (!CountValues(count)) {
            return false;
        }
        node.members.resize(count);
        // The index advances inside the body, since one record can fill several members when it is
        // a run of nulls.
        for (std::size_t i = 0; i < count;) {
            Member& member = node.members[i];
            member.name = meta->memberNames[i];
            member.type = meta->typed ? meta->memberTypes[i] : TypeInfo{};
            // A member declared as primitive has its bare value in the stream, without a record
            // type byte. Sending it through ReadValueRecord would take its first byte for a record
            // type.
            if (member.type.binaryType == BinaryType::Primitive) {
                Primitive value;
                if (!ReadPrimitiveValue(member.type.primitive, value)) {
                    return false;
                }
                member.value = std::move(value);
                ++i;
                continue;
            }
            std::int32_t nullRun = 0;
            if (!ReadValueRecord(depth, member.value, nullRun)) {
                return false;
            }
            if (nullRun == 0) {
                ++i;
                continue;
            }
            // i is the first member the run covers: with 5 members and i = 2, a run of 3 fits and
            // a run of 4 fails. Without this the loop below would write past the end of members.
            if (static_cast<std::size_t>(nullRun) > count - i) {
                return Fail("null run longer than the members left");
            }
            for (std::int32_t k = 0; k < nullRun; ++k, ++i) {
                node.members[i].name = meta->memberNames[i];
                node.members[i].type = meta->typed ? meta->memberTypes[i] : TypeInfo{};
                node.members[i].value = Null{};
            }
        }
        *slot = std::move(node);
        return true;
    }

    // Fills the elements in stream order; total is the product of all the lengths, so a
    // rectangular array is read as one flat list.
    bool ReadElements(ArrayNode& array, std::size_t total, int depth, bool stringsOnly) {
        if (array.elementType.binaryType == BinaryType::Primitive) {
            const int size = FixedSize(array.elementType.primitive);
            // Char and Decimal vary in size but take at least one byte each.
            const std::size_t minBytes = size > 0 ? static_cast<std::size_t>(size) : 1;
            // Dividing avoids the overflow that total * minBytes could cause. With 10 bytes left,
            // at most 2 Int32 elements are accepted.
            if (total > Remaining() / minBytes) {
                return Fail("array longer than the bytes left");
            }
            if (!CountValues(total)) {
                return false;
            }
            array.elements.reserve(total);
            for (std::size_t i = 0; i < total; ++i) {
                Primitive value;
                if (!ReadPrimitiveValue(array.elementType.primitive, value)) {
                    return false;
                }
                array.elements.emplace_back(std::move(value));
            }
            return true;
        }
        if (!CountValues(total)) {
            return false;
        }
        // Every element record takes at least one byte, but a null run covers many elements.
        array.elements.reserve(std::min(total, Remaining()));
        // Every pass adds at least one element, because empty null runs are refused, so the loop
        // ends or fails.
        while (array.elements.size() < total) {
            // Looks at the record type without consuming it, so the offset of the error is that of
            // the offending record. With no bytes left, ReadValueRecord reports the end of the
            // stream.
            if (stringsOnly && Remaining() > 0 && !IsStringElementRecord(_bytes[_pos])) {
                return Fail("string array holds a non-string");
            }
            Value value;
            std::int32_t nullRun = 0;
            if (!ReadValueRecord(depth, value, nullRun)) {
                return false;
            }
            if (nullRun == 0) {
                array.elements.push_back(std::move(value));
                continue;
            }
            // A run may end exactly at the last element but not go beyond it, which keeps
            // elements.size() equal to total on success.
            if (static_cast<std::size_t>(nullRun) > total - array.elements.size()) {
                return Fail("null run longer than the array");
            }
            array.elements.insert(array.elements.end(), static_cast<std::size_t>(nullRun), Null{});
        }
        return true;
    }

    // The three short array forms differ only in their element type: primitive arrays name it in
    // one byte, string arrays imply it, and object arrays use the default TypeInfo, which is
    // Object.
    bool ReadArraySingle(RecordType type, int depth, std::int32_t& id) {
        std::int32_t length = 0;
        if (!ReadInt32(id) || !ReadCount(length, "array length")) {
            return false;
        }
        ArrayNode array;
        array.shape = BinaryArrayType::Single;
        array.lengths = {length};
        if (type == RecordType::ArraySinglePrimitive) {
            array.elementType.binaryType = BinaryType::Primitive;
            if (!ReadPrimitiveType(array.elementType.primitive)) {
                return false;
            }
        } else if (type == RecordType::ArraySingleString) {
            array.elementType = TypeInfo::OfString();
        } else {
            array.elementType = TypeInfo{};
        }
        Node* slot = nullptr;
        if (!ClaimId(id, slot) || !ReadElements(array, static_cast<std::size_t>(length), depth,
                                                type == RecordType::ArraySingleString)) {
            return false;
        }
        *slot = std::move(array);
        return true;
    }

    bool ReadBinaryArray(int depth, std::int32_t& id) {
        std::uint8_t shape = 0;
        std::int32_t rank = 0;
        if (!ReadInt32(id) || !ReadByte(shape) || !ReadCount(rank, "array rank")) {
            return false;
        }
        if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
            return Fail("invalid array shape " + std::to_string(shape));
        }
        ArrayNode array;
        array.shape = static_cast<BinaryArrayType>(shape);
        const bool rectangular = array.shape == BinaryArrayType::Rectangular ||
                                 array.shape == BinaryArrayType::RectangularOffset;
        constexpr std::int32_t kMaxRank = 32;  // the runtime's own limit
        // Checked before lengths is resized. Only the rectangular shapes may have more than one
        // dimension; a jagged array has one, and its elements are arrays themselves.
        if (rank < 1 || rank > kMaxRank || (!rectangular && rank != 1)) {
            return Fail("invalid array rank " + std::to_string(rank));
        }
        array.lengths.resize(static_cast<std::size_t>(rank));
        std::size_t total = 1;
        for (std::int32_t& length : array.lengths) {
            if (!ReadCount(length, "array length")) {
                return false;
            }
            // Keeps the running product within the limit, so the multiplication cannot overflow;
            // lengths 3 and 4 give a total of 12. A length of zero skips the division and makes
            // the total 0.
            if (length != 0 && total > Reader::kMaxValues / static_cast<std::size_t>(length)) {
                return Fail("array larger than a stream may hold");
            }
            total *= static_cast<std::size_t>(length);
        }
        // The bounds follow all the lengths, one per dimension, and are present only for the
        // offset shapes. They may be negative, so ReadInt32 is used instead of ReadCount.
        if (array.shape == BinaryArrayType::SingleOffset ||
            array.shape == BinaryArrayType::JaggedOffset ||
            array.shape == BinaryArrayType::RectangularOffset) {
            array.lowerBounds.resize(static_cast<std::size_t>(rank));
            for (std::int32_t& bound : array.lowerBounds) {
                if (!ReadInt32(bound)) {
                    return false;
                }
            }
        }
        std::uint8_t kind = 0;
        if (!ReadByte(kind)) {
            return false;
        }
        if (kind > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
            return Fail("invalid binary type " + std::to_string(kind));
        }
        if (!ReadAdditionalInfo(static_cast<BinaryType>(kind), array.elementType)) {
            return false;
        }
        Node* slot = nullptr;
        if (!ClaimId(id, slot) ||
            !ReadElements(array, total, depth,
                          array.elementType.binaryType == BinaryType::String)) {
            return false;
        }
        *slot = std::move(array);
        return true;
    }

    // A record that defines a node: a class, an array or a string.
    bool ReadReferenceable(RecordType type, int depth, std::int32_t& id) {
        // Each nested object adds stack frames, so the depth is limited to keep a deeply nested
        // stream from exhausting the stack. Top-level records start at 0, and a depth equal to
        // kMaxDepth is still accepted.
        if (depth > Reader::kMaxDepth) {
            return Fail("records nested too deeply");
        }
        switch (type) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ReadClass(type, depth, id);
            case RecordType::BinaryObjectString: {
                StringNode node;
                Node* slot = nullptr;
                // A string holds no other records, so its id can be claimed after the text has
                // been read.
                if (!ReadInt32(id) || !ReadString(node.text) || !ClaimId(id, slot)) {
                    return false;
                }
                *slot = std::move(node);
                return true;
            }
            case RecordType::BinaryArray:
                return ReadBinaryArray(depth, id);
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return ReadArraySingle(type, depth, id);
            default:
                // Steps back over the type byte the caller has just read, so the error points at
                // the record itself.
                --_pos;
                return Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
        }
    }

    bool ParseStream() {
        std::uint8_t b = 0;
        if (!ReadByte(b)) {
            return false;
        }
        if (static_cast<RecordType>(b) != RecordType::SerializedStreamHeader) {
            --_pos;
            return Fail("not a serialization stream (no header record)");
        }
        std::int32_t headerId = 0;
        std::int32_t major = 0;
        std::int32_t minor = 0;
        // The root id is only stored here, since no node exists yet. The header id is read to get
        // past it and is not used.
        if (!ReadInt32(_graph.rootId) || !ReadInt32(headerId) || !ReadInt32(major) ||
            !ReadInt32(minor)) {
            return false;
        }
        if (major != 1 || minor != 0) {
            return Fail("unsupported format version " + std::to_string(major) + "." +
                        std::to_string(minor));
        }
        // Only the end marker leaves this loop successfully; running out of bytes first is an
        // error. Nulls, references and loose primitives are refused at this level, because
        // ReadReferenceable accepts only records that define a node.
        for (;;) {
            if (!ReadByte(b)) {
                return false;
            }
            const auto type = static_cast<RecordType>(b);
            if (type == RecordType::MessageEnd) {
                break;
            }
            if (type == RecordType::BinaryLibrary) {
                if (!ReadLibrary()) {
                    return false;
                }
                continue;
            }
            std::int32_t id = 0;
            if (!ReadReferenceable(type, 0, id)) {
                return false;
            }
        }
        if (Remaining() != 0) {
            return Fail("bytes after the end of the stream");
        }
        // Done last so that forward references and cycles work. Moving _pos back makes Fail report
        // the place of the reference instead of the end of the stream.
        for (const auto& [id, offset] : _references) {
            if (!_graph.nodes.contains(id)) {
                _pos = offset;
                return Fail("reference to undefined object id " + std::to_string(id));
            }
        }
        if (!_graph.nodes.contains(_graph.rootId)) {
            return Fail("root object id " + std::to_string(_graph.rootId) + " is not defined");
        }
        return true;
    }

    // A view, not a copy: the caller's buffer must stay alive during the parse. Names and texts
    // are copied out of it, so the finished graph does not depend on it.
    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
    Graph _graph;
    ReadError _error;
    std::map<std::int32_t, std::string> _libraries;
    std::map<std::int32_t, ClassMeta> _classes;
    // Each referenced id with the byte offset where it was read.
    std::vector<std::pair<std::int32_t, std::size_t>> _references;
    std::size_t _valueCount = 0;
};

}  // namespace

std::string ReadError::Describe() const {
    return message + " (at byte " + std::to_string(offset) + ")";
}

// A fresh parser per call, so ids, layouts and the value count do not carry over from one stream
// to the next.
ReadResult Reader::Read(std::span<const std::uint8_t> bytes) {
    return Parser(bytes).Run();
}

}  // namespace data::nrbf
