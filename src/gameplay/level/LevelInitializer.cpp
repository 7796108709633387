/*
 * Creates the long-lived controller bag and, for each level, a song object that the bag's
 * controllers are then wired to. InitializeGame must succeed before StartGame has a song to start.
 * Difficulty enters in three places: the song itself, the look-ahead of the notes and the best
 * score to beat.
 */
#include "gameplay/level/LevelInitializer.h"

#include <cmath>
#include <utility>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

namespace {

// The song's best score at this difficulty; 0 for a record without one.
float HighscoreAt(const data::SongData& songData, const Difficult& difficult) {
    // The null test must come before the size is read, and the sign test keeps a negative id from
    // being cast to a huge index. With three scores, ids 0 to 2 are read, while 3 or -1 gives the
    // warning and 0.
    if (songData._highscores == nullptr || difficult._id < 0 ||
        static_cast<std::size_t>(difficult._id) >= songData._highscores->size()) {
        engine::Log::WarningFormat(
            "Song record '%s' has no highscore for difficulty '%s' (id %d); the level starts "
            "with a best score of 0.",
            songData._name.c_str(), difficult._name.c_str(), difficult._id);
        return 0.0f;
    }
    return (*songData._highscores)[static_cast<std::size_t>(difficult._id)];
}

}  // namespace

LevelInitializer::LevelInitializer(engine::Prefab playableSongPrefab)
    : PlayableSongPrefab(std::move(playableSongPrefab)) {}

// The score and health controllers are made here and their ownership moves into the bag. No song
// exists yet, so the bag starts with a null one until InitializeGame sets it.
std::unique_ptr<GameplayControllers> LevelInitializer::CreateGampleayControllers(
    NotesController& notesController, LevelPlant* plantController, HitArea& hitArea,
    GemsSpawner& gemsSpawner) const {
    auto scoreController = std::make_unique<ScoreController>();
    auto hpController = std::make_unique<HPController>(_maxHP, hitArea);
    return std::make_unique<GameplayControllers>(notesController, plantController, hitArea,
                                                 std::move(scoreController),
                                                 std::move(hpController), gemsSpawner);
}

bool LevelInitializer::InitializeGame(const HitAreaInfo& hitAreaInfo,
                                      GameplayControllers& controllers, const Song& currentSong,
                                      const data::SongData& songData, const Difficult& difficult,
                                      engine::GameObject& parent,
                                      GemsController& gemsController) const {
    engine::GameObject& copy =
        parent.GetRuntime().Instantiate(PlayableSongPrefab, &parent.GetTransform());
    auto* song = copy.GetComponent<PlayableSong>();
    // Checked before any controller is touched, so a failure leaves the bag as it was; the useless
    // copy is destroyed rather than left under the parent.
    if (song == nullptr) {
        engine::Log::WarningFormat(
            "The playable-song template '%s' makes no PlayableSong, so no level is set up; give "
            "the game manager a template with one.",
            PlayableSongPrefab.name.c_str());
        parent.GetRuntime().Destroy(copy);
        return false;
    }
    // The song is initialised first because the notes controller below receives it by reference.
    song->Initialize(currentSong._clip, currentSong._rythmData, difficult);
    controllers._hitArea.Initialize(hitAreaInfo, controllers._notesController);
    controllers._notesController.Initialize(
        controllers._hitArea, GetSecondsFromDifficulty(_secondsToArriveHitArea, difficult), *song);
    // The plant gets the score controller before that controller's own Initialize runs for this
    // level, so an implementation should not read the level's scores at this point.
    if (controllers._plantController != nullptr) {
        controllers._plantController->Initialize(controllers._hitArea,
                                                 controllers._scoreController);
    }
    controllers.SetPlayableSong(song);
    controllers._scoreController.Initialize(controllers._hitArea, HighscoreAt(songData, difficult));
    // Comes after the notes controller's Initialize. Without a notes spawner the gem spawner is
    // not initialised, yet the level still counts as set up.
    if (NotesSpawner* spawner = controllers._notesController.GetNotesSpawner()) {
        controllers._gemsSpawner.Initialize(gemsController, *spawner);
    }
    return true;
}

void LevelInitializer::StartGame(GameplayControllers& controllers) const {
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->StartGame();
    }
}

// Divides the look-ahead by the speed: 2 seconds become 1 at speed 2, and 4 at speed 0.5.
float LevelInitializer::GetSecondsFromDifficulty(float normalSeconds, const Difficult& difficult) {
    // Zero would divide by zero, a negative speed would give a negative time and infinity a time
    // of 0. NaN passes the <= test unnoticed, hence isfinite.
    if (!std::isfinite(difficult._speedMultiplier) || difficult._speedMultiplier <= 0.0f) {
        engine::Log::WarningFormat(
            "Difficulty '%s' has speed multiplier %g; notes keep the look-ahead of speed 1. Give "
            "it a speed above 0.",
            difficult._name.c_str(), static_cast<double>(difficult._speedMultiplier));
        return normalSeconds;
    }
    return normalSeconds / difficult._speedMultiplier;
}

}  // namespace gameplay
