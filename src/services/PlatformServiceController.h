#pragma once

namespace services {

// The game's view of the platform's game services: the leaderboard screen and the total-score
// report. Made once at boot and kept for the whole run.
// The overridable operations are declared in their slot order.
class PlatformServiceController {
protected:
    PlatformServiceController() = default;
    virtual void Initialize() = 0;

public:
    virtual void ShowLeaderBoard() = 0;
    virtual void ReportScoreToLeaderBoard(float newScore) = 0;

    virtual ~PlatformServiceController() = default;
    PlatformServiceController(const PlatformServiceController&) = delete;
    PlatformServiceController& operator=(const PlatformServiceController&) = delete;
};

}  // namespace services
