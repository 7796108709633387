#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "gameplay/notes/RailAvaiableInfo.h"

namespace engine {
class BoxCollider;
}

namespace gameplay {

// The three rails at the top of the screen (0, 1, 2 from the left). A rail is taken while a note
// (or gem) is still inside the spawn zone on it, so nothing is dropped on top of an object that
// has just appeared. Lives on the notes controller's object, next to the spawn zone's trigger.
class SpawnRailController : public engine::Component {
public:
    using Component::Component;

    static constexpr std::int32_t kRailCount = 3;

    // Moves this object, and the spawn zone with it, to the spawn point.
    void FitPositionToScreen(engine::Vector3 spawn);
    void SetRailNotAvaiable(std::int32_t id);
    void SetRailAvaiable(std::int32_t id);
    void ResetRails();
    [[nodiscard]] bool AreAllRailsOcuppied() const;
    // A free rail chosen uniformly among the free ones, or (false, -1) when all are taken.
    [[nodiscard]] RailAvaiableInfo GetRandomRailAvaiable();
    // "True/False/True/": each rail's free flag in order.
    [[nodiscard]] std::string ToString() const;

    void OnTriggerEnter(engine::BoxCollider& other) override;
    void OnTriggerExit(engine::BoxCollider& other) override;

    std::array<bool, kRailCount> _rails{true, true, true};
    std::int32_t _maxTrys = 10;

private:
    // The text of ToString written into buffer, so the frame loop can log it without allocating.
    std::string_view FormatRails(char* buffer, std::size_t size) const;
};

}  // namespace gameplay
