#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Prefab.h"
#include "gameplay/notes/ObjectPooling.h"

namespace engine {
class Canvas;
class GameObject;
class Transform;
}  // namespace engine

namespace ui {

// The flying gems of a reward: pictures from a pool that burst out around a point, then fly
// one by one to a destination; each landing is reported once and the picture goes back to the
// pool. The pool is filled once and never grows, so a reward flies at most kPoolSize gems.
class GemsCollector {
public:
    static constexpr std::int32_t kPoolSize = 75;

    // Fills the pool under `spawn` now.
    GemsCollector(engine::GameObject& spawn, const engine::Prefab& GemPrefab);
    GemsCollector(const GemsCollector&) = delete;
    GemsCollector& operator=(const GemsCollector&) = delete;

    // Flies up to `amount` free gems from parentRef's place to dest's; nothing for 0 or less.
    void CollectCoins(std::int32_t amount, const engine::Transform& parentRef,
                      engine::Canvas& canvas, const engine::Transform& dest);
    // Sends every gem of the current collection that is still bursting towards dest.
    void DoPathToCoinController(const engine::Transform& dest);
    void OnCoinFinishedPath(engine::GameObject& coin, std::int32_t maxGems);

    // Gems of the current collection still on their way.
    [[nodiscard]] std::int32_t GemsInFlight() const;
    // Stops every flight where it stands (no landing is reported); for the owner's end.
    void StopAll();

    engine::Event<> OnGemFinishedPath;
    engine::Event<> OnAllGemsFinishedPath;

    engine::Vector2 minMaxDistance{0.1f, 0.3f};  // fractions of the screen width
    float _expandTime = 0.6f;                    // seconds
    float _pathTime = 0.5f;                      // seconds, the longest flight
    gameplay::ObjectPooling _gemsPool;
    std::vector<engine::GameObject*> _gemsToAnimate;
    std::int32_t gemFinishedAnimCount = 0;

private:
    // Taken while the pictures live: at the owner's end some may already be gone (destroyed
    // with their canvas, or as children before their parent), and only these addresses are
    // needed to stop their flights.
    std::vector<const engine::Transform*> _gemTransforms;

    // The gems [first, end) of _gemsToAnimate, one burst's worth, set off towards dest.
    void DoPathToCoinController(const engine::Transform& dest, std::size_t first, std::size_t end);
};

}  // namespace ui
