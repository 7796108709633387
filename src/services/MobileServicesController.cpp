#include "services/MobileServicesController.h"

#include <cmath>
#include <limits>

namespace services {

MobileServicesController::MobileServicesController(platform::GameServices& services)
    : _services(services) {
    Initialize();
}

void MobileServicesController::Initialize() {
    if (!_services.IsRuntimeInitialized()) {
        _services.InitializeRuntime();
    }
    if (!_services.AreGameServicesInitialized()) {
        _services.InitializeGameServices();
    }
}

void MobileServicesController::ShowLeaderBoard() {
    if (!_services.AreGameServicesInitialized()) {
        Initialize();
    }
    _services.ShowLeaderboardScreen();
}

void MobileServicesController::ReportScoreToLeaderBoard(float newScore) {
    if (!_services.AreGameServicesInitialized()) {
        return;
    }
    // Truncation toward zero; a total beyond the 64-bit range (or NaN) has no whole-number
    // form, so it is clamped rather than left to undefined conversion.
    constexpr float kLimit = 0x1p63f;  // the first float past the 64-bit range
    std::int64_t score = 0;
    if (std::isnan(newScore)) {
        score = 0;
    } else if (newScore >= kLimit) {
        score = std::numeric_limits<std::int64_t>::max();
    } else if (newScore < -kLimit) {
        score = std::numeric_limits<std::int64_t>::min();
    } else {
        score = static_cast<std::int64_t>(std::trunc(newScore));
    }
    _services.ReportScore(score, kLeaderboard);
}

}  // namespace services
