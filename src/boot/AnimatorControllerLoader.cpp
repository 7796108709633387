/*
 * Turns a folder of JSON files into animator controllers, keyed by file name. Load lists and reads
 * the files and gives each to Parse, which reads parameters, then states with their clips, then
 * transitions, because each step looks up names that the earlier ones stored. The small helpers
 * check every value as it is read and throw a Fault that says where in the file it lies. Parse
 * catches it and returns the reason as text, so a bad file costs a warning and is left out while
 * the others still load.
 */
#include "boot/AnimatorControllerLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "boot/ContentDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "platform/FileSystem.h"

namespace boot {

namespace {

using Json = nlohmann::json;
using engine::AnimatedProperty;
using engine::AnimatorCondition;
using engine::AnimatorParameterType;
using engine::KeyInterpolation;

// The first fault of a file; caught once per file, never let out of this loader.
class Fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// An empty `where` is for faults of the file as a whole. The message is built before the check is
// made, so its expressions must be valid even when the check holds.
void Require(bool holds, const std::string& where, const std::string& what) {
    if (!holds) {
        throw Fault(where.empty() ? what : where + ": " + what);
    }
}

void OnlyFields(const Json& object, std::initializer_list<const char*> known,
                const std::string& where) {
    // Also proves that the value is an object, so callers run this before they look up its fields.
    Require(object.is_object(), where, "must be an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
        // An unknown key is a fault rather than ignored, so a misspelt "lenght" is reported
        // instead of quietly losing its value.
        const bool isKnown =
            std::any_of(known.begin(), known.end(), [&it](const char* k) { return it.key() == k; });
        Require(isKnown, where, "unknown field " + Quoted(it.key()));
    }
}

const Json* Optional(const Json& object, const char* key) {
    // The pointer leads into the document and lasts as long as it does. A field written as null
    // counts as present, so it goes on to the caller's type check and does not get the default.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& Required(const Json& object, const char* key, const std::string& where) {
    const Json* value = Optional(object, key);
    // Throws when the field is missing, so the dereference below never meets a null pointer.
    Require(value != nullptr, where, "needs " + Quoted(key));
    return *value;
}

float Number(const Json& value, const std::string& where, const char* key) {
    Require(value.is_number(), where, Quoted(key) + " must be a number");
    // Read as a double so the range can be checked before narrowing: 1e39 is a finite double but
    // lies beyond the largest float, about 3.4e38, and casting it would be undefined.
    const double number = value.get<double>();
    Require(std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max(), where,
            Quoted(key) + " is out of range");
    return static_cast<float>(number);
}

float NumberOr(const Json& object, const char* key, float fallback, const std::string& where) {
    const Json* value = Optional(object, key);
    // The fallback is for a missing field only; a field of the wrong type still throws.
    return value != nullptr ? Number(*value, where, key) : fallback;
}

std::string Name(const Json& object, const char* key, const std::string& where) {
    const Json& value = Required(object, key, where);
    // The type test has to come first, as get_ref throws nlohmann's own error, without `where`, on
    // a value that is not a string.
    Require(value.is_string() && !value.get_ref<const std::string&>().empty(), where,
            Quoted(key) + " must be a non-empty string");
    return value.get<std::string>();
}

const Json& List(const Json& object, const char* key, const std::string& where) {
    // Static, so the reference returned for a missing list outlives the call. Callers then simply
    // loop zero times.
    static const Json kEmpty = Json::array();
    const Json* value = Optional(object, key);
    if (value == nullptr) {
        return kEmpty;
    }
    Require(value->is_array(), where, Quoted(key) + " must be a list");
    return *value;
}

float NormalizedTime(const Json& object, const std::string& where) {
    // Times in the file are fractions of the clip's length, not seconds: 0.5 in a clip of 2
    // seconds is 1 second in.
    const float time = Number(Required(object, "time", where), where, "time");
    Require(time >= 0.0f && time <= 1.0f, where,
            "time " + engine::ShortestText(time) + " is outside 0 to 1");
    return time;
}

// ---- parameters

int WholeNumber(const Json& value, const std::string& where) {
    // The parser keeps non-negative integers as unsigned, and these are compared unsigned:
    // 18446744073709551615 read as a signed value would turn into -1 and pass. A number written as
    // 3.0 is a float to the parser and is refused.
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                          : value.is_number_integer() && value.get<std::int64_t>() >= kMin &&
                                value.get<std::int64_t>() <= kMax;
    Require(fits, where, "\"default\" must be a whole number");
    return static_cast<int>(value.get<std::int64_t>());
}

AnimatorParameterType ParameterType(const std::string& name, const std::string& where) {
    if (name == "float") {
        return AnimatorParameterType::Float;
    }
    if (name == "int") {
        return AnimatorParameterType::Int;
    }
    if (name == "bool") {
        return AnimatorParameterType::Bool;
    }
    // The last type left, so the check both accepts "trigger" and rejects everything else. Names
    // are case-sensitive.
    Require(name == "trigger", where,
            "unknown type " + Quoted(name) + " (float, int, bool or trigger)");
    return AnimatorParameterType::Trigger;
}

void ReadParameters(const Json& doc, engine::AnimatorController& c) {
    // Messages count parameters from 1 until the name is known, and use the name from then on.
    const Json& list = List(doc, "parameters", "");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& p = list[i];
        std::string where = "parameter " + std::to_string(i + 1);
        OnlyFields(p, {"name", "type", "default"}, where);
        const std::string name = Name(p, "name", where);
        where = "parameter " + Quoted(name);
        // Conditions and speeds refer to parameters by name, and FindParameter returns the first
        // match, so a second one of that name could not be reached.
        Require(
            std::none_of(c.parameters.begin(), c.parameters.end(),
                         [&name](const engine::AnimatorParameter& q) { return q.name == name; }),
            where, "is defined twice");
        const AnimatorParameterType type = ParameterType(Name(p, "type", where), where);
        const Json* value = Optional(p, "default");
        // A missing default means 0 or false. Each type checks the default in its own way, so an
        // int refuses 1.5 and a bool refuses 1.
        switch (type) {
            case AnimatorParameterType::Float:
                c.AddFloat(name, value != nullptr ? Number(*value, where, "default") : 0.0f);
                break;
            case AnimatorParameterType::Int:
                c.AddInt(name, value != nullptr ? WholeNumber(*value, where) : 0);
                break;
            case AnimatorParameterType::Bool:
                Require(value == nullptr || value->is_boolean(), where,
                        "\"default\" must be true or false");
                c.AddBool(name, value != nullptr && value->get<bool>());
                break;
            case AnimatorParameterType::Trigger:
                Require(value == nullptr, where, "a trigger has no default");
                c.AddTrigger(name);
                break;
        }
    }
}

const engine::AnimatorParameter* FindParameter(const engine::AnimatorController& c,
                                               const std::string& name) {
    // The pointer leads into c.parameters and would dangle if the vector grew. It is only used
    // once ReadParameters has added them all.
    for (const engine::AnimatorParameter& p : c.parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// ---- clips

struct PropertyName {
    // The name as written in a track's "property", matched exactly.
    const char* name;
    // Takes the track's first value; the values after it go to the enumerators that follow.
    AnimatedProperty first;
    std::size_t count;  // values per key; 0 = three (rgb) or four (rgba)
};

// ReadTrack counts up from `first`, so this relies on the enum's order: X, Y and Z of each vector
// side by side, and the colour channels followed by alpha. Reordering the enum would send values
// to the wrong property without an error.
constexpr PropertyName kProperties[] = {
    {"localPosition", AnimatedProperty::PositionX, 3},
    {"localPosition.x", AnimatedProperty::PositionX, 1},
    {"localPosition.y", AnimatedProperty::PositionY, 1},
    {"localPosition.z", AnimatedProperty::PositionZ, 1},
    {"localRotation", AnimatedProperty::RotationX, 3},
    {"localRotation.x", AnimatedProperty::RotationX, 1},
    {"localRotation.y", AnimatedProperty::RotationY, 1},
    {"localRotation.z", AnimatedProperty::RotationZ, 1},
    {"localScale", AnimatedProperty::ScaleX, 3},
    {"localScale.x", AnimatedProperty::ScaleX, 1},
    {"localScale.y", AnimatedProperty::ScaleY, 1},
    {"localScale.z", AnimatedProperty::ScaleZ, 1},
    {"color", AnimatedProperty::ColorR, 0},
    {"color.r", AnimatedProperty::ColorR, 1},
    {"color.g", AnimatedProperty::ColorG, 1},
    {"color.b", AnimatedProperty::ColorB, 1},
    {"alpha", AnimatedProperty::Alpha, 1},
};

KeyInterpolation Interpolation(const Json& value, const std::string& where) {
    Require(value.is_string(), where, "\"interpolation\" must be a string");
    const std::string& name = value.get_ref<const std::string&>();
    if (name == "step") {
        return KeyInterpolation::Step;
    }
    if (name == "linear") {
        return KeyInterpolation::Linear;
    }
    // The one name left after step and linear; anything else throws here.
    Require(name == "smooth", where,
            "unknown interpolation " + Quoted(name) + " (step, linear or smooth)");
    return KeyInterpolation::Smooth;
}

// One track of the file is one engine track per value it animates.
void ReadTrack(const Json& t, const std::string& where, engine::AnimationClip& clip) {
    // Checks the track's fields, creates the engine tracks it needs, then deals out each key's
    // values among them.
    OnlyFields(t, {"path", "property", "interpolation", "keys"}, where);
    // Read without Name, which refuses an empty string: here an empty path is valid.
    const Json& pathValue = Required(t, "path", where);
    Require(pathValue.is_string(), where, "\"path\" must be a string (\"\" for the model itself)");
    const std::string path = pathValue.get<std::string>();
    const std::string property = Name(t, "property", where);
    const auto* known =
        std::find_if(std::begin(kProperties), std::end(kProperties),
                     [&property](const PropertyName& p) { return property == p.name; });
    Require(known != std::end(kProperties), where,
            "unknown property " + Quoted(property) +
                " (localPosition, localRotation, localScale, each also .x, .y or .z; color, "
                "color.r, color.g, color.b, alpha)");
    // From here on messages also name the path and property, which are now known to be readable.
    const std::string track = where + " (" + Quoted(path) + " " + property + ")";
    // A key's own interpolation wins over the track's, and the track's over linear.
    const Json* trackInterpolation = Optional(t, "interpolation");
    const KeyInterpolation fallback = trackInterpolation != nullptr
                                          ? Interpolation(*trackInterpolation, track)
                                          : KeyInterpolation::Linear;
    const Json& keys = Required(t, "keys", track);
    Require(keys.is_array() && !keys.empty(), track, "\"keys\" must be a list of at least one key");

    std::size_t count = known->count;
    // The first key decides for a colour: a list of four values gives 4 tracks, anything else 3. A
    // malformed first key also gets 3 here and is reported by the loop below, which holds every
    // key to the same count.
    if (count == 0) {
        const Json* first = keys[0].is_object() ? Optional(keys[0], "value") : nullptr;
        count = first != nullptr && first->is_array() && first->size() == 4 ? 4 : 3;
    }
    // An index rather than a reference, because emplace_back may move the tracks, and the clip may
    // already hold those of earlier file tracks.
    const std::size_t begin = clip.tracks.size();
    for (std::size_t n = 0; n < count; ++n) {
        engine::AnimationTrack& out = clip.tracks.emplace_back();
        out.path = path;
        // For "localScale" the count is 3, so n = 2 gives ScaleX + 2, which is ScaleZ.
        out.property = static_cast<AnimatedProperty>(static_cast<std::size_t>(known->first) + n);
    }
    float previous = 0.0f;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string key = "key " + std::to_string(k + 1) + " of " + track;
        OnlyFields(keys[k], {"time", "value", "interpolation"}, key);
        const float time = NormalizedTime(keys[k], key);
        // Keys are not sorted but must come in order. Two keys may share a time, and starting
        // `previous` at 0 lets a first key at 0 pass.
        Require(time >= previous, key, "keys must be in time order");
        previous = time;
        const Json* keyInterpolation = Optional(keys[k], "interpolation");
        const KeyInterpolation interpolation =
            keyInterpolation != nullptr ? Interpolation(*keyInterpolation, key) : fallback;
        const Json& value = Required(keys[k], "value", key);
        // A single value is written as a bare number; [0.5] would be refused by Number.
        if (count == 1) {
            clip.tracks[begin].keys.push_back({time, Number(value, key, "value"), interpolation});
            continue;
        }
        Require(value.is_array() && value.size() == count, key,
                "\"value\" must be a list of " + std::to_string(count) + " numbers");
        // A key at 0.5 with the value [1, 2, 3] becomes three keys at 0.5, one in each track, all
        // with the same interpolation.
        for (std::size_t n = 0; n < count; ++n) {
            clip.tracks[begin + n].keys.push_back(
                {time, Number(value[n], key, "value"), interpolation});
        }
    }
}

engine::AnimationClip ReadClip(const std::string& name, const Json& c) {
    // Passed on into the messages for events, tracks and keys, so a fault deep inside still names
    // its clip.
    const std::string where = "clip " + Quoted(name);
    OnlyFields(c, {"length", "loop", "events", "tracks"}, where);
    engine::AnimationClip clip;
    clip.name = name;
    clip.lengthSeconds = Number(Required(c, "length", where), where, "length");
    // Event and key times are fractions of this length, so a length of 0 would put them all at one
    // instant.
    Require(clip.lengthSeconds > 0.0f, where, "\"length\" must be above 0 seconds");
    // Without the field the clip keeps AnimationClip's own default for looping.
    if (const Json* loop = Optional(c, "loop")) {
        Require(loop->is_boolean(), where, "\"loop\" must be true or false");
        clip.loop = loop->get<bool>();
    }
    const Json& events = List(c, "events", where);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string event = "event " + std::to_string(i + 1) + " of " + where;
        OnlyFields(events[i], {"time", "function"}, event);
        clip.events.push_back(
            {NormalizedTime(events[i], event), Name(events[i], "function", event)});
    }
    // Events passed in one frame fire in this order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const engine::AnimationEvent& a, const engine::AnimationEvent& b) {
                         // Compares times only; the stable sort leaves events at the same time in
                         // the order of the file.
                         return a.normalizedTime < b.normalizedTime;
                     });
    const Json& tracks = List(c, "tracks", where);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        ReadTrack(tracks[i], "track " + std::to_string(i + 1) + " of " + where, clip);
    }
    return clip;
}

