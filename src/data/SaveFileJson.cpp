/*
 * Turns a save graph into JSON and JSON back into a UserData. On the way out, Dumper walks the
 * graph from its root, following node references, and the free functions above it choose the JSON
 * form of each leaf value. On the way in, Parser checks the member names of an object before it
 * reads their values, stops at the first fault and leaves the reason in error. The two directions
 * differ in reach: the dump takes arrays and classes of other shapes too, while the parser accepts
 * just the save's own classes.
 */
#include "data/SaveFileJson.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace data {

namespace {

using nlohmann::ordered_json;
using nrbf::PrimitiveType;

// The one NaN written as plain "NaN" and given back for it, so it survives a round trip bit for
// bit. Even the same NaN with its sign set, 0xffc00000, is spelled out with its bits.
constexpr std::uint32_t kQuietNaN = 0x7FC00000u;

// Without a precision, to_chars gives the fewest digits that read back as the same float. Both
// FloatJson and Parser::Single lean on this, so they must keep using the same text.
std::string Shortest(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

// JSON has no number for NaN or the infinities, and the library would dump them as null, so they
// leave here as strings that Parser::Single knows.
ordered_json FloatJson(float v) {
    if (std::isnan(v)) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        if (bits == kQuietNaN) {
            return "NaN";
        }
        char text[16];
        // Six characters of prefix and eight hex digits make 14, the exact length Parser::Single
        // asks for; with the terminator that is 15 of the 16 bytes.
        std::snprintf(text, sizeof text, "NaN:0x%08x", bits);
        return text;
    }
    if (std::isinf(v)) {
        return v > 0 ? "Infinity" : "-Infinity";
    }
    // Via the float's shortest text, so that 0.1f shows as 0.1 and reads back as 0.1f.
    return std::strtod(Shortest(v).c_str(), nullptr);
}

// Unlike FloatJson, this drops the sign and payload of a NaN. A finite double needs no detour
// through text, since a JSON number here is itself a double.
ordered_json DoubleJson(double v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "Infinity" : "-Infinity";
    }
    return v;
}

ordered_json PrimitiveJson(const nrbf::Primitive& p) {
    switch (p.type) {
        case PrimitiveType::Boolean:
            return p.bits != 0;
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64:
            // The bits go out whole, so those above the type's own width have to be zero.
            return p.bits;
        case PrimitiveType::SByte:
            // The signed types are cut to their own width first, so that the sign comes out right:
            // an SByte with the low bits 0xFF gives -1, not 255.
            return static_cast<std::int8_t>(p.bits);
        case PrimitiveType::Int16:
            return static_cast<std::int16_t>(p.bits);
        case PrimitiveType::Int32:
            return static_cast<std::int32_t>(p.bits);
        case PrimitiveType::Int64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return static_cast<std::int64_t>(p.bits);
        case PrimitiveType::Single:
            return FloatJson(p.AsSingle());
        case PrimitiveType::Double:
            return DoubleJson(p.AsDouble());
        default:
            return p.text;  // Char, Decimal
    }
}

// Walks the graph depth first. _path holds the nodes between the root and the current one, not all
// nodes seen so far: an array shared by two songs is written out in full twice, and just a node
// met inside itself becomes a "$ref".
class Dumper {
public:
    explicit Dumper(const nrbf::Graph& graph) : _graph(graph) {}

    ordered_json Value(const nrbf::Value& value) {
        if (std::holds_alternative<nrbf::Null>(value)) {
            return nullptr;
        }
        if (const auto* p = std::get_if<nrbf::Primitive>(&value)) {
            return PrimitiveJson(*p);
        }
        return Node(std::get<nrbf::NodeRef>(value).id);
    }

    ordered_json Node(std::int32_t id) {
        // The result of Find is used unchecked, so the root id and each reference reached must
        // name a node of the graph.
        const nrbf::Node& node = *_graph.Find(id);
        if (const auto* s = std::get_if<nrbf::StringNode>(&node)) {
            return s->text;
        }
        // Strings have returned by now: they hold no references and cannot be part of a cycle.
        if (!_path.insert(id).second) {
            return ordered_json{{"$ref", id}};
        }
        ordered_json out;
        if (const auto* c = std::get_if<nrbf::ClassNode>(&node)) {
            out = ordered_json::object();
            out["$class"] = c->name;
            for (const nrbf::Member& m : c->members) {
                out[m.name] = Value(m.value);
            }
        } else {
            const auto& a = std::get<nrbf::ArrayNode>(node);
            ordered_json elements = ordered_json::array();
            for (const nrbf::Value& v : a.elements) {
                elements.push_back(Value(v));
            }
            // An array of one dimension becomes a plain JSON array. Others keep their lengths
            // beside the flat element list, as the nesting could not be told from that list alone.
            if (a.lengths.size() == 1) {
                out = std::move(elements);
            } else {
                out = ordered_json{{"$lengths", a.lengths}, {"$elements", std::move(elements)}};
            }
        }
        // Leaving the node takes it off the path; otherwise a later sibling that refers to it
        // would turn into a "$ref" although there is no cycle.
        _path.erase(id);
        return out;
    }

private:
    const nrbf::Graph& _graph;
    std::set<std::int32_t> _path;
};

