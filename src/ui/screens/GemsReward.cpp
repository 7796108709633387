/*
 * Turns a reward amount into flying gems and credits the wallet as they land. Awake builds the
 * collector, Initialize supplies the wallet, and CollectRewardFrom starts a flight; its landings
 * come back through AddGem and its end through HandleCollectAnimFinished. Payment therefore
 * follows the animation, and a gem that never lands is never paid.
 */
#include "ui/screens/GemsReward.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "gameplay/gems/GemsController.h"
#include "ui/screens/GemsCollector.h"

namespace ui {

void GemsReward::Awake() {
    if (!GemPrefab) {
        engine::Log::WarningFormat(
            "GemsReward on '%s' has no GemPrefab, so rewards fly no gems and pay nothing; give it "
            "the gem picture's template.",
            GetGameObject().Name().c_str());
        // The collector stays null, which CollectRewardFrom and OnDestroy both check for.
        return;
    }
    _gemsCollector = std::make_unique<GemsCollector>(GetGameObject(), GemPrefab);
    _gemsCollector->OnGemFinishedPath.Subscribe(this, &GemsReward::AddGem);
    _gemsCollector->OnAllGemsFinishedPath.Subscribe(this, &GemsReward::HandleCollectAnimFinished);
}

void GemsReward::OnDestroy() {
    // Null when Awake found no prefab, in which case nothing was subscribed.
    if (_gemsCollector != nullptr) {
        _gemsCollector->OnGemFinishedPath.Unsubscribe(this, &GemsReward::AddGem);
        _gemsCollector->OnAllGemsFinishedPath.Unsubscribe(this,
                                                          &GemsReward::HandleCollectAnimFinished);
        // The pictures may sit on a canvas that outlives this component; their flights end here.
        _gemsCollector->StopAll();
    }
}

void GemsReward::Initialize(gameplay::GemsController& gemsController, std::int32_t /*rewardAmount*/,
                            std::int32_t /*extraRewardAmount*/) {
    _gemsController = &gemsController;
}

void GemsReward::CollectRewardFrom(std::int32_t amount, const engine::Transform& spawn) {
    if (_gemsCollector == nullptr) {
        return;
    }
    if (_canvas == nullptr || _destiny == nullptr) {
        engine::Log::WarningFormat(
            "GemsReward on '%s' needs a canvas and a destination for its gems; %d gems are not "
            "paid. Set _canvas and _destiny (the gem counter's icon).",
            GetGameObject().Name().c_str(), amount);
        return;
    }
    // When no gem sets off, for instance for an amount of 0, this call leads to no landing and no
    // finished event.
    _gemsCollector->CollectCoins(amount, spawn, *_canvas, *_destiny);
}

void GemsReward::AddGem() {
    if (_gemsController == nullptr) {
        if (!_warnedNoWallet) {
            // Landings come one by one, so without this flag a reward of 50 gems would log the
            // same warning 50 times.
            _warnedNoWallet = true;
            engine::Log::WarningFormat(
                "GemsReward on '%s' has no wallet: landed gems are not counted. Hand it the gem "
                "counter's wallet at set-up.",
                GetGameObject().Name().c_str());
        }
        return;
    }
    // One per landing: a flight of 20 gems makes 20 calls. The last is made before
    // OnCollectionAnimFinished, so its listeners see the full amount added.
    _gemsController->AddGems(1);
}

void GemsReward::HandleCollectAnimFinished() {
    OnCollectionAnimFinished.Raise();
}

}  // namespace ui
