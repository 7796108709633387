#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Runtime;
}
namespace ui {
class OffsetCalibrationScreen;
class SettingsScreen;
}  // namespace ui

namespace boot::prefabs {

// The settings screen and the offset calibration it opens, for whoever shows them.
struct SettingsScreens {
    ui::SettingsScreen* settings = nullptr;
    ui::OffsetCalibrationScreen* calibration = nullptr;
};

// Builds both screens, hidden, each on its own canvas over the game's screens and inside the
// 9:16 frame of the screen: the settings (two volumes with their steps, the audio offset with
// its steps and the "Calibrate" control, four switches, "Back") and the calibration (the beat's
// lights, the tap pad, the verdict, "Save", "Again", "Back"). They are wired to each other:
// "Calibrate" opens the calibration at the offset shown, a saved offset comes back to the
// settings screen as a change, and leaving the calibration shows the settings again.
SettingsScreens BuildSettingsScreens(engine::Runtime& runtime, const Theme& theme = {});

}  // namespace boot::prefabs
