/*
 * Flies pooled gem pictures in two stages: a joint burst around the source, then a separate flight
 * for each gem to the destination. _gemsToAnimate lists the gems of the running collection and
 * gemFinishedAnimCount how many have landed; the two are only meaningful together. Overlapping
 * calls append to the same list, which is emptied when the last gem lands.
 */
#include "ui/screens/GemsCollector.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Screen.h"

namespace ui {

namespace {

// A UI object's place follows its rect only once the rect is laid out; a screen shown in this
// very frame has not been yet.
engine::Vector3 WorldPositionNow(const engine::Transform& transform) {
    if (auto* rect = transform.GetGameObject().GetComponent<engine::RectTransform>()) {
        rect->Sync();
    }
    return transform.Position();
}

}  // namespace

GemsCollector::GemsCollector(engine::GameObject& spawn, const engine::Prefab& GemPrefab)
    : _gemsPool(GemPrefab, kPoolSize, spawn) {
    _gemsPool.Spawn();
    // Room for every picture, so no collection allocates.
    _gemsToAnimate.reserve(static_cast<std::size_t>(kPoolSize));
    _gemTransforms.reserve(static_cast<std::size_t>(kPoolSize));
    for (engine::GameObject* gem : _gemsPool.Objects()) {
        _gemTransforms.push_back(&gem->GetTransform());
    }
}

void GemsCollector::CollectCoins(std::int32_t amount, const engine::Transform& parentRef,
                                 engine::Canvas& canvas, const engine::Transform& dest) {
    // A collection that starts while another still flies joins it: every gem keeps its own
    // single flight, so each picture lands, and pays, exactly once.
    if (_gemsToAnimate.empty()) {
        gemFinishedAnimCount = 0;
    }
    // Marks where this call's gems begin. If 3 are already listed and 2 join, this burst owns
    // indices 3 and 4, and the earlier gems are left alone.
    const std::size_t first = _gemsToAnimate.size();
    for (engine::GameObject* gem : _gemsPool.Objects()) {
        // Tested before taking a gem, so an amount of 0 or less takes none. If fewer pictures are
        // free than asked for, only those fly and the rest are not queued.
        if (static_cast<std::int32_t>(_gemsToAnimate.size() - first) >= amount) {
            break;
        }
        if (!gem->ActiveSelf()) {
            _gemsToAnimate.push_back(gem);
        }
    }
    const std::size_t end = _gemsToAnimate.size();
    if (first == end) {
        return;
    }

    engine::Runtime& runtime = canvas.GetRuntime();
    engine::Random& random = runtime.GetRandom();
    const auto width = static_cast<float>(runtime.GetScreen().Width());
    const engine::Vector3 from = WorldPositionNow(parentRef);
    engine::Sequence burst = engine::NewSequence(canvas.GetTransform());
    for (std::size_t i = first; i < end; ++i) {
        engine::GameObject& gem = *_gemsToAnimate[i];
        engine::Transform& t = gem.GetTransform();
        gem.SetActive(true);
        t.SetParent(&canvas.GetTransform(), false);
        t.SetPosition(from);
        t.SetLocalScale(engine::Vector3::One());
        const float rx = random.Range(-1.0f, 1.0f);
        const float ry = random.Range(-1.0f, 1.0f);
        // With the default distances and a screen 1000 wide, r lies between 100 and 300; rx = 0.5
        // and r = 200 shift the gem by 100. Both axes share r but have their own factor, so gems
        // scatter in all directions.
        const float r = random.Range(minMaxDistance.x * width, minMaxDistance.y * width);
        burst.Join(
            engine::TweenPosition(t, {from.x + rx * r, from.y + ry * r, from.z}, _expandTime));
    }
    // Held by address until the burst completes, so the destination must outlive it. The indices
    // stay valid because the list isn't cleared while these gems have yet to land.
    const engine::Transform* destination = &dest;
    burst.OnComplete(
        [this, destination, first, end] { DoPathToCoinController(*destination, first, end); });
}

void GemsCollector::DoPathToCoinController(const engine::Transform& dest) {
    DoPathToCoinController(dest, 0, _gemsToAnimate.size());
}

void GemsCollector::DoPathToCoinController(const engine::Transform& dest, std::size_t first,
                                           std::size_t end) {
    end = std::min(end, _gemsToAnimate.size());
    if (first >= end) {
        return;
    }
    engine::Random& random = dest.GetGameObject().GetRuntime().GetRandom();
    const engine::Vector3 to = WorldPositionNow(dest);
    for (std::size_t i = first; i < end; ++i) {
        engine::GameObject* gem = _gemsToAnimate[i];
        // With the default _pathTime each flight lasts between 0.25 and 0.5 seconds, so gems that
        // leave together land spread out.
        const float t = random.Range(0.5f * _pathTime, _pathTime);
        engine::TweenPosition(gem->GetTransform(), to, t).OnComplete([this, gem] {
            // The size is read at landing, not at take-off: if 2 gems join 3 that are flying, all
            // landings after that compare against 5, and the end is reported once for the whole
            // group.
            OnCoinFinishedPath(*gem, static_cast<std::int32_t>(_gemsToAnimate.size()));
        });
    }
}

void GemsCollector::OnCoinFinishedPath(engine::GameObject& coin, std::int32_t maxGems) {
    gemFinishedAnimCount += 1;
    _gemsPool.ReturnObject(coin);
    OnGemFinishedPath.Raise();
    if (gemFinishedAnimCount >= maxGems) {
        // Cleared before the event, so a listener that starts a new collection finds an empty list
        // and the count restarts at 0.
        _gemsToAnimate.clear();
        OnAllGemsFinishedPath.Raise();
    }
}

std::int32_t GemsCollector::GemsInFlight() const {
    // The landed count keeps its last value after the list is cleared, so without this test 5
    // landed gems would give -5. During a run, 5 listed and 1 landed gives 4.
    if (_gemsToAnimate.empty()) {
        return 0;
    }
    return static_cast<std::int32_t>(_gemsToAnimate.size()) - gemFinishedAnimCount;
}

void GemsCollector::StopAll() {
    if (_gemsPool._parent == nullptr) {
        return;
    }
    engine::TweenManager& tweens = _gemsPool._parent->GetRuntime().Tweens();
    for (const engine::Transform* gem : _gemTransforms) {
        tweens.Kill(gem);
    }
}

}  // namespace ui
