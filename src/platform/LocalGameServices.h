#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "platform/FileSystem.h"
#include "platform/GameServices.h"

namespace platform {

// The desktop's game services: a leaderboard kept on this machine, the player's best score per
// leaderboard in <data dir>/leaderboard.json. Showing the leaderboard raises OnShowLeaderboard
// for the front end to draw its overlay from Best().
class LocalGameServices final : public GameServices {
public:
    static constexpr const char* kFileName = "leaderboard.json";

    LocalGameServices(std::string dataDirectory, FileSystem& files);

    [[nodiscard]] bool IsRuntimeInitialized() const override { return _runtimeInitialized; }
    void InitializeRuntime() override { _runtimeInitialized = true; }
    [[nodiscard]] bool AreGameServicesInitialized() const override { return _initialized; }
    // Loads the stored leaderboard; an unreadable file counts as empty and is replaced later.
    void InitializeGameServices() override;
    void ShowLeaderboardScreen() override { OnShowLeaderboard.Raise(); }
    // Keeps the score when it beats the stored best.
    void ReportScore(std::int64_t score, std::string_view leaderboard) override;

    [[nodiscard]] const std::map<std::string, std::int64_t, std::less<>>& Best() const {
        return _best;
    }

    engine::Event<> OnShowLeaderboard;

private:
    std::string _path;
    FileSystem& _files;
    bool _runtimeInitialized = false;
    bool _initialized = false;
    std::map<std::string, std::int64_t, std::less<>> _best;
};

}  // namespace platform
