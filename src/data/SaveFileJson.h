#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "data/nrbf/Graph.h"

namespace data {

// The save file as JSON, for people and scripts (sprout-save). Objects carry "$class" and
// their members by name; floats are numbers in their shortest exact form, or "NaN",
// "Infinity", "-Infinity", or "NaN:0x7fc00001" for a NaN other than the usual quiet one.
class SaveFileJson {
public:
    // Any stream's graph; an object met again inside itself becomes {"$ref": id}.
    [[nodiscard]] static nlohmann::ordered_json FromGraph(const nrbf::Graph& graph);

    struct Parsed {
        std::shared_ptr<UserData> userData;
        std::string error;  // which member is wrong, when userData is empty
    };
    // Exactly the members of the three classes; "$class", when given, must name the class.
    [[nodiscard]] static Parsed ToUserData(const nlohmann::ordered_json& json);
};

}  // namespace data
