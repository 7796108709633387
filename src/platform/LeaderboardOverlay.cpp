/*
 * Draws the leaderboard from widgets handed in by a builder. Awake hides the screen and subscribes
 * to the services' event; each raise of that event runs Show, which asks the services for a sorted
 * list, picks the entries that fit and writes them into the fixed rows. The close button and the
 * Escape key both end in Close, which only hides the screen, so the next Show fills the same
 * widgets again.
 */
#include "platform/LeaderboardOverlay.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/LocalGameServices.h"

namespace platform {

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough. to_chars
// writes no terminator, hence the explicit length.
void SetNumber(engine::Text& text, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

LeaderboardOverlay::LeaderboardOverlay(engine::GameObject& owner, LocalGameServices& services)
    : Component(owner), _services(services) {}

void LeaderboardOverlay::Awake() {
    GetRuntime().DontDestroyOnLoad(GetGameObject());
    if (_screen == nullptr || _close == nullptr) {
        engine::Log::WarningFormat(
            "LeaderboardOverlay on '%s' has no screen or close control: build it with "
            "BuildLeaderboardScreen; the leaderboard cannot be shown",
            GetGameObject().Name().c_str());
        return;
    }
    _screen->SetActive(false);
    _close->AddListener([this] { Close(); });
    _shown = _services.OnShowLeaderboard.Connect([this] { Show(); });
}

void LeaderboardOverlay::OnDestroy() {
    // Assigning an empty connection drops the subscription, so a later raise cannot call into a
    // destroyed overlay.
    _shown = {};
}

void LeaderboardOverlay::Update() {
    if (IsShown() && GetRuntime().GetInput().GetKeyDown(engine::Key::Escape)) {
        Close();
    }
}

void LeaderboardOverlay::Show() {
    if (_screen == nullptr) {
        return;
    }
    // Once per opening, not per frame: the list is made here and dropped.
    const std::vector<LeaderboardEntry> entries = _services.Entries(kLeaderboard);
    // The size of the list stands for "not on the board", as no index can equal it.
    std::size_t yours = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].you) {
            yours = i;
        }
    }
    // The best lines; when this player is further down, the last line is theirs, with its rank.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < entries.size() && shown.size() < _rows.size(); ++i) {
        shown.push_back(i);
    }
    // With 12 entries and 8 rows, shown holds 0 to 7; a player at index 10 takes the last place
    // and is ranked 11, while one at index 3 is already there and nothing changes.
    if (yours >= shown.size() && yours < entries.size()) {
        shown.back() = yours;
    }
    for (std::size_t r = 0; r < _rows.size(); ++r) {
        Row& row = _rows[r];
        if (row.root == nullptr) {
            continue;
        }
        row.root->SetActive(r < shown.size());
        if (r >= shown.size()) {
            continue;
        }
        const LeaderboardEntry& entry = entries[shown[r]];
        SetNumber(*row.rank, static_cast<std::int64_t>(shown[r] + 1));
        // A player under the default name gets no suffix, which would read "You (you)".
        row.player->SetText(entry.you && entry.player != LocalGameServices::kDefaultPlayer
                                ? entry.player + " (you)"
                                : entry.player);
        SetNumber(*row.score, entry.score);
        row.background->color = entry.you ? _yourRowColor : _rowColor;
    }
    if (_empty != nullptr) {
        _empty->GetGameObject().SetActive(entries.empty());
    }
    _screen->SetActive(true);
}

void LeaderboardOverlay::Close() {
    if (_screen != nullptr) {
        _screen->SetActive(false);
    }
}

bool LeaderboardOverlay::IsShown() const {
    return _screen != nullptr && _screen->ActiveInHierarchy();
}

}  // namespace platform
