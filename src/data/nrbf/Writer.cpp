/*
 * Serialises an object graph into one byte buffer, node by node from a queue. Run looks up the
 * root, writes the header, then takes graph ids off the queue, and WriteNode turns each into a
 * class, array or string record. As members and elements are written, ValueRecord gets stream ids
 * from Lookup and queues the class and array nodes it meets for the first time. Objects and
 * libraries draw ids from one counter, so the order of Lookup and Library calls decides the ids in
 * the output. The first failure ends the loop and drops the bytes.
 */
#include "data/nrbf/Writer.h"

#include <deque>
#include <map>
#include <utility>

namespace data::nrbf {

namespace {

// Holds the state of a single stream. Run moves the buffer out, so an Emitter serves one Run, and
// the graph it refers to must outlive it.
class Emitter {
public:
    explicit Emitter(const Graph& graph) : _graph(graph) {}

    WriteResult Run() {
        WriteResult result;
        if (_graph.Find(_graph.rootId) == nullptr) {
            result.error = "the root object is missing";
            return result;
        }
        bool isNew = false;
        const std::int32_t root = Lookup(_graph.rootId, isNew);
        Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
        Int32(root);
        Int32(-1);  // no header object
        Int32(1);
        Int32(0);
        _queue.push_back(_graph.rootId);
        // Writing a node may append others. A node is queued only when its lookup is new, so a
        // graph with cycles still comes to an end.
        while (!_queue.empty() && _error.empty()) {
            const std::int32_t id = _queue.front();
            _queue.pop_front();
            WriteNode(id, _ids.at(id));
        }
        Byte(static_cast<std::uint8_t>(RecordType::MessageEnd));
        if (_error.empty()) {
            result.bytes = std::move(_out);
        } else {
            result.error = std::move(_error);
        }
        return result;
    }

private:
    // The runtime's id lookup: every lookup but a repeat of the one before uses up an id, even
    // when it finds an object met earlier. Matching that keeps our ids equal to its ids.
    std::int32_t Lookup(std::int32_t graphId, bool& isNew) {
        // Example without libraries: root A holds b, b, c, b, d. A gets 1 and b gets 2; the second
        // b repeats the lookup before it and spends nothing; c gets 3; the third b spends 4 but
        // still returns 2, so d gets 5.
        if (_hasPrevious && graphId == _previous) {
            isNew = false;
            return _ids.at(graphId);
        }
        const std::int32_t candidate = _nextId++;
        _previous = graphId;
        _hasPrevious = true;
        auto [it, inserted] = _ids.emplace(graphId, candidate);
        isNew = inserted;
        return it->second;
    }

    void Byte(std::uint8_t b) { _out.push_back(b); }

    void LittleEndian(std::uint64_t bits, int size) {
        for (int i = 0; i < size; ++i) {
            _out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }

    void Int32(std::int32_t v) { LittleEndian(static_cast<std::uint32_t>(v), 4); }

    // The prefix counts bytes and goes out seven bits at a time, low bits first, with the top bit
    // set on all but the last byte. For 300 bytes it is AC 02: the low seven bits are 2C, sent as
    // AC, and 300 >> 7 is 2.
    void String(const std::string& text) {
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            Byte(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<std::uint8_t>(length));
        _out.insert(_out.end(), text.begin(), text.end());
    }

    // Keeps the first message only. Whether the caller returns or goes on, Run stops after the
    // current node.
    void Fail(std::string message) {
        if (_error.empty()) {
            _error = std::move(message);
        }
    }

    void PrimitiveValue(const Primitive& value) {
        // These two types carry their value in text, not in bits. A Decimal gets a length prefix,
        // a Char just its bytes.
        if (value.type == PrimitiveType::Char || value.type == PrimitiveType::Decimal) {
            if (value.type == PrimitiveType::Decimal) {
                String(value.text);
            } else {
                _out.insert(_out.end(), value.text.begin(), value.text.end());
            }
            return;
        }
        const int size = FixedSize(value.type);
        if (size == 0) {
            Fail("a primitive value has no valid type");
            return;
        }
        LittleEndian(value.bits, size);
    }

    // Writes the library's record on first use, so it must be called between records and not
    // halfway through one.
    std::int32_t Library(const std::string& name) {
        auto it = _libraries.find(name);
        if (it != _libraries.end()) {
            return it->second;
        }
        const std::int32_t id = _nextId++;
        // A new library id also ends the repeat rule: the next Lookup spends an id even if it asks
        // for the same object again.
        _hasPrevious = false;
        _libraries.emplace(name, id);
        Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        Int32(id);
        String(name);
        return id;
    }

    // Writes what follows a type byte, which is nothing for the types not listed. For Class, at()
    // throws unless Library has already been called with that name; Class and Array both do so
    // first.
    void TypeExtra(const TypeInfo& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                if (!IsValueType(type.primitive)) {
                    Fail("a primitive member has no valid type");
                }
                Byte(static_cast<std::uint8_t>(type.primitive));
                break;
            case BinaryType::SystemClass:
                String(type.className);
                break;
            case BinaryType::Class:
                String(type.className);
                Int32(_libraries.at(type.library));
                break;
            default:
                break;
        }
    }

