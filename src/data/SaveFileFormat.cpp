/*
 * Converts user records to an nrbf object graph and back, with the nrbf reader and writer handling
 * the bytes. Going out, GraphBuilder turns records into nodes; coming in, GraphReader checks the
 * graph and rebuilds the records. Both keep shared objects shared: the builder maps record
 * addresses to node references, the reader maps node ids to shared pointers. Reading is strict
 * about class names, member sets and value types and stops at the first fault, but accepts nulls
 * in the places where it has a substitute. The two halves must agree on each name and type, so
 * change them together.
 */
#include "data/SaveFileFormat.h"

#include <map>
#include <set>

#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"

namespace data {

namespace {

using nrbf::ArrayNode;
using nrbf::BinaryType;
using nrbf::ClassNode;
using nrbf::Graph;
using nrbf::Member;
using nrbf::Node;
using nrbf::NodeRef;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;

// Written into the graph as class names and compared on reading, so changing one makes existing
// saves unreadable.
constexpr const char* kUserData = "UserData";
constexpr const char* kSongData = "SongData";
constexpr const char* kLastPlayed = "LasSongPlayedData";

// Serves one graph, since the cached references belong to the nodes of _graph. Songs and score
// tables are cached by address, so the records must stay alive and in place while it works.
class GraphBuilder {
public:
    GraphBuilder(Graph& graph, std::string_view library) : _graph(graph), _library(library) {}

    // Adds children before their parent, because a parent's member stores the reference that Add
    // returns. The root node therefore goes in last, and its returned reference is what marks it
    // as the root.
    NodeRef Root(const UserData& u) {
        ClassNode node{kUserData, _library, {}};
        node.members.push_back({"_timesPlayed", TypeInfo::OfPrimitive(PrimitiveType::Int32),
                                Primitive::Int32(u._timesPlayed)});
        node.members.push_back({"_numGems", TypeInfo::OfPrimitive(PrimitiveType::Int32),
                                Primitive::Int32(u._numGems)});
        ArrayNode songs;
        songs.elementType = TypeInfo::OfClass(kSongData, _library);
        for (const auto& song : u._songsData) {
            // A null song keeps its place in the array, but the reader drops it: A, null, B is
            // written as three elements and read back as two songs.
            if (song) {
                songs.elements.emplace_back(Song(*song));
            } else {
                songs.elements.emplace_back(nrbf::Null{});
            }
        }
        // Must follow the loop, when the count is final, and precede the move into the graph. The
        // single length makes the array one-dimensional, which AsArray insists on.
        songs.lengths = {static_cast<std::int32_t>(songs.elements.size())};
        node.members.push_back({"_songsData",
                                TypeInfo::OfClass(std::string(kSongData) + "[]", _library),
                                _graph.Add(std::move(songs))});
        // A missing last song is written as Null, which the reader turns into the empty name and a
        // score of -1.
        Value last = nrbf::Null{};
        if (u._lastSongPlayed) {
            ClassNode l{kLastPlayed, _library, {}};
            l.members.push_back({"_score", TypeInfo::OfPrimitive(PrimitiveType::Single),
                                 Primitive::Single(u._lastSongPlayed->_score)});
            l.members.push_back({"_name", TypeInfo::OfString(), Text(u._lastSongPlayed->_name)});
            last = _graph.Add(std::move(l));
        }
        node.members.push_back({"_lastSongPlayed", TypeInfo::OfClass(kLastPlayed, _library), last});
        return _graph.Add(std::move(node));
    }

private:
    // Shares string nodes by content: when the last-played name equals a song's name, both members
    // refer to one node.
    NodeRef Text(const std::string& text) {
        auto it = _strings.find(text);
        if (it != _strings.end()) {
            return it->second;
        }
        NodeRef ref = _graph.Add(nrbf::StringNode{text});
        _strings.emplace(text, ref);
        return ref;
    }

