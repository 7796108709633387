/*
 * Builds and queries the in-memory object graph: factories pack values and declared types into
 * their wire form, and lookups follow ids to nodes. Lookups return pointers into the graph's own
 * storage, with nullptr for a miss.
 */
#include "data/nrbf/Graph.h"

#include <bit>
#include <limits>

namespace data::nrbf {

Primitive Primitive::Boolean(bool value) {
    return Primitive{PrimitiveType::Boolean, value ? 1u : 0u, {}};
}

Primitive Primitive::Int32(std::int32_t value) {
    // Going through uint32 keeps the upper half zero: -1 is stored as 0xFFFFFFFF, not
    // sign-extended, so comparing bits works.
    return Primitive{PrimitiveType::Int32, static_cast<std::uint32_t>(value), {}};
}

Primitive Primitive::Single(float value) {
    return Primitive{PrimitiveType::Single, std::bit_cast<std::uint32_t>(value), {}};
}

float Primitive::AsSingle() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

double Primitive::AsDouble() const {
    return std::bit_cast<double>(bits);
}

TypeInfo TypeInfo::OfPrimitive(PrimitiveType type) {
    return TypeInfo{BinaryType::Primitive, type, {}, {}};
}

TypeInfo TypeInfo::OfPrimitiveArray(PrimitiveType type) {
    return TypeInfo{BinaryType::PrimitiveArray, type, {}, {}};
}

TypeInfo TypeInfo::OfString() {
    return TypeInfo{BinaryType::String, PrimitiveType::None, {}, {}};
}

TypeInfo TypeInfo::OfClass(std::string name, std::string library) {
    return TypeInfo{BinaryType::Class, PrimitiveType::None, std::move(name), std::move(library)};
}

const Member* ClassNode::Find(std::string_view memberName) const {
    for (const Member& m : members) {
        if (m.name == memberName) {
            return &m;
        }
    }
    return nullptr;
}

bool ArrayNode::IsSingleDimensionZeroBased() const {
    // An array without lower bounds counts as zero-based.
    return lengths.size() == 1 && (lowerBounds.empty() || lowerBounds[0] == 0);
}

const Node* Graph::Find(std::int32_t id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

// Gives nullptr for a null, a primitive and an undefined id alike.
const Node* Graph::Resolve(const Value& value) const {
    if (const auto* ref = std::get_if<NodeRef>(&value)) {
        return Find(ref->id);
    }
    return nullptr;
}

NodeRef Graph::Add(Node node) {
    std::int32_t id = 1;
    // The map is ordered, so its last key is the largest: ids 1, 2 and 7 give 8. Otherwise the
    // search for a gap starts at 1.
    if (!nodes.empty() && nodes.rbegin()->first > 0 &&
        nodes.rbegin()->first < std::numeric_limits<std::int32_t>::max()) {
        id = nodes.rbegin()->first + 1;
    }
    while (nodes.contains(id)) {
        ++id;
    }
    nodes.emplace(id, std::move(node));
    return NodeRef{id};
}

}  // namespace data::nrbf
