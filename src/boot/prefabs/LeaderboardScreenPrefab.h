#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Runtime;
}

namespace platform {
class LeaderboardOverlay;
class LocalGameServices;
}  // namespace platform

namespace boot::prefabs {

// The desktop's leaderboard screen in the active scene, kept across scene loads: a veil over
// the screens, a card titled "Leaderboard" with the best totals, this player's line in leaf
// green, and a "Close" control. Hidden until `services` is asked to show the leaderboard;
// `services` must outlive the runtime's objects.
platform::LeaderboardOverlay& BuildLeaderboardScreen(engine::Runtime& runtime,
                                                     platform::LocalGameServices& services,
                                                     const Theme& theme = {});

}  // namespace boot::prefabs