    // Looks songs up by address, not content. The same SongData listed twice becomes one node with
    // two references, while two separate songs with equal values stay two nodes.
    NodeRef Song(const SongData& s) {
        if (auto it = _songs.find(&s); it != _songs.end()) {
            return it->second;
        }
        ClassNode node{kSongData, _library, {}};
        node.members.push_back({"_name", TypeInfo::OfString(), Text(s._name)});
        // Stays Null for a song without a score table. A table used by several songs is added
        // once, and the later songs reuse its reference.
        Value scores = nrbf::Null{};
        if (s._highscores) {
            if (auto it = _scores.find(s._highscores.get()); it != _scores.end()) {
                scores = it->second;
            } else {
                ArrayNode array;
                // The count comes from the table itself, and Scores refuses an array of a
                // different size.
                array.lengths = {static_cast<std::int32_t>(s._highscores->size())};
                array.elementType = TypeInfo::OfPrimitive(PrimitiveType::Single);
                for (float v : *s._highscores) {
                    array.elements.emplace_back(Primitive::Single(v));
                }
                NodeRef ref = _graph.Add(std::move(array));
                _scores.emplace(s._highscores.get(), ref);
                scores = ref;
            }
        }
        node.members.push_back(
            {"_highscores", TypeInfo::OfPrimitiveArray(PrimitiveType::Single), scores});
        // A Single here, although the member of the same name in UserData is an Int32. The reader
        // compares types exactly, so neither can change on one side only.
        node.members.push_back({"_timesPlayed", TypeInfo::OfPrimitive(PrimitiveType::Single),
                                Primitive::Single(s._timesPlayed)});
        node.members.push_back({"_avaiable", TypeInfo::OfPrimitive(PrimitiveType::Boolean),
                                Primitive::Boolean(s._avaiable)});
        node.members.push_back({"_unlockeableByGems", TypeInfo::OfPrimitive(PrimitiveType::Boolean),
                                Primitive::Boolean(s._unlockeableByGems)});
        node.members.push_back(
            {"_stars", TypeInfo::OfPrimitive(PrimitiveType::Int32), Primitive::Int32(s._stars)});
        node.members.push_back(
            {"_price", TypeInfo::OfPrimitive(PrimitiveType::Int32), Primitive::Int32(s._price)});
        NodeRef ref = _graph.Add(std::move(node));
        _songs.emplace(&s, ref);
        return ref;
    }

    Graph& _graph;
    std::string _library;
    std::map<std::string, NodeRef> _strings;
    std::map<const SongData*, NodeRef> _songs;
    std::map<const Highscores*, NodeRef> _scores;
};

// Maps a read graph onto the records; the first fault found is kept in _error.
class GraphReader {
public:
    // Borrows the graph, which must outlive the reader. The records it returns hold copies of the
    // values and do not depend on the graph.
    explicit GraphReader(const Graph& graph) : _graph(graph) {}

    std::shared_ptr<UserData> Root() {
        const ClassNode* root = AsClass(_graph.Find(_graph.rootId), kUserData, "the root");
        // The member check has to come before the reads below, because they use the result of Find
        // without testing it.
        if (root == nullptr ||
            !HasExactly(*root, {"_timesPlayed", "_numGems", "_songsData", "_lastSongPlayed"})) {
            return nullptr;
        }
        std::int32_t timesPlayed = 0;
        std::int32_t numGems = 0;
        if (!Int32(*root, "_timesPlayed", timesPlayed) || !Int32(*root, "_numGems", numGems)) {
            return nullptr;
        }
        std::vector<std::shared_ptr<SongData>> songs;
        const Value& songsValue = root->Find("_songsData")->value;
        // A Null list is accepted and gives a user with no songs, the same result as an empty
        // array.
        if (!std::holds_alternative<nrbf::Null>(songsValue)) {
            const ArrayNode* array = AsArray(songsValue, "_songsData");
            if (array == nullptr) {
                return nullptr;
            }
            for (const Value& element : array->elements) {
                if (std::holds_alternative<nrbf::Null>(element)) {
                    continue;  // nothing to keep, and the game expects every entry to exist
                }
                std::shared_ptr<SongData> song = Song(element);
                if (!song) {
                    return nullptr;
                }
                songs.push_back(std::move(song));
            }
        }
        // Starts with the values that mean no song, which remain when the member is Null.
        LasSongPlayedData last("", -1.0f);
        const Value& lastValue = root->Find("_lastSongPlayed")->value;
        if (!std::holds_alternative<nrbf::Null>(lastValue)) {
            const ClassNode* l = AsClass(_graph.Resolve(lastValue), kLastPlayed, "_lastSongPlayed");
            if (l == nullptr || !HasExactly(*l, {"_score", "_name"}) ||
                !Single(*l, "_score", last._score) || !Text(*l, "_name", last._name)) {
                return nullptr;
            }
        }
        return std::make_shared<UserData>(std::move(songs), timesPlayed, numGems, last);
    }

