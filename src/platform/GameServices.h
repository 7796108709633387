#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The platform's game services (the leaderboard). Initialisation may finish later; nothing
// waits for it.
class GameServices {
public:
    virtual ~GameServices() = default;
    [[nodiscard]] virtual bool IsRuntimeInitialized() const = 0;
    virtual void InitializeRuntime() = 0;
    [[nodiscard]] virtual bool AreGameServicesInitialized() const = 0;
    virtual void InitializeGameServices() = 0;
    virtual void ShowLeaderboardScreen() = 0;
    // No completion callback: the game never looks at the outcome.
    virtual void ReportScore(std::int64_t score, std::string_view leaderboard) = 0;
};

}  // namespace platform
