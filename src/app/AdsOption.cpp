/*
 * Keeps the text given to --ads during parsing and turns it into a fill mode afterwards, with the
 * process environment as the other source.
 */
#include "app/AdsOption.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "platform/DataDirectory.h"

namespace app {

// The callback holds this object's address, so the object must stay in place until parsing is
// over.
void AdsOption::AddTo(CLI::App& cli) {
    cli.add_option_function<std::string>(
        "--ads", [this](const std::string& text) { _text = text; },
        "House ads: fill, nofill or flaky (default $SPROUT_ADS, else fill)");
}

bool AdsOption::Resolve(platform::HouseAdsFill& fill) const {
    const platform::HouseAdsChoice choice =
        platform::ChooseHouseAdsFill(_text, platform::DataDirectory::ProcessEnvironment());
    if (!choice.error.empty()) {
        std::fprintf(stderr, "sprout: %s\n", choice.error.c_str());
        return false;
    }
    fill = choice.fill;
    return true;
}

}  // namespace app