    std::string _error;

private:
    // Keeps the earliest message and ignores later ones. It returns false so that a bool check can
    // record its reason and fail in one statement.
    bool Fail(std::string message) {
        if (_error.empty()) {
            _error = std::move(message);
        }
        return false;
    }

    // A null node and a node of another kind are both reported as not an object. A class with the
    // wrong name is named in the message, for example "the root is a SongData, not a UserData".
    const ClassNode* AsClass(const Node* node, const char* className, const std::string& what) {
        const auto* c = node ? std::get_if<ClassNode>(node) : nullptr;
        if (c == nullptr || c->name != className) {
            Fail(what + " is " + (c ? "a " + c->name : std::string("not an object")) + ", not a " +
                 className);
            return nullptr;
        }
        return c;
    }

    // Refuses arrays with more dimensions or another lower bound, so callers can walk elements as
    // a plain list.
    const ArrayNode* AsArray(const Value& value, const std::string& what) {
        const Node* node = _graph.Resolve(value);
        const auto* a = node ? std::get_if<ArrayNode>(node) : nullptr;
        if (a == nullptr || !a->IsSingleDimensionZeroBased()) {
            Fail(what + " is not a one-dimensional array");
            return nullptr;
        }
        return a;
    }

    // Compares names as a set, so the order of members does not matter. Each expected name is
    // erased once found, and whatever is left is unknown: _score, _name and _x checked against
    // _score and _name fails on _x.
    bool HasExactly(const ClassNode& node, std::initializer_list<const char*> names) {
        std::set<std::string> seen;
        for (const Member& m : node.members) {
            if (!seen.insert(m.name).second) {
                return Fail(node.name + " has the member " + m.name + " twice");
            }
        }
        for (const char* name : names) {
            if (!seen.erase(name)) {
                return Fail(node.name + " has no member " + name);
            }
        }
        if (!seen.empty()) {
            return Fail(node.name + " has an unknown member " + *seen.begin());
        }
        return true;
    }

    // Call it only after HasExactly has confirmed the member, since Find's result is used
    // directly. No conversion is made: an Int32 where a Single is expected is an error.
    const Primitive* PrimitiveOf(const ClassNode& node, const char* name, PrimitiveType type) {
        const auto* p = std::get_if<Primitive>(&node.Find(name)->value);
        if (p == nullptr || p->type != type) {
            Fail(node.name + "." + name + " has the wrong type");
            return nullptr;
        }
        return p;
    }

    // On failure out keeps its old value and the reason is already in _error; Single and Boolean
    // work the same way.
    bool Int32(const ClassNode& node, const char* name, std::int32_t& out) {
        const Primitive* p = PrimitiveOf(node, name, PrimitiveType::Int32);
        if (p != nullptr) {
            out = p->AsInt32();
        }
        return p != nullptr;
    }

    bool Single(const ClassNode& node, const char* name, float& out) {
        const Primitive* p = PrimitiveOf(node, name, PrimitiveType::Single);
        if (p != nullptr) {
            out = p->AsSingle();
        }
        return p != nullptr;
    }

    bool Boolean(const ClassNode& node, const char* name, bool& out) {
        const Primitive* p = PrimitiveOf(node, name, PrimitiveType::Boolean);
        if (p != nullptr) {
            out = p->AsBoolean();
        }
        return p != nullptr;
    }

    // A null name reads as empty: the game has no use for the difference.
    bool Text(const ClassNode& node, const char* name, std::string& out) {
        const Value& value = node.Find(name)->value;
        if (std::holds_alternative<nrbf::Null>(value)) {
            out.clear();
            return true;
        }
        const Node* target = _graph.Resolve(value);
        // A reference that resolves to nothing and one that leads to another kind of node fail
        // alike.
        const auto* s = target ? std::get_if<nrbf::StringNode>(target) : nullptr;
        if (s == nullptr) {
            return Fail(node.name + "." + name + " is not a string");
        }
        out = s->text;
        return true;
    }

