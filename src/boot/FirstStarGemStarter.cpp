/*
 * Turns the playing song's position into earned stars in the song's record, and the record's first
 * star into gem spawning. Both pointers stay null until Initialize, and until then Update does
 * nothing.
 */
#include "boot/FirstStarGemStarter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"

namespace boot {

namespace {
constexpr float kMaxStars = 3.0f;
// The bar's margin: star k lights from (k - 0.01) / 3 of the clip.
constexpr float kStarLead = 0.01f;
}  // namespace

void FirstStarGemStarter::Initialize(gameplay::GameManager& gameManager, data::SongData& songData) {
    _gameManager = &gameManager;
    _songData = &songData;
}

void FirstStarGemStarter::Update() {
    if (_gameManager == nullptr || _songData == nullptr) {
        return;
    }
    const gameplay::GameplayControllers* controllers = _gameManager->GetGameplayControllers();
    if (controllers == nullptr || controllers->_playableSong == nullptr ||
        !controllers->_playableSong->IsPlaying()) {
        return;
    }
    const engine::AudioSource& source = *controllers->_playableSong->_source;
    const auto& clip = source.Clip();
    // Written as a negated comparison so that a NaN length is turned away along with zero, before
    // the division.
    if (!clip || !(clip->Length() > 0.0f)) {
        return;
    }
    const float progress = std::clamp(source.Time() / clip->Length(), 0.0f, 1.0f);
    // At progress 0.5 this is floor(1.51) = 1. The clamp caps progress at 1, where floor(3.01)
    // gives 3, so the lead can't produce a fourth star.
    const std::int32_t earned =
        static_cast<std::int32_t>(std::floor(progress * kMaxStars + kStarLead));
    _songData->_stars = std::max(_songData->_stars, earned);
    // Stars kept from an earlier play count too, so such a song starts gems on its first playing
    // frame.
    if (_songData->_stars > 0 && !controllers->_gemsSpawner._active) {
        controllers->_gemsSpawner.StartRandomSpawn();
    }
}

}  // namespace boot
