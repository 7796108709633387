/*
 * Fills one difficulty entry with its name and the song's highscore, using the difficulty's id as
 * the index into the song's highscores, and reports a press with a pointer to its own difficulty.
 */
#include "ui/menu/DifficultUI.h"

#include <array>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace ui {

void DifficultUI::Initialize(data::SongData& initialData) {
    UpdateData(initialData);
    if (_nameText != nullptr) {
        _nameText->SetText(_difficult._name);
    }
}

void DifficultUI::UpdateData(data::SongData& newData) {
    // Stored before the early returns, so the entry follows the new song even when no highscore
    // can be shown.
    songData = &newData;
    if (_highscoreText == nullptr) {
        return;
    }
    const auto id = _difficult._id;
    // The null test must come first. With three highscores, ids 0 to 2 pass and 3 is refused.
    if (newData._highscores == nullptr || id < 0 ||
        static_cast<std::size_t>(id) >= newData._highscores->size()) {
        // A difficulty id the record has no highscore for: nothing to show rather than a read
        // past the array.
        engine::Log::WarningFormat("Difficulty \"%s\" has id %d, which no highscore of \"%s\" has",
                                   _difficult._name.c_str(), static_cast<int>(id),
                                   newData._name.c_str());
        _highscoreText->SetText("");
        return;
    }
    std::array<char, 32> buffer{};
    _highscoreText->SetText(engine::ShortestText(
        (*newData._highscores)[static_cast<std::size_t>(id)], buffer.data(), buffer.size()));
}

void DifficultUI::DifficultChosen() {
    OnDifficultChosen.Raise(&_difficult);
}

}  // namespace ui
