#pragma once

namespace engine {
class Runtime;
class Transform;
}  // namespace engine
namespace ui {
class InitialCountDown;
}

namespace boot {

// Where the countdown draws among the canvases: over every screen, under the ad overlay.
inline constexpr int kInitialCountDownSortingOrder = 500;

// Builds the countdown shown over the gameplay screen before a level starts or goes on: its own
// canvas with its sun-yellow disc (art "countdown_disc") at the centre and the big number on it in
// the display face, sized for the screen as it is now. Starts hidden; the screen coordinator shows
// it.
ui::InitialCountDown& BuildInitialCountDown(engine::Runtime& runtime,
                                            engine::Transform* parent = nullptr);

}  // namespace boot