class Parser {
public:
    std::string error;

    std::shared_ptr<UserData> Root(const ordered_json& j) {
        // This check has to come first: operator[] on a const JSON object requires the key to
        // exist, and the reads below use it freely.
        if (!Members(j, "UserData", "",
                     {"_timesPlayed", "_numGems", "_songsData", "_lastSongPlayed"})) {
            return nullptr;
        }
        std::int32_t timesPlayed = 0;
        std::int32_t numGems = 0;
        if (!Int32(j["_timesPlayed"], "_timesPlayed", timesPlayed) ||
            !Int32(j["_numGems"], "_numGems", numGems)) {
            return nullptr;
        }
        const ordered_json& songs = j["_songsData"];
        if (!songs.is_array()) {
            Fail("_songsData is not an array");
            return nullptr;
        }
        std::vector<std::shared_ptr<SongData>> records;
        for (std::size_t i = 0; i < songs.size(); ++i) {
            // The position travels along as text, so a fault deep inside reads like
            // "_songsData[2]._highscores[1] is not a float".
            auto song = Song(songs[i], "_songsData[" + std::to_string(i) + "]");
            if (!song) {
                return nullptr;
            }
            records.push_back(std::move(song));
        }
        const ordered_json& last = j["_lastSongPlayed"];
        LasSongPlayedData lastPlayed("", -1.0f);
        // The order matters: || stops at a failed Members, before the lookups that need both keys.
        if (!Members(last, "LasSongPlayedData", "_lastSongPlayed.", {"_score", "_name"}) ||
            !Single(last["_score"], "_lastSongPlayed._score", lastPlayed._score) ||
            !Text(last["_name"], "_lastSongPlayed._name", lastPlayed._name)) {
            return nullptr;
        }
        return std::make_shared<UserData>(std::move(records), timesPlayed, numGems, lastPlayed);
    }

private:
    // Keeps the first message and returns false, so that a check can fail and report in one
    // statement.
    bool Fail(std::string message) {
        if (error.empty()) {
            error = std::move(message);
        }
        return false;
    }

    // Demands exactly the given names: the first pass turns down a key that is not wanted, the
    // second finds a wanted one that is absent. "$class" may be left out, but a wrong one is an
    // error.
    bool Members(const ordered_json& j, const std::string& className, const std::string& where,
                 std::initializer_list<const char*> names) {
        if (!j.is_object()) {
            return Fail(where + className + " is not an object");
        }
        std::set<std::string> wanted(names.begin(), names.end());
        for (const auto& [key, value] : j.items()) {
            if (key == "$class") {
                if (!value.is_string() || value.get<std::string>() != className) {
                    return Fail(where + "$class is not \"" + className + "\"");
                }
            } else if (!wanted.contains(key)) {
                return Fail(where + key + " is not a member of " + className);
            }
        }
        for (const char* name : names) {
            if (!j.contains(name)) {
                return Fail(where + name + " is missing");
            }
        }
        return true;
    }

