#pragma once

#include <optional>
#include <string>

#include "platform/HouseAdsFill.h"

namespace CLI {
class App;
}  // namespace CLI

namespace app {

// The --ads flag: how the desktop's house ads fill (fill, nofill or flaky), else $SPROUT_ADS,
// else fill. Kept apart from the other flags as the ad stack is its own piece of the app.
class AdsOption {
public:
    void AddTo(CLI::App& cli);
    // After parsing. False, with one line on stderr, when the flag or the variable is not
    // understood; `fill` is left alone then.
    [[nodiscard]] bool Resolve(platform::HouseAdsFill& fill) const;

private:
    std::optional<std::string> _text;
};

}  // namespace app