// ---- states and transitions

void ReadStates(const Json& doc, engine::AnimatorController& c) {
    // Every clip is read before the states, used or not, so a fault in an unused clip still
    // rejects the whole file.
    const Json* clipsValue = Optional(doc, "clips");
    Require(clipsValue == nullptr || clipsValue->is_object(), "", "\"clips\" must be an object");
    std::map<std::string, engine::AnimationClip> clips;
    if (clipsValue != nullptr) {
        for (auto it = clipsValue->begin(); it != clipsValue->end(); ++it) {
            clips.emplace(it.key(), ReadClip(it.key(), it.value()));
        }
    }
    const Json& states = Required(doc, "states", "");
    Require(states.is_array() && !states.empty(), "", "\"states\" must be a list of at least one");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Json& s = states[i];
        std::string where = "state " + std::to_string(i + 1);
        OnlyFields(s, {"name", "clip", "speed", "speedParameter"}, where);
        const std::string name = Name(s, "name", where);
        where = "state " + Quoted(name);
        // Transitions find their states by name, so two states with one name could not be told
        // apart.
        Require(std::none_of(c.states.begin(), c.states.end(),
                             [&name](const engine::AnimatorState& o) { return o.name == name; }),
                where, "is defined twice");
        const std::string clip = Name(s, "clip", where);
        const auto found = clips.find(clip);
        // Covers a file without "clips" too: the map is then empty and the first state fails here.
        Require(found != clips.end(), where, "no clip " + Quoted(clip) + " in \"clips\"");
        std::string speedParameter;
        if (Optional(s, "speedParameter") != nullptr) {
            speedParameter = Name(s, "speedParameter", where);
            // Depends on ReadParameters having run. An int parameter is refused as well, though it
            // is a number.
            const engine::AnimatorParameter* p = FindParameter(c, speedParameter);
            Require(p != nullptr && p->type == AnimatorParameterType::Float, where,
                    "\"speedParameter\" " + Quoted(speedParameter) + " is not a float parameter");
        }
        // The clip stays in the map, so several states can use the same one.
        c.AddState(name, found->second, speedParameter);
        // Set after AddState, on the state that it has just put at the end. The value may be 0 or
        // negative, as only Number's range check applies.
        c.states.back().speed = NumberOr(s, "speed", 1.0f, where);
    }
}

