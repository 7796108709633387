#include "platform/LocalGameServices.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

namespace {
constexpr std::size_t kMaxFileBytes = 1 << 20;
}

LocalGameServices::LocalGameServices(std::string dataDirectory, FileSystem& files)
    : _path(std::move(dataDirectory) + "/" + kFileName), _files(files) {}

void LocalGameServices::InitializeGameServices() {
    _initialized = true;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (_files.ReadAll(_path, kMaxFileBytes, bytes, error) != FileSystem::ReadOutcome::Ok) {
        return;
    }
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) {
        return;
    }
    for (const auto& [name, best] : json.items()) {
        if (best.is_number_integer()) {
            _best[name] = best.get<std::int64_t>();
        }
    }
}

void LocalGameServices::ReportScore(std::int64_t score, std::string_view leaderboard) {
    auto it = _best.find(leaderboard);
    if (it != _best.end() && it->second >= score) {
        return;
    }
    _best[std::string(leaderboard)] = score;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [name, best] : _best) {
        json[name] = best;
    }
    const std::string text =
        json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A lost write costs only this run's improvement: the next report writes the total again.
    (void)_files.ReplaceFile(
        _path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
