#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "data/nrbf/Format.h"

namespace data::nrbf {

// One primitive value as it travels: its type and its raw little-endian bits (fixed-size types)
// or its text (Char as UTF-8, Decimal as digits).
struct Primitive {
    PrimitiveType type = PrimitiveType::None;
    std::uint64_t bits = 0;
    std::string text;

    [[nodiscard]] static Primitive Boolean(bool value);
    [[nodiscard]] static Primitive Int32(std::int32_t value);
    [[nodiscard]] static Primitive Single(float value);

    [[nodiscard]] std::int32_t AsInt32() const { return static_cast<std::int32_t>(bits); }
    [[nodiscard]] float AsSingle() const;
    [[nodiscard]] bool AsBoolean() const { return bits != 0; }
    [[nodiscard]] double AsDouble() const;

    bool operator==(const Primitive&) const = default;
};

struct Null {
    bool operator==(const Null&) const = default;
};

// Points at a node of the graph by its object id.
struct NodeRef {
    std::int32_t id = 0;
    bool operator==(const NodeRef&) const = default;
};

using Value = std::variant<Null, Primitive, NodeRef>;

// The declared type of a member or of an array's elements.
struct TypeInfo {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    std::string library;                            // Class

    [[nodiscard]] static TypeInfo OfPrimitive(PrimitiveType type);
    [[nodiscard]] static TypeInfo OfPrimitiveArray(PrimitiveType type);
    [[nodiscard]] static TypeInfo OfString();
    [[nodiscard]] static TypeInfo OfClass(std::string name, std::string library);
    bool operator==(const TypeInfo&) const = default;
};

struct Member {
    std::string name;
    TypeInfo type;  // as declared; an untyped class record declares every member as Object
    Value value;
};

// An object of a class; an empty library means a system class (mscorlib).
struct ClassNode {
    std::string name;
    std::string library;
    std::vector<Member> members;

    [[nodiscard]] const Member* Find(std::string_view memberName) const;
};

struct ArrayNode {
    BinaryArrayType shape = BinaryArrayType::Single;
    std::vector<std::int32_t> lengths{0};
    std::vector<std::int32_t> lowerBounds;  // only for the offset shapes
    TypeInfo elementType;
    std::vector<Value> elements;  // row-major for rectangular arrays

    [[nodiscard]] bool IsSingleDimensionZeroBased() const;
};

struct StringNode {
    std::string text;  // UTF-8
};

using Node = std::variant<ClassNode, ArrayNode, StringNode>;

// An object graph as one stream carries it: nodes by object id, and the root's id.
// Values refer to nodes by id, so sharing and cycles are kept as they are.
class Graph {
public:
    std::int32_t rootId = 0;
    std::map<std::int32_t, Node> nodes;

    [[nodiscard]] const Node* Find(std::int32_t id) const;
    [[nodiscard]] const Node* Resolve(const Value& value) const;
    // Adds a node under the next free positive id and returns a reference to it.
    NodeRef Add(Node node);
};

}  // namespace data::nrbf