int StateIndex(const engine::AnimatorController& c, const std::string& name) {
    // Returns -1 for an unknown name; the callers here only test for that.
    for (std::size_t i = 0; i < c.states.size(); ++i) {
        if (c.states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AnimatorCondition ReadCondition(const Json& json, const engine::AnimatorController& c,
                                const std::string& where) {
    OnlyFields(json, {"parameter", "mode", "threshold"}, where);
    AnimatorCondition condition;
    condition.parameter = Name(json, "parameter", where);
    // Looked up for its type as well as its existence, as the type decides which modes are allowed
    // below.
    const engine::AnimatorParameter* p = FindParameter(c, condition.parameter);
    Require(p != nullptr, where, "no parameter " + Quoted(condition.parameter));
    const std::string mode = Name(json, "mode", where);
    constexpr std::pair<const char*, AnimatorCondition::Mode> kModes[] = {
        {"if", AnimatorCondition::Mode::If},
        {"ifNot", AnimatorCondition::Mode::IfNot},
        {"greater", AnimatorCondition::Mode::Greater},
        {"less", AnimatorCondition::Mode::Less},
        {"equals", AnimatorCondition::Mode::Equals},
        {"notEqual", AnimatorCondition::Mode::NotEqual},
    };
    const auto* known = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&mode](const auto& m) { return mode == m.first; });
    Require(known != std::end(kModes), where,
            "unknown mode " + Quoted(mode) + " (if, ifNot, greater, less, equals, notEqual)");
    condition.mode = known->second;
    // The two flags must agree. A bool with "greater" has flag true and test false and is refused,
    // and so is an int with "if", the other way round.
    const bool flag =
        p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
    const bool test = condition.mode == AnimatorCondition::Mode::If ||
                      condition.mode == AnimatorCondition::Mode::IfNot;
    Require(flag == test, where,
            flag ? "a bool or trigger is tested with \"if\" or \"ifNot\""
                 : "a number is compared with greater, less, equals or notEqual");
    // Optional in every mode: "greater" without a threshold compares with 0.
    condition.threshold = NumberOr(json, "threshold", 0.0f, where);
    return condition;
}

void ReadTransitions(const Json& doc, engine::AnimatorController& c) {
    const Json& list = List(doc, "transitions", "");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& t = list[i];
        // Transitions have no name, so messages give their position, counted from 1.
        const std::string where = "transition " + std::to_string(i + 1);
        OnlyFields(t, {"from", "to", "conditions", "exitTime", "duration"}, where);
        engine::AnimatorTransition transition;
        // Optional: without it `from` keeps its default and no state is looked up. When given, it
        // must name a known state, as "to" must.
        if (Optional(t, "from") != nullptr) {
            transition.from = Name(t, "from", where);
            Require(StateIndex(c, transition.from) >= 0, where,
                    "no state " + Quoted(transition.from));
        }
        transition.to = Name(t, "to", where);
        Require(StateIndex(c, transition.to) >= 0, where, "no state " + Quoted(transition.to));
        const Json& conditions = List(t, "conditions", where);
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            transition.conditions.push_back(ReadCondition(
                conditions[k], c, "condition " + std::to_string(k + 1) + " of " + where));
        }
        if (const Json* exitTime = Optional(t, "exitTime")) {
            // A flag of its own, because an exit time of 0 is valid and could not be told from
            // none.
            transition.hasExitTime = true;
            // Only the lower bound is checked; unlike key and event times, it may be above 1.
            transition.exitTime = Number(*exitTime, where, "exitTime");
            Require(transition.exitTime >= 0.0f, where, "\"exitTime\" must not be below 0");
        }
        transition.durationSeconds = NumberOr(t, "duration", 0.0f, where);
        Require(transition.durationSeconds >= 0.0f, where, "\"duration\" must not be below 0");
        // Comes after both the conditions and the exit time are read, since either one is enough.
        // An empty "conditions" list counts as none.
        Require(transition.hasExitTime || !transition.conditions.empty(), where,
                "needs conditions or an exit time, or it is taken every frame");
        c.AddTransition(std::move(transition));
    }
}

