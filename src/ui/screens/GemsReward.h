#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "ui/screens/GemsCollector.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine
namespace gameplay {
class GemsController;
}

namespace ui {

// Pays a reward as flying gems: the pictures burst out of a label and fly to the gem counter,
// and the wallet gains one gem per picture that lands.
class GemsReward : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(GemsReward)
    using Component::Component;

    void Awake() override;
    void OnDestroy() override;

    // Keeps only the wallet; the amounts belong to the screen.
    void Initialize(gameplay::GemsController& gemsController, std::int32_t rewardAmount,
                    std::int32_t extraRewardAmount);
    void CollectRewardFrom(std::int32_t amount, const engine::Transform& spawn);
    void AddGem();
    void HandleCollectAnimFinished();

    engine::Event<> OnCollectionAnimFinished;

    engine::Prefab GemPrefab;
    engine::Canvas* _canvas = nullptr;
    engine::Transform* _destiny = nullptr;
    gameplay::GemsController* _gemsController = nullptr;
    std::unique_ptr<GemsCollector> _gemsCollector;

private:
    bool _warnedNoWallet = false;
};

}  // namespace ui
