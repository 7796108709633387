/*
 * Writes the two menu scores as text each time Show is called, skipping a text that is not set.
 */
#include "ui/menu/MainMenuScoresUI.h"

#include <array>

#include "data/UserData.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace ui {

void MainMenuScoresUI::Show(const data::UserData& userData) {
    std::array<char, 32> buffer{};
    if (_lastSongScoreText != nullptr) {
        // A missing last song becomes -1, so it takes the same blank branch as a stored negative
        // score. A score of 0 still counts as played and is shown.
        const float score =
            userData._lastSongPlayed != nullptr ? userData._lastSongPlayed->_score : -1.0f;
        // A negative score means no song was played since the last save.
        if (score >= 0.0f) {
            _lastSongScoreText->SetText(engine::ShortestText(score, buffer.data(), buffer.size()));
        } else {
            _lastSongScoreText->SetText(" ");
        }
    }
    if (_highestScoreText != nullptr) {
        _highestScoreText->SetText(engine::ShortestText(userData.GetHighestScoreOfAllSongs(),
                                                        buffer.data(), buffer.size()));
    }
}

}  // namespace ui
