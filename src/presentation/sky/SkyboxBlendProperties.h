#pragma once

#include <string>
#include <vector>

namespace presentation {

// Which properties of the sky material a cross-fade blends: data, so a new sky shader's
// properties need no code.
struct SkyboxBlendProperties {
    std::vector<std::string> _colorPropertiesToBlend;
    std::vector<std::string> _floatPropertiesToBlend;
};

}  // namespace presentation
