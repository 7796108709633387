/*
 * Keeps one free flag per rail and hands out random free rails. Trigger events drive the flags: an
 * object entering the zone takes the rail named by its _id, and leaving gives it back. Requests
 * only read the flags, so a rail handed out stays free until something enters the zone on it or
 * SetRailNotAvaiable is called.
 */
#include "gameplay/notes/SpawnRailController.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/notes/SongNote.h"

namespace gameplay {

namespace {
// "False/" per rail, plus the terminating zero.
constexpr std::size_t kRailsTextSize = 6 * SpawnRailController::kRailCount + 1;

bool IsRail(std::int32_t id) {
    return id >= 0 && id < SpawnRailController::kRailCount;
}
}  // namespace

void SpawnRailController::FitPositionToScreen(engine::Vector3 spawn) {
    GetTransform().SetPosition(spawn);
}

// An object that never got a rail (id -1) leaves the flags alone rather than writing past them.
void SpawnRailController::SetRailNotAvaiable(std::int32_t id) {
    if (IsRail(id)) {
        _rails[static_cast<std::size_t>(id)] = false;
    }
}

void SpawnRailController::SetRailAvaiable(std::int32_t id) {
    if (IsRail(id)) {
        _rails[static_cast<std::size_t>(id)] = true;
    }
}

void SpawnRailController::ResetRails() {
    _rails.fill(true);
}

bool SpawnRailController::AreAllRailsOcuppied() const {
    for (bool free : _rails) {
        if (free) {
            return false;
        }
    }
    return true;
}

RailAvaiableInfo SpawnRailController::GetRandomRailAvaiable() {
    // This check must come before the draw loop, which would never end with no free rail to hit.
    if (AreAllRailsOcuppied()) {
        return RailAvaiableInfo(false, -1);
    }
    engine::Random& random = GetRuntime().GetRandom();
    // Taken rails are redrawn instead of shifting to a neighbour, which keeps the odds equal: with
    // rails 0 and 2 free, each is chosen half the time. The result indexes _rails, so it has to
    // stay below kRailCount.
    std::int32_t rail = random.Range(0, kRailCount);
    // _maxTrys only guards: a negative setting makes the first draw final and unusable.
    while (!_rails[static_cast<std::size_t>(rail)] && _maxTrys >= 0) {
        rail = random.Range(0, kRailCount);
    }
    return RailAvaiableInfo(_maxTrys >= 0, rail);
}

std::string SpawnRailController::ToString() const {
    char buffer[kRailsTextSize];
    return std::string(FormatRails(buffer, sizeof(buffer)));
}

// The returned view points into the caller's buffer and has no terminating zero, so it must be
// used before the buffer goes away.
std::string_view SpawnRailController::FormatRails(char* buffer, std::size_t size) const {
    std::size_t length = 0;
    for (bool free : _rails) {
        const char* text = free ? "True/" : "False/";
        const std::size_t n = std::strlen(text);
        // Stops before a word that would not fit whole, keeping one byte spare. Three taken rails
        // need 18 characters, which fit the 19-byte buffer.
        if (length + n >= size) {
            break;
        }
        std::memcpy(buffer + length, text, n);
        length += n;
    }
    return {buffer, length};
}

void SpawnRailController::OnTriggerEnter(engine::BoxCollider& other) {
    if (auto* note = other.GetGameObject().GetComponent<SongNote>()) {
        SetRailNotAvaiable(note->_id);
    }
    if (auto* gem = other.GetGameObject().GetComponent<Gem>()) {
        SetRailNotAvaiable(gem->_id);
    }
}

void SpawnRailController::OnTriggerExit(engine::BoxCollider& other) {
    if (auto* note = other.GetGameObject().GetComponent<SongNote>()) {
        SetRailAvaiable(note->_id);
    }
    if (auto* gem = other.GetGameObject().GetComponent<Gem>()) {
        SetRailAvaiable(gem->_id);
    }
    char buffer[kRailsTextSize];
    engine::Log::Info(FormatRails(buffer, sizeof(buffer)));
}

}  // namespace gameplay