    // Returns null only for a fault, since a Null member gives a new table of its own. Songs that
    // refer to the same array id get the same table, so a score changed through one shows in the
    // other, as it did before saving.
    std::shared_ptr<Highscores> Scores(const Value& value) {
        if (std::holds_alternative<nrbf::Null>(value)) {
            return std::make_shared<Highscores>();  // never scored
        }
        const auto* ref = std::get_if<NodeRef>(&value);
        if (ref != nullptr) {
            if (auto it = _scores.find(ref->id); it != _scores.end()) {
                return it->second;
            }
        }
        const ArrayNode* array = AsArray(value, "SongData._highscores");
        if (array == nullptr) {
            return nullptr;
        }
        auto scores = std::make_shared<Highscores>();
        // The counts must agree before the loop, which uses one index for both the array and the
        // table.
        if (array->elements.size() != scores->size()) {
            Fail("SongData._highscores has " + std::to_string(array->elements.size()) +
                 " entries, not 3");
            return nullptr;
        }
        for (std::size_t i = 0; i < scores->size(); ++i) {
            // The element type is checked on each entry rather than taken from the array's
            // declared elementType.
            const auto* p = std::get_if<Primitive>(&array->elements[i]);
            if (p == nullptr || p->type != PrimitiveType::Single) {
                Fail("SongData._highscores is not an array of Single");
                return nullptr;
            }
            (*scores)[i] = p->AsSingle();
        }
        _scores.emplace(ref->id, scores);
        return scores;
    }

    // Undoes the sharing done by the builder: an id met before returns the SongData already made,
    // so a song listed twice is one object again.
    std::shared_ptr<SongData> Song(const Value& value) {
        const auto* ref = std::get_if<NodeRef>(&value);
        if (ref != nullptr) {
            if (auto it = _songs.find(ref->id); it != _songs.end()) {
                return it->second;
            }
        }
        const ClassNode* node = AsClass(_graph.Resolve(value), kSongData, "a _songsData entry");
        if (node == nullptr ||
            !HasExactly(*node, {"_name", "_highscores", "_timesPlayed", "_avaiable",
                                "_unlockeableByGems", "_stars", "_price"})) {
            return nullptr;
        }
        std::string name;
        float timesPlayed = 0;
        bool avaiable = false;
        bool byGems = false;
        std::int32_t stars = 0;
        std::int32_t price = 0;
        // The chain stops at the first member that fails, and that member is the one named in the
        // error.
        if (!Text(*node, "_name", name) || !Single(*node, "_timesPlayed", timesPlayed) ||
            !Boolean(*node, "_avaiable", avaiable) ||
            !Boolean(*node, "_unlockeableByGems", byGems) || !Int32(*node, "_stars", stars) ||
            !Int32(*node, "_price", price)) {
            return nullptr;
        }
        // Null here means a faulty table and rejects the whole save; a song without scores has
        // already been given a table.
        std::shared_ptr<Highscores> scores = Scores(node->Find("_highscores")->value);
        if (!scores) {
            return nullptr;
        }
        auto song = std::make_shared<SongData>(std::move(name), std::move(scores), timesPlayed,
                                               avaiable, stars, byGems, price);
        _songs.emplace(ref->id, song);
        return song;
    }

    const Graph& _graph;
    // Both maps are keyed by node id, which has meaning only inside this one graph.
    std::map<std::int32_t, std::shared_ptr<SongData>> _songs;
    std::map<std::int32_t, std::shared_ptr<Highscores>> _scores;
};

}  // namespace

Graph SaveFileFormat::ToGraph(const UserData& userData, std::string_view library) {
    Graph graph;
    // The temporary builder and its caches end with this statement; the nodes live on in graph,
    // and rootId is where GraphReader starts. The library name is stored with each class node but
    // is not compared on reading.
    graph.rootId = GraphBuilder(graph, library).Root(userData).id;
    return graph;
}

std::vector<std::uint8_t> SaveFileFormat::Encode(const UserData& userData) {
    // A graph built from records is always writable.
    return nrbf::Writer::Write(ToGraph(userData)).bytes;
}

// A null userData marks failure and comes with a non-empty error; on success error is left as it
// was built.
SaveFileFormat::Decoded SaveFileFormat::FromGraph(const Graph& graph) {
    GraphReader reader(graph);
    Decoded result;
    result.userData = reader.Root();
    if (!result.userData) {
        // The fallback text covers a failure for which no check recorded a message.
        result.error = reader._error.empty() ? "not a save" : reader._error;
    }
    return result;
}

// Two kinds of failure end in the same result: bytes that do not parse carry the nrbf reader's
// description, while a readable graph of the wrong shape carries the message from GraphReader. The
// graph is touched only once Ok() holds.
SaveFileFormat::Decoded SaveFileFormat::Decode(std::span<const std::uint8_t> bytes) {
    nrbf::ReadResult read = nrbf::Reader::Read(bytes);
    if (!read.Ok()) {
        return Decoded{nullptr, read.error.Describe()};
    }
    return FromGraph(*read.graph);
}

}  // namespace data
