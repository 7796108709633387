/*
 * Keeps the best scores in two maps, this player's in _best and everyone else's in _others, and
 * mirrors both in one JSON file. InitializeGameServices fills the maps, ReportScore raises an
 * entry of _best and rewrites the file, and Entries merges the two maps into a sorted list. Write
 * builds the whole file from memory, so loading has to come before the first report for stored
 * scores to be carried over.
 */
#include "platform/LocalGameServices.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace platform {

namespace {
// 1,048,576 bytes; a larger file is treated like one that cannot be read.
constexpr std::size_t kMaxFileBytes = 1 << 20;
}

LocalGameServices::LocalGameServices(std::string dataDirectory, FileSystem& files,
                                     std::string playerName)
    : _path(std::move(dataDirectory) + "/" + kFileName),
      _files(files),
      _player(playerName.empty() ? std::string(kDefaultPlayer) : std::move(playerName)) {}

void LocalGameServices::InitializeGameServices() {
    _initialized = true;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (_files.ReadAll(_path, kMaxFileBytes, bytes, error) != FileSystem::ReadOutcome::Ok) {
        return;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the object test below.
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) {
        return;
    }
    for (const auto& [board, value] : json.items()) {
        if (value.is_number_integer()) {
            _best[board] = value.get<std::int64_t>();
            continue;
        }
        if (!value.is_object()) {
            continue;
        }
        for (const auto& [player, best] : value.items()) {
            if (!best.is_number_integer()) {
                continue;
            }
            // This player's own line goes to _best alone; in _others as well, it would be listed
            // twice by Entries.
            if (player == _player) {
                _best[board] = best.get<std::int64_t>();
            } else {
                _others[board][player] = best.get<std::int64_t>();
            }
        }
    }
}

void LocalGameServices::ReportScore(std::int64_t score, std::string_view leaderboard) {
    auto it = _best.find(leaderboard);
    // An equal score causes no write. On a board without an entry the first score is kept whatever
    // it is, even zero or below.
    if (it != _best.end() && it->second >= score) {
        return;
    }
    _best[std::string(leaderboard)] = score;
    Write();
}

std::vector<LeaderboardEntry> LocalGameServices::Entries(std::string_view leaderboard) const {
    std::vector<LeaderboardEntry> entries;
    if (auto others = _others.find(leaderboard); others != _others.end()) {
        for (const auto& [player, best] : others->second) {
            entries.push_back({player, best, false});
        }
    }
    if (auto mine = _best.find(leaderboard); mine != _best.end()) {
        entries.push_back({_player, mine->second, true});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
                         return a.score != b.score ? a.score > b.score : a.player < b.player;
                     });
    return entries;
}

void LocalGameServices::Write() {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [board, best] : _best) {
        json[board] = best;
    }
    // Runs after the bare numbers so that a board with other players replaces its number by a
    // table: a best of 90 beside Ann's 70 becomes {"Ann": 70, "You": 90}.
    for (const auto& [board, players] : _others) {
        nlohmann::json table = nlohmann::json::object();
        for (const auto& [player, best] : players) {
            table[player] = best;
        }
        if (auto mine = _best.find(board); mine != _best.end()) {
            table[_player] = mine->second;
        }
        json[board] = std::move(table);
    }
    // The replace handler swaps invalid UTF-8 in a name for a substitute character, where the
    // default handler would throw.
    const std::string text =
        json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A lost write costs only this run's improvement: the next report writes the total again.
    (void)_files.ReplaceFile(
        _path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
