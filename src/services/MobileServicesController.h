#pragma once

#include "platform/GameServices.h"
#include "services/PlatformServiceController.h"

namespace services {

// Drives the platform's game-services package: asks for initialisation when made and again
// before showing the leaderboard while it is not ready; reports totals to "TotalLeaderboard"
// once ready and drops them before (the next report carries the full total again).
class MobileServicesController final : public PlatformServiceController {
public:
    static constexpr const char* kLeaderboard = "TotalLeaderboard";

    explicit MobileServicesController(platform::GameServices& services);

    void ShowLeaderBoard() override;
    void ReportScoreToLeaderBoard(float newScore) override;

protected:
    void Initialize() override;

private:
    platform::GameServices& _services;
};

}  // namespace services