    // Picks the shortest form: one null takes one byte, 2 to 255 take two, 256 or more take five.
    // The count must be at least 1, which both callers check.
    void NullRun(std::int32_t count) {
        if (count == 1) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
        } else if (count < 256) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
            Byte(static_cast<std::uint8_t>(count));
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
            Int32(count);
        }
    }

    // A value in member or element position whose declared type is not a primitive.
    void ValueRecord(const Value& value) {
        if (std::holds_alternative<Null>(value)) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
            return;
        }
        if (const auto* primitive = std::get_if<Primitive>(&value)) {
            Byte(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
            Byte(static_cast<std::uint8_t>(primitive->type));
            PrimitiveValue(*primitive);
            return;
        }
        const std::int32_t target = std::get<NodeRef>(value).id;
        const Node* node = _graph.Find(target);
        if (node == nullptr) {
            Fail("a reference to a missing object");
            return;
        }
        bool isNew = false;
        const std::int32_t id = Lookup(target, isNew);
        if (!isNew) {
            Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
            Int32(id);
            return;
        }
        if (const auto* text = std::get_if<StringNode>(node)) {
            Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
            Int32(id);
            String(text->text);
            return;
        }
        // The id is given out now and the node's own record follows when the queue reaches it, so
        // this is a forward reference.
        _queue.push_back(target);
        Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
        Int32(id);
    }

    void Class(const ClassNode& node, std::int32_t id) {
        // Library records must be out before the class record begins, because the record then
        // refers to them by id, both for the class itself and for members declared as library
        // classes.
        if (!node.library.empty()) {
            Library(node.library);
        }
        for (const Member& m : node.members) {
            if (m.type.binaryType == BinaryType::Class) {
                Library(m.type.library);
            }
        }
        // The key covers the whole layout, not just the name: two nodes of one class whose member
        // names or types differ each get a full record. Member values play no part.
        std::string key = node.name + '\n' + node.library;
        for (const Member& m : node.members) {
            key += '\n' + m.name + '\t' + std::to_string(static_cast<int>(m.type.binaryType)) +
                   '\t' + std::to_string(static_cast<int>(m.type.primitive)) + '\t' +
                   m.type.className + '\t' + m.type.library;
        }
        if (auto it = _classes.find(key); it != _classes.end()) {
            Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
            Int32(id);
            Int32(it->second);
        } else {
            _classes.emplace(key, id);
            Byte(static_cast<std::uint8_t>(node.library.empty()
                                               ? RecordType::SystemClassWithMembersAndTypes
                                               : RecordType::ClassWithMembersAndTypes));
            Int32(id);
            String(node.name);
            Int32(static_cast<std::int32_t>(node.members.size()));
            // The layout goes out in columns: all names, then all type bytes, then the extra data.
            // For a Primitive member a and a String member b, that is both names, both type bytes,
            // then only a's primitive type.
            for (const Member& m : node.members) {
                String(m.name);
            }
            for (const Member& m : node.members) {
                Byte(static_cast<std::uint8_t>(m.type.binaryType));
            }
            for (const Member& m : node.members) {
                TypeExtra(m.type);
            }
            if (!node.library.empty()) {
                Int32(_libraries.at(node.library));
            }
        }
        for (const Member& m : node.members) {
            // A declared primitive is written bare, with no record byte. A reader takes its size
            // from the declared type, so a value of another type would shift everything after it.
            if (m.type.binaryType == BinaryType::Primitive) {
                const auto* value = std::get_if<Primitive>(&m.value);
                if (value == nullptr || value->type != m.type.primitive) {
                    Fail("member " + m.name + " does not hold its declared primitive type");
                    return;
                }
                PrimitiveValue(*value);
            } else {
                ValueRecord(m.value);
            }
        }
    }