    bool Int32(const ordered_json& j, const std::string& where, std::int32_t& out) {
        // A number written as 3.0 is stored as a float and is refused here, even though its value
        // is whole.
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            // Large unsigned values must be caught before v is trusted: 18446744073709551615 turns
            // into -1 as an int64 and would pass the range test below.
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > 0x7FFFFFFFu) {
                return Fail(where + " is out of range for a 32-bit int");
            }
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(v);
                return true;
            }
        }
        return Fail(where + " is not a 32-bit whole number");
    }

    bool Single(const ordered_json& j, const std::string& where, float& out) {
        if (j.is_string()) {
            const std::string text = j.get<std::string>();
            if (text == "NaN") {
                out = std::bit_cast<float>(kQuietNaN);
                return true;
            }
            if (text == "Infinity" || text == "-Infinity") {
                out = text[0] == '-' ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
                return true;
            }
            std::uint32_t bits = 0;
            if (text.starts_with("NaN:0x") && text.size() == 14) {
                auto [end, ec] = std::from_chars(text.data() + 6, text.data() + 14, bits, 16);
                // All eight digits must be used up and the bits must form a NaN, so
                // "NaN:0x3f800000", which is 1.0f, is refused.
                if (ec == std::errc() && end == text.data() + 14 &&
                    std::isnan(std::bit_cast<float>(bits))) {
                    out = std::bit_cast<float>(bits);
                    return true;
                }
            }
            return Fail(where + " is not a float");
        }
        if (!j.is_number()) {
            return Fail(where + " is not a float");
        }
        const double d = j.get<double>();
        constexpr double kMax = std::numeric_limits<float>::max();
        const double halfUlpAtMax = std::ldexp(1.0, 103);  // past this, a float would overflow
        // The shortest text of the largest float, 3.4028235e+38, reads as a double slightly above
        // that float. Anything up to half a step past it therefore counts as the largest float,
        // set by copysign because casting a double beyond the float range is undefined.
        if (std::fabs(d) > kMax) {
            if (std::fabs(d) > kMax + halfUlpAtMax) {
                return Fail(where + " is out of range for a float");
            }
            out = static_cast<float>(std::copysign(kMax, d));
            return true;
        }
        // The float whose shortest text reads as this number, if there is one; else the nearest.
        const float nearest = static_cast<float>(d);
        out = nearest;
        // For 0.1 the first candidate already matches. The neighbours cover a number that rounding
        // to double and then to float put on the wrong side of a midpoint. 0.123456789 has more
        // digits than any candidate's text, so it keeps the nearest float.
        for (float candidate :
             {nearest, std::nextafter(nearest, -INFINITY), std::nextafter(nearest, INFINITY)}) {
            if (std::strtod(Shortest(candidate).c_str(), nullptr) == d) {
                out = candidate;
                break;
            }
        }
        return true;
    }

    bool Boolean(const ordered_json& j, const std::string& where, bool& out) {
        if (!j.is_boolean()) {
            return Fail(where + " is not true or false");
        }
        out = j.get<bool>();
        return true;
    }

    // UserData holds plain strings with no null state, so null and "" both read as an empty
    // string.
    bool Text(const ordered_json& j, const std::string& where, std::string& out) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) {
            return Fail(where + " is not a string");
        }
        out = j.get<std::string>();
        return true;
    }

    std::shared_ptr<SongData> Song(const ordered_json& j, const std::string& where) {
        if (!Members(j, "SongData", where + ".",
                     {"_name", "_highscores", "_timesPlayed", "_avaiable", "_unlockeableByGems",
                      "_stars", "_price"})) {
            return nullptr;
        }
        std::string name;
        auto scores = std::make_shared<Highscores>();
        float timesPlayed = 0;
        bool avaiable = false;
        bool byGems = false;
        std::int32_t stars = 0;
        std::int32_t price = 0;
        const ordered_json& h = j["_highscores"];
        // The size must match exactly, since the loop below indexes h without a check of its own.
        if (!h.is_array() || h.size() != scores->size()) {
            Fail(where + "._highscores is not an array of 3 floats");
            return nullptr;
        }
        for (std::size_t i = 0; i < scores->size(); ++i) {
            if (!Single(h[i], where + "._highscores[" + std::to_string(i) + "]", (*scores)[i])) {
                return nullptr;
            }
        }
        if (!Text(j["_name"], where + "._name", name) ||
            !Single(j["_timesPlayed"], where + "._timesPlayed", timesPlayed) ||
            !Boolean(j["_avaiable"], where + "._avaiable", avaiable) ||
            !Boolean(j["_unlockeableByGems"], where + "._unlockeableByGems", byGems) ||
            !Int32(j["_stars"], where + "._stars", stars) ||
            !Int32(j["_price"], where + "._price", price)) {
            return nullptr;
        }
        // The constructor takes stars before byGems, unlike the order of the reads above; an int
        // and a bool swapped by mistake would still compile.
        return std::make_shared<SongData>(std::move(name), std::move(scores), timesPlayed, avaiable,
                                          stars, byGems, price);
    }
};

}  // namespace

nlohmann::ordered_json SaveFileJson::FromGraph(const nrbf::Graph& graph) {
    return Dumper(graph).Node(graph.rootId);
}

// Each failure in Parser sets error and ends in a null userData, so error is empty exactly when
// there is a record.
SaveFileJson::Parsed SaveFileJson::ToUserData(const nlohmann::ordered_json& json) {
    Parser parser;
    Parsed result;
    result.userData = parser.Root(json);
    result.error = parser.error;
    return result;
}

}  // namespace data
