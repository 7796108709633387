#pragma once

#include "app/AppOptions.h"
#include "data/Settings.h"

namespace app {

// The player's settings as this run uses them: settings.json in the data folder (the defaults
// without one or without a data folder; a damaged one is said once and kept aside), with
// --audio-offset-ms over the offset for this run only.
[[nodiscard]] data::Settings LoadPlayerSettings(const AppOptions& options);

}  // namespace app
