#pragma once

namespace cli {

// SIGINT and SIGTERM as a flag that long loops poll, so a run ends within a second and cleans
// up on its own path (writes nothing half-done, saves first). A second signal ends the process
// at once, for a loop that does not poll.
class StopSignal {
public:
    // Installs the handlers; before SDL_Init, so SDL keeps them rather than its own.
    static void Install();
    [[nodiscard]] static bool Requested();
    // The signal that asked, 0 while none has.
    [[nodiscard]] static int Number();
};

// Shorthand for the loops.
[[nodiscard]] inline bool StopRequested() {
    return StopSignal::Requested();
}

}  // namespace cli
