#pragma once

namespace services {

// The game's view of the platform's game services: the leaderboard screen and the total-score
// report. Made once at boot and kept for the whole run.
class PlatformServiceController {
public:
    virtual ~PlatformServiceController() = default;
    PlatformServiceController(const PlatformServiceController&) = delete;
    PlatformServiceController& operator=(const PlatformServiceController&) = delete;

    virtual void ShowLeaderBoard() = 0;
    virtual void ReportScoreToLeaderBoard(float newScore) = 0;

protected:
    PlatformServiceController() = default;
    virtual void Initialize() = 0;
};

}  // namespace services
