/*
 * Converts the house-ads mode to and from text and chooses it from the flag or the environment.
 * Matching is exact, so "Fill" is rejected.
 */
#include "platform/HouseAdsFill.h"

namespace platform {

std::optional<HouseAdsFill> ParseHouseAdsFill(std::string_view text) {
    if (text == "fill") {
        return HouseAdsFill::Fill;
    }
    if (text == "nofill") {
        return HouseAdsFill::NoFill;
    }
    if (text == "flaky") {
        return HouseAdsFill::Flaky;
    }
    return std::nullopt;
}

std::string_view HouseAdsFillName(HouseAdsFill fill) {
    switch (fill) {
        case HouseAdsFill::Fill:
            return "fill";
        case HouseAdsFill::NoFill:
            return "nofill";
        case HouseAdsFill::Flaky:
            return "flaky";
    }
    return "fill";
}

HouseAdsChoice ChooseHouseAdsFill(const std::optional<std::string>& flag,
                                  const DataDirectory::Environment& environment) {
    const char* source = "--ads";
    std::optional<std::string> text = flag;
    // Only an absent flag consults the environment; an empty flag still counts as given and yields
    // the default choice.
    if (!text) {
        source = "SPROUT_ADS";
        text = environment("SPROUT_ADS");
    }
    HouseAdsChoice choice;
    if (!text || text->empty()) {
        return choice;
    }
    // An unknown word leaves choice.fill at its default and sets only the error, which names the
    // source the word came from.
    if (auto fill = ParseHouseAdsFill(*text)) {
        choice.fill = *fill;
    } else {
        // Shown as typed but cut short: it came from outside.
        choice.error = std::string(source) + ": unknown ads mode '" + text->substr(0, 32) +
                       "' (use fill, nofill or flaky)";
    }
    return choice;
}

}  // namespace platform
