#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"

namespace gameplay {

// A fixed set of hidden copies of one template, made once by Spawn and never destroyed (they
// live as long as their parent). A copy is in use while its own active flag is set; GetObject
// shows a free one, ReturnObject hides it again. Nothing is created while a level plays.
class ObjectPooling {
public:
    ObjectPooling(engine::Prefab ObjectPrefab, std::int32_t amount, engine::GameObject& parent);

    // Makes _amountToPool copies at the world origin, under _parent, hidden.
    void Spawn();
    // A free copy chosen uniformly among the free ones, now shown; nullptr when all are in use.
    [[nodiscard]] engine::GameObject* GetObject();
    // Hides g if it is one of this pool's copies and in use; anything else changes nothing.
    void ReturnObject(engine::GameObject& g);
    // Up to numObjects free copies in pool order, left free: the caller shows them itself.
    [[nodiscard]] std::vector<engine::GameObject*> GetSomeObjects(std::int32_t numObjects) const;
    void ReturnAllObjects();

    template <typename T>
    [[nodiscard]] static T* GetComponent(engine::GameObject& objectInPool) {
        return objectInPool.GetComponent<T>();
    }

    [[nodiscard]] const std::vector<engine::GameObject*>& Objects() const { return _Objects; }

    engine::Prefab _ObjectPrefab;
    std::int32_t _amountToPool = 0;
    engine::GameObject* _parent = nullptr;
    std::vector<engine::GameObject*> _Objects;
};

// Effects taken from pools and playing: each with the pool it goes back to.
using PlayingEffects = std::vector<std::pair<engine::GameObject*, ObjectPooling*>>;

// Hands back to their pools the effects whose particles have all run out.
void ReturnFinishedEffects(PlayingEffects& playing);

}  // namespace gameplay
