/*
 * Runs one level at a time on a built gameplay scene, passing each stage on to the song, notes,
 * hit area, gems, score and HP. InitialSetUp comes first and once, then InitializeGame and
 * StartGame for each level, and DestroyLevel before the next. Running out of HP ends the level
 * through LooseGame, after which ContinuePlayingGame can revive it. Update watches the song's
 * progress to start the gems.
 */
#include "boot/InterimLevelDriver.h"

#include "boot/GameplaySceneBuilder.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace boot {

namespace {
constexpr std::int32_t kMaxHP = 100;
}

InterimLevelDriver::~InterimLevelDriver() = default;

// The score controller doubles as the "already set up" mark, so a second call is ignored and the
// first scene stays in use.
void InterimLevelDriver::InitialSetUp(GameplayScene& scene) {
    if (_scoreController) {
        return;
    }
    _scene = &scene;
    _scoreController = std::make_unique<gameplay::ScoreController>();
    _hpController = std::make_unique<gameplay::HPController>(kMaxHP, *scene.hitArea);
}

// The song is made first because the notes controller takes it, and the hit area is initialized
// before being handed to the notes and the score.
void InterimLevelDriver::InitializeGame(const gameplay::HitAreaInfo& hitAreaInfo,
                                        const gameplay::Song& song, float highscore,
                                        const gameplay::Difficult& difficult,
                                        gameplay::GemsController& gemsController) {
    GameplayScene& scene = *_scene;
    engine::GameObject& songObject =
        GetRuntime().Instantiate(scene.playableSongPrefab, &GetTransform());
    _playableSong = songObject.GetComponent<gameplay::PlayableSong>();
    _playableSong->Initialize(song._clip, song._rythmData, difficult);
    scene.hitArea->Initialize(hitAreaInfo, *scene.notesController);
    scene.notesController->Initialize(
        *scene.hitArea, _secondsToArriveHitArea / difficult._speedMultiplier, *_playableSong);
    _scoreController->Initialize(*scene.hitArea, highscore);
    scene.gemsSpawner->Initialize(gemsController, *scene.notesController->_notesSpawner);
    // Paired with Desubscribe, which DestroyLevel calls.
    _hpController->OnDead.Subscribe(this, &InterimLevelDriver::LooseGame);
    _hasStar = false;
    _lost = false;
}

void InterimLevelDriver::StartGame() {
    _playableSong->StartGame();
}

// Listeners are told last, so they find the level already stopped and marked as lost.
void InterimLevelDriver::LooseGame() {
    FinishGame();
    _lost = true;
    OnLevelLost.Raise();
}

void InterimLevelDriver::FinishGame() {
    _scene->notesController->HandleLevelFinished();
    _playableSong->HandleLevelFinished();
    _scene->hitArea->HandleLevelFinished();
    _scene->gemsSpawner->StopRandomSpawn();
}

void InterimLevelDriver::ContinuePlayingGame() {
    _playableSong->HandleContinueLevel();
    _scene->notesController->HandleLevelContinue();
    _hpController->_hp.RestartHP();
    _scene->gemsSpawner->StartRandomSpawn();
    _lost = false;
}

// Clearing the song pointer makes Update idle until the next InitializeGame, and a repeated call
// won't destroy the song twice.
void InterimLevelDriver::DestroyLevel() {
    if (_playableSong != nullptr) {
        GetRuntime().Destroy(_playableSong->GetGameObject());
    }
    _scene->notesController->HandleDestroyLevel();
    _hpController->_hp.RestartHP();
    _scoreController->HandleLevelDestroy(*_scene->hitArea);
    Desubscribe();
    _playableSong = nullptr;
}

void InterimLevelDriver::Desubscribe() {
    _hpController->OnDead.Unsubscribe(this, &InterimLevelDriver::LooseGame);
}

void InterimLevelDriver::Update() {
    if (_playableSong == nullptr || _playableSong->_source == nullptr ||
        !_playableSong->IsPlaying()) {
        return;
    }
    const engine::AudioSource& source = *_playableSong->_source;
    const auto& clip = source.Clip();
    // Once set, the star stays for the level even if the song's time jumps back. Checking the
    // length first avoids dividing by zero.
    if (!_hasStar && clip && clip->Length() > 0.0f &&
        source.Time() / clip->Length() >= kFirstStarProgress) {
        _hasStar = true;
    }
    // Asking for _active keeps a running spawner from being restarted each frame.
    if (_hasStar && !_scene->gemsSpawner->_active) {
        _scene->gemsSpawner->StartRandomSpawn();
    }
}

}  // namespace boot
