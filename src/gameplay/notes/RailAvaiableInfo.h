#pragma once

#include <cstdint>

namespace gameplay {

// The answer to a rail request: a free rail to use, or (false, -1) when every rail was taken.
struct RailAvaiableInfo {
    bool _isAvaiable = false;
    std::int32_t _rail = -1;

    RailAvaiableInfo() = default;
    RailAvaiableInfo(bool isAvaiable, std::int32_t rail) : _isAvaiable(isAvaiable), _rail(rail) {}
};

}  // namespace gameplay
