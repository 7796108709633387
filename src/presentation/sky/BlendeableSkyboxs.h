#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/fx/Material.h"
#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"

namespace presentation {

struct SkyboxBlendProperties;

// Changes the sky every blendTime seconds: picks another sky at random and cross-fades the
// scene's sky material towards it, rewriting its properties in place (the renderer keeps
// drawing the one material). Pictures swap at once; colours and floats blend; values of exactly
// 0 or 1 are switches and flip at the first step.
class BlendeableSkyboxs : public engine::Component {
public:
    explicit BlendeableSkyboxs(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Start() override;

    void StartInfiniteBlendSkybox();
    void BlendSkybox();
    [[nodiscard]] std::int32_t GetRandomIndex(std::int32_t currentID, std::int32_t maxIndex);
    void SetSkybox(std::int32_t oldID, std::int32_t newID);
    [[nodiscard]] static engine::Color BlendColorProperty(engine::Color oldColor,
                                                          engine::Color newColor, float t);
    [[nodiscard]] static float BlendFloatProperty(float oldFloat, float newFLoat, float t);

    std::vector<engine::Material> _SkyboxMats;
    engine::Material* _currentSkyboxMat = nullptr;
    std::int32_t id = 0;
    float blendTime = 2.0f;
    const SkyboxBlendProperties* _config = nullptr;
    float time = 0.0f;

    static constexpr std::array<const char*, 7> kTextureSlots = {
        "_BackgroundCubemap", "_PatternCubemap", "_StarsCubemap", "_TwinklingTexture",
        "_SunTexture",        "_MoonTexture",    "_CloudsCubemap"};
    static constexpr const char* kEnableStars = "_EnableStars";

    // Its own numbers: a change of sky never shifts the game's random sequence.
    engine::Random _random{0x5C1E5u};

private:
    engine::Routine CrossFade(std::int32_t oldID, std::int32_t newID, std::int32_t target);
};

}  // namespace presentation
