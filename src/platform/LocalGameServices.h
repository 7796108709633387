#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "platform/FileSystem.h"
#include "platform/GameServices.h"

namespace platform {

// One line of a leaderboard: a player's best score on it.
struct LeaderboardEntry {
    std::string player;
    std::int64_t score = 0;
    bool you = false;  // the player of this game
};

// The desktop's game services: a leaderboard kept on this machine in
// <data dir>/leaderboard.json, the best score per leaderboard of each player who has played
// with this data directory (this player under playerName). Showing the leaderboard raises
// OnShowLeaderboard for the front end to draw its screen from Entries().
// The file is {"<leaderboard>": {"<player>": best, ...}}; a bare number is this player's best
// (what a file holding nobody else's says, and what earlier files said).
class LocalGameServices final : public GameServices {
public:
    static constexpr const char* kFileName = "leaderboard.json";
    static constexpr const char* kDefaultPlayer = "You";

    LocalGameServices(std::string dataDirectory, FileSystem& files,
                      std::string playerName = kDefaultPlayer);

    [[nodiscard]] bool IsRuntimeInitialized() const override { return _runtimeInitialized; }
    void InitializeRuntime() override { _runtimeInitialized = true; }
    [[nodiscard]] bool AreGameServicesInitialized() const override { return _initialized; }
    // Loads the stored leaderboard; an unreadable file counts as empty and is replaced later.
    void InitializeGameServices() override;
    void ShowLeaderboardScreen() override { OnShowLeaderboard.Raise(); }
    // Keeps the score when it beats this player's stored best.
    void ReportScore(std::int64_t score, std::string_view leaderboard) override;

    // This player's best per leaderboard.
    [[nodiscard]] const std::map<std::string, std::int64_t, std::less<>>& Best() const {
        return _best;
    }
    // Every player's best on a leaderboard, best first (equal scores by name), this player's
    // marked; empty before anyone has a score there.
    [[nodiscard]] std::vector<LeaderboardEntry> Entries(std::string_view leaderboard) const;
    [[nodiscard]] const std::string& PlayerName() const { return _player; }

    engine::Event<> OnShowLeaderboard;

private:
    void Write();

    std::string _path;
    FileSystem& _files;
    std::string _player;
    bool _runtimeInitialized = false;
    bool _initialized = false;
    std::map<std::string, std::int64_t, std::less<>> _best;
    // Other players' bests, per leaderboard; kept as read and written back.
    std::map<std::string, std::map<std::string, std::int64_t>, std::less<>> _others;
};

}  // namespace platform
