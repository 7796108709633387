#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DataDirectory.h"

namespace platform {

// How the desktop's house ads behave: every load fills, none does, or some fail (with a mix of
// error codes) and some shows fail.
enum class HouseAdsFill : std::uint8_t { Fill, NoFill, Flaky };

// "fill", "nofill" or "flaky"; nothing for any other text.
[[nodiscard]] std::optional<HouseAdsFill> ParseHouseAdsFill(std::string_view text);
[[nodiscard]] std::string_view HouseAdsFillName(HouseAdsFill fill);

// The choice of --ads, else $SPROUT_ADS, else fill. A value that is not understood leaves the
// fill at its default and says why in `error` (one line, for the command line to print).
struct HouseAdsChoice {
    HouseAdsFill fill = HouseAdsFill::Fill;
    std::string error;
};
[[nodiscard]] HouseAdsChoice ChooseHouseAdsFill(const std::optional<std::string>& flag,
                                                const DataDirectory::Environment& environment);

}  // namespace platform