// nlohmann's messages start with their own id: "[json.exception.parse_error.101] parse ...".
std::string WithoutId(const std::string& message) {
    // Cuts just past the first "] ", so the example above becomes "parse ...". A message that does
    // not start with '[' comes back whole.
    const std::size_t end = message.find("] ");
    return !message.empty() && message.front() == '[' && end != std::string::npos
               ? message.substr(end + 2)
               : message;
}

}  // namespace

std::optional<engine::AnimatorController> AnimatorControllerLoader::Parse(std::string_view text,
                                                                          std::string& reason) {
    try {
        // Throws Json::parse_error on malformed text, which the first handler below turns into the
        // reason.
        const Json doc = Json::parse(text.begin(), text.end());
        Require(doc.is_object(), "", "the file must be a JSON object");
        OnlyFields(doc, {"parameters", "clips", "states", "transitions"}, "");
        engine::AnimatorController controller;
        // The order matters: states look up their speed parameter, and transitions look up both
        // states and parameters. A fault in any of them throws the half-built controller away.
        ReadParameters(doc, controller);
        ReadStates(doc, controller);
        ReadTransitions(doc, controller);
        return controller;
    } catch (const Json::exception& e) {
        // This handler and the one for Fault must stand before the general one, as both types
        // derive from std::exception. `reason` is written only on failure.
        reason = WithoutId(e.what());
    } catch (const Fault& e) {
        reason = e.what();
    } catch (const std::exception& e) {
        reason = e.what();  // out of memory and the like: still only this file
    }
    return std::nullopt;
}