    void Array(const ArrayNode& node, std::int32_t id) {
        const TypeInfo& element = node.elementType;
        if (element.binaryType == BinaryType::Class) {
            Library(element.library);
        }
        // A 2 by 3 array needs 6 elements in its flat list. Empty lengths are refused separately,
        // as their product stays 1 and would match a lone element.
        std::size_t total = 1;
        for (std::int32_t length : node.lengths) {
            total *= static_cast<std::size_t>(length < 0 ? 0 : length);
        }
        if (node.lengths.empty() || total != node.elements.size()) {
            Fail("an array's lengths do not match its elements");
            return;
        }
        // The short records have no place for a shape, a rank or lower bounds, so only a plain
        // one-dimensional array may use them.
        const bool single = node.shape == BinaryArrayType::Single && node.lengths.size() == 1;
        if (single && element.binaryType == BinaryType::Primitive) {
            Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
            Int32(id);
            Int32(node.lengths[0]);
            Byte(static_cast<std::uint8_t>(element.primitive));
        } else if (single && element.binaryType == BinaryType::String) {
            Byte(static_cast<std::uint8_t>(RecordType::ArraySingleString));
            Int32(id);
            Int32(node.lengths[0]);
        } else if (single && element.binaryType == BinaryType::Object) {
            Byte(static_cast<std::uint8_t>(RecordType::ArraySingleObject));
            Int32(id);
            Int32(node.lengths[0]);
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
            Int32(id);
            Byte(static_cast<std::uint8_t>(node.shape));
            Int32(static_cast<std::int32_t>(node.lengths.size()));
            for (std::int32_t length : node.lengths) {
                Int32(length);
            }
            for (std::int32_t bound : node.lowerBounds) {
                Int32(bound);
            }
            Byte(static_cast<std::uint8_t>(element.binaryType));
            TypeExtra(element);
        }
        if (element.binaryType == BinaryType::Primitive) {
            for (const Value& v : node.elements) {
                const auto* value = std::get_if<Primitive>(&v);
                if (value == nullptr || value->type != element.primitive) {
                    Fail("an array element does not hold the array's primitive type");
                    return;
                }
                PrimitiveValue(*value);
            }
            return;
        }
        // Nulls are counted and written as one run once another element or the end comes: A, null,
        // null, null, B gives A's record, a run of 3 and B's record.
        std::int32_t nulls = 0;
        for (const Value& v : node.elements) {
            if (std::holds_alternative<Null>(v)) {
                ++nulls;
                continue;
            }
            if (nulls > 0) {
                NullRun(nulls);
                nulls = 0;
            }
            ValueRecord(v);
        }
        if (nulls > 0) {
            NullRun(nulls);
        }
    }

    // The last branch serves a string root; other strings are written in place by ValueRecord and
    // do not enter the queue.
    void WriteNode(std::int32_t graphId, std::int32_t id) {
        const Node& node = *_graph.Find(graphId);
        if (const auto* c = std::get_if<ClassNode>(&node)) {
            Class(*c, id);
        } else if (const auto* a = std::get_if<ArrayNode>(&node)) {
            Array(*a, id);
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
            Int32(id);
            String(std::get<StringNode>(node).text);
        }
    }

    const Graph& _graph;
    std::vector<std::uint8_t> _out;
    std::string _error;
    std::map<std::int32_t, std::int32_t> _ids;  // graph id -> stream id
    std::int32_t _nextId = 1;
    std::int32_t _previous = 0;
    bool _hasPrevious = false;
    std::deque<std::int32_t> _queue;
    std::map<std::string, std::int32_t> _libraries;
    std::map<std::string, std::int32_t> _classes;  // layout -> id of its first record
};

}  // namespace

WriteResult Writer::Write(const Graph& graph) {
    return Emitter(graph).Run();
}

}  // namespace data::nrbf
