/*
 * Cycles through a list of skies by rewriting one shared material. A repeating call to BlendSkybox
 * draws a new index, SetSkybox swaps the pictures and resets the elapsed time, and the CrossFade
 * routine then blends the configured properties frame by frame. The index of the current sky moves
 * on only after the fade's loop has ended.
 */
#include "presentation/sky/BlendeableSkyboxs.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "presentation/sky/SkyboxBlendProperties.h"

namespace presentation {

void BlendeableSkyboxs::Awake() {
    // A change due while a cross-fade runs starts a second one beside it: both routines' frames
    // are made now and go to the recycling pool, so the changes never reach the heap in play.
    const engine::Routine first = CrossFade(0, 0, 0);
    const engine::Routine second = CrossFade(0, 0, 0);
}

void BlendeableSkyboxs::Start() {
    // The shared material begins as a copy of the starting sky; with an id outside the list it
    // keeps the properties it has.
    if (_currentSkyboxMat != nullptr && id >= 0 &&
        static_cast<std::size_t>(id) < _SkyboxMats.size()) {
        _currentSkyboxMat->CopyPropertiesFromMaterial(_SkyboxMats[static_cast<std::size_t>(id)]);
    }
}

void BlendeableSkyboxs::StartInfiniteBlendSkybox() {
    // The delay of 0 asks for the first change without waiting a full period. The lower limit of
    // 0.01 s keeps a blendTime of 0 from giving a repeat interval of 0.
    InvokeRepeating([this] { BlendSkybox(); }, 0.0f, std::max(blendTime, 0.01f));
}

void BlendeableSkyboxs::BlendSkybox() {
    const auto count = static_cast<std::int32_t>(_SkyboxMats.size());
    if (count < 2) {
        return;  // nothing else to change to
    }
    SetSkybox(id, GetRandomIndex(id, count));
}

std::int32_t BlendeableSkyboxs::GetRandomIndex(std::int32_t currentID, std::int32_t maxIndex) {
    engine::Random& random = _random;
    // With one sky the loop below could draw 0 for ever; here a count of 1 or 0 gives 0.
    if (maxIndex < 2) {
        return std::max(0, maxIndex - 1);
    }
    std::int32_t next = random.Range(0, maxIndex);
    // Drawing again keeps the remaining skies equally likely: with three skies and 1 current, the
    // result is 0 or 2.
    while (next == currentID) {
        next = random.Range(0, maxIndex);
    }
    return next;
}

void BlendeableSkyboxs::SetSkybox(std::int32_t oldID, std::int32_t newID) {
    const auto count = static_cast<std::int32_t>(_SkyboxMats.size());
    // CrossFade indexes the list and uses the material without checks, so bad input has to be
    // stopped here.
    if (_currentSkyboxMat == nullptr || oldID < 0 || newID < 0 || oldID >= count ||
        newID >= count) {
        return;
    }
    // The routine's loop reads this member, so it must be reset before the fade starts.
    time = 0.0f;
    const engine::Material& next = _SkyboxMats[static_cast<std::size_t>(newID)];
    for (const char* slot : kTextureSlots) {
        _currentSkyboxMat->SetTexture(slot, next.GetTexture(slot));
    }
    StartRoutine(CrossFade(oldID, newID, newID));
}

engine::Routine BlendeableSkyboxs::CrossFade(std::int32_t oldID, std::int32_t newID,
                                             std::int32_t target) {
    // Indices, not references: the list could be rewritten between frames.
    float t = 0.0f;
    // With a blendTime of 2, an elapsed 0.5 s gives t = 0.25. The last step usually passes 1, for
    // example 2.01 / 2 = 1.005, and the blend functions clamp it.
    while (time < blendTime) {
        time += GetRuntime().GetTime().DeltaTime();
        t = blendTime > 0.0f ? time / blendTime : 1.0f;
        const engine::Material& from = _SkyboxMats[static_cast<std::size_t>(oldID)];
        const engine::Material& to = _SkyboxMats[static_cast<std::size_t>(newID)];
        // Without a config no listed property changes, but the loop still runs its full time
        // before id moves on.
        if (_config != nullptr) {
            for (const std::string& name : _config->_colorPropertiesToBlend) {
                _currentSkyboxMat->SetColor(
                    name, BlendColorProperty(from.GetColor(name), to.GetColor(name), t));
            }
            for (const std::string& name : _config->_floatPropertiesToBlend) {
                _currentSkyboxMat->SetFloat(
                    name, BlendFloatProperty(from.GetFloat(name), to.GetFloat(name), t));
            }
        }
        co_await engine::NextFrame{};
    }
    const engine::Material& from = _SkyboxMats[static_cast<std::size_t>(oldID)];
    const engine::Material& to = _SkyboxMats[static_cast<std::size_t>(newID)];
    // The stars setting is written here whether or not the config lists it. If the new value is 0
    // or 1, the result is that value whatever t is.
    _currentSkyboxMat->SetFloat(kEnableStars, BlendFloatProperty(from.GetFloat(kEnableStars),
                                                                 to.GetFloat(kEnableStars), t));
    // BlendSkybox takes id as the sky to fade from, so it must not change before the loop is done.
    id = target;
}

engine::Color BlendeableSkyboxs::BlendColorProperty(engine::Color oldColor, engine::Color newColor,
                                                    float t) {
    const float k = std::clamp(t, 0.0f, 1.0f);
    return {oldColor.r + (newColor.r - oldColor.r) * k, oldColor.g + (newColor.g - oldColor.g) * k,
            oldColor.b + (newColor.b - oldColor.b) * k, oldColor.a + (newColor.a - oldColor.a) * k};
}

float BlendeableSkyboxs::BlendFloatProperty(float oldFloat, float newFLoat, float t) {
    if (oldFloat == newFLoat) {
        return oldFloat;
    }
    // Only the new value decides this: 0.4 to 1 jumps to 1 at once, while 1 to 0.4 blends and is
    // 0.7 at t = 0.5.
    if (newFLoat == 1.0f || newFLoat == 0.0f) {
        return newFLoat;
    }
    return oldFloat + (newFLoat - oldFloat) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace presentation