AnimatorControllers AnimatorControllerLoader::Load(const std::string& dir) const {
    AnimatorControllers controllers;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error_code forms do not throw on file system errors. A folder that cannot be opened
    // gives an iterator equal to `end`, so the loop is skipped and `ec` tells why.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so one entry whose type cannot be read is passed over without
        // ending the listing.
        std::error_code typeError;
        if (it->path().extension() == ".json" && it->is_regular_file(typeError)) {
            files.push_back(it->path());
        }
    }
    // An error halfway through the listing also ends here, so the result is empty rather than
    // whatever part of the folder had been seen.
    if (ec) {
        engine::Log::Warning("Animator controllers not loaded: " + dir + " cannot be read (" +
                             ec.message() + ")");
        return controllers;
    }
    // Directory order is unspecified; sorting makes the files load, and the warnings appear, in
    // the same order each run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string path = file.string();
        std::vector<std::uint8_t> bytes;
        std::string error;
        // Any outcome but Ok skips this file alone and goes on with the next.
        if (_files.ReadAll(path, kMaxFileBytes, bytes, error) !=
            platform::FileSystem::ReadOutcome::Ok) {
            engine::Log::Warning("Animator controller " + path + " skipped: it cannot be read" +
                                 (error.empty() ? std::string() : " (" + error + ")"));
            continue;
        }
        std::string reason;
        std::optional<engine::AnimatorController> controller = Parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), reason);
        // Parse has already put the first fault into `reason`, so the log names the place in the
        // file.
        if (!controller) {
            engine::Log::Warning("Animator controller " + path + " skipped: " + reason);
            continue;
        }
        // The key is the file name without its extension: "Plant.json" is found as "Plant".
        controllers.emplace(file.stem().string(), std::move(*controller));
    }
    return controllers;
}

AnimatorControllers AnimatorControllerLoader::LoadContent(const std::string& contentDir) const {
    // An empty contentDir stands for the built-in content directory; the controllers lie in the
    // same subfolder either way.
    return Load((contentDir.empty() ? ContentDirectory::BuiltIn() : contentDir) + "/" + kFolder);
}

}  // namespace boot
