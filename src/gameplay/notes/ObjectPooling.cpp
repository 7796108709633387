/*
 * Reuses a fixed set of scene objects by switching their active flag, which is the only record of
 * what is in use. Spawn has to run before the other calls are of use. Hiding a copy by any other
 * route therefore also frees it. ReturnFinishedEffects builds on this for effects that end by
 * themselves.
 */
#include "gameplay/notes/ObjectPooling.h"

#include <algorithm>
#include <utility>

#include "engine/core/Random.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Transform.h"

namespace gameplay {

ObjectPooling::ObjectPooling(engine::Prefab ObjectPrefab, std::int32_t amount,
                             engine::GameObject& parent)
    : _ObjectPrefab(std::move(ObjectPrefab)), _amountToPool(amount), _parent(&parent) {}

void ObjectPooling::Spawn() {
    // A second call would forget the earlier copies without destroying them, so call this once per
    // pool.
    _Objects = {};
    // A negative amount would become a huge size in the cast, hence the clamp; the loop below then
    // makes nothing.
    _Objects.reserve(static_cast<std::size_t>(std::max<std::int32_t>(_amountToPool, 0)));
    engine::Runtime& runtime = _parent->GetRuntime();
    for (std::int32_t i = 0; i < _amountToPool; ++i) {
        engine::GameObject& copy = runtime.Instantiate(_ObjectPrefab, engine::Vector3::Zero(),
                                                       engine::Quaternion::Identity());
        copy.GetTransform().SetParent(&_parent->GetTransform(), true);
        copy.SetActive(false);
        _Objects.push_back(&copy);
    }
}

engine::GameObject* ObjectPooling::GetObject() {
    bool anyFree = false;
    for (engine::GameObject* copy : _Objects) {
        if (!copy->ActiveSelf()) {
            anyFree = true;
            break;
        }
    }
    // The draw below repeats until it meets a free copy and would never end in a full pool. With
    // 14 of 15 copies in use it takes 15 draws on average.
    if (!anyFree) {
        return nullptr;
    }
    engine::Random& random = _parent->GetRuntime().GetRandom();
    const auto count = static_cast<std::int32_t>(_Objects.size());
    engine::GameObject* chosen = nullptr;
    do {
        chosen = _Objects[static_cast<std::size_t>(random.Range(0, count))];
    } while (chosen->ActiveSelf());
    chosen->SetActive(true);
    return chosen;
}

void ObjectPooling::ReturnObject(engine::GameObject& g) {
    for (engine::GameObject* copy : _Objects) {
        if (copy->ActiveSelf() && copy == &g) {
            copy->SetActive(false);
            return;
        }
    }
}

std::vector<engine::GameObject*> ObjectPooling::GetSomeObjects(std::int32_t numObjects) const {
    std::vector<engine::GameObject*> some;
    for (engine::GameObject* copy : _Objects) {
        // Zero or less gives an empty list. Nothing is reserved, so a second call returns the same
        // copies unless the caller has shown them.
        if (static_cast<std::int32_t>(some.size()) >= numObjects) {
            break;
        }
        if (!copy->ActiveSelf()) {
            some.push_back(copy);
        }
    }
    return some;
}

void ObjectPooling::ReturnAllObjects() {
    for (engine::GameObject* copy : _Objects) {
        if (copy->ActiveSelf()) {
            copy->SetActive(false);
        }
    }
}

void ReturnFinishedEffects(PlayingEffects& playing) {
    // An effect still alive stays in the list. One without a ParticleEffect goes back at once, as
    // there is nothing to wait for. The entry is erased, but the copy lives on in its pool.
    std::erase_if(playing, [](const std::pair<engine::GameObject*, ObjectPooling*>& entry) {
        auto* burst = entry.first->GetComponent<engine::ParticleEffect>();
        if (burst != nullptr && burst->IsAlive()) {
            return false;
        }
        if (burst != nullptr) {
            burst->Stop();
        }
        entry.second->ReturnObject(*entry.first);
        return true;
    });
}

}  // namespace gameplay
