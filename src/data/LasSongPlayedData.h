#pragma once

#include <string>

namespace data {

// The song of the level in progress and its running score; (-1, empty) when none.
class LasSongPlayedData {
public:
    LasSongPlayedData(std::string name, float score) : _score(score), _name(std::move(name)) {}

    float _score;
    std::string _name;
};

}  // namespace data
