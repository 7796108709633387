#include "boot/prefabs/PlantPrefab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "boot/prefabs/FeedbackPrefabs.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/SpriteRenderer.h"
#include "presentation/fx/PlantVFXController.h"
#include "presentation/plant/DanceTempo.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/plant/PlantFace.h"
#include "presentation/plant/PlantGrowAnimationController.h"

namespace boot {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Behind the rails and the band, so the notes always read over the plant.
constexpr std::int32_t kOrder = -60;

constexpr Color Hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            a};
}

// The face's warm yellow: the pale art of the disc and the mouth's cover is tinted with it (the
// growth clip warms it from the seed's brown as the plant blooms).
constexpr Color kFace = Hex(0xFFD66B);
constexpr float kStemLength = 2.6f;

GameObject& Child(engine::Runtime& runtime, GameObject& parent, const char* name, Vector3 at,
                  float angleDeg = 0.0f) {
    GameObject& o = runtime.CreateObject(name, &parent.GetTransform());
    o.GetTransform().SetLocalPosition(at);
    if (angleDeg != 0.0f) {
        o.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, angleDeg});
    }
    return o;
}

// A part drawn from content/art/<art>.svg, `size` across and up; its colour tints the art.
engine::SpriteRenderer& Part(engine::Runtime& runtime, GameObject& parent, const char* name,
                             const char* art, Vector3 at, Vector2 size, std::int32_t order,
                             Color tint = Color::White()) {
    GameObject& o = Child(runtime, parent, name, at);
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.spriteName = art;
    s.color = tint;
    s.size = size;
    s.sortingOrder = kOrder + order;
    return s;
}

// A leaf on a pivot at the stem: the blade reaches out along +x (or, mirrored, -x), so a
// rotation of the pivot lifts or droops it from where it grows.
void Leaf(engine::Runtime& runtime, GameObject& stem, const char* name, Vector3 at, float side,
          float angleDeg, float size) {
    GameObject& pivot = Child(runtime, stem, name, at, angleDeg);
    auto& blade = Part(runtime, pivot, "Blade", "plant_leaf", {side * 0.45f * size, 0.0f, 0.0f},
                       {0.95f * size, 0.4f * size}, 3);
    blade.GetTransform().SetLocalScale({side, 1.0f, 1.0f});
}

void Face(engine::Runtime& runtime, GameObject& head, presentation::PlantFace* face) {
    GameObject& f = Child(runtime, head, "Face", {0.0f, 0.0f, 0.0f});
    std::array<GameObject*, 2> eyes{};
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -0.2f : 0.2f;
        eyes[static_cast<std::size_t>(i)] = &Part(runtime, f, i == 0 ? "EyeL" : "EyeR", "plant_eye",
                                                  {x, 0.08f, 0.0f}, {0.16f, 0.24f}, 12)
                                                 .GetGameObject();
        Part(runtime, f, i == 0 ? "CheekL" : "CheekR", "plant_cheek", {x * 1.65f, -0.1f, 0.0f},
             {0.17f, 0.1f}, 12, {1.0f, 1.0f, 1.0f, 0.6f});
        // Hidden until the crying clip fades them in.
        Part(runtime, f, i == 0 ? "TearL" : "TearR", "plant_tear", {x * 1.05f, -0.02f, 0.0f},
             {0.1f, 0.16f}, 16, {1.0f, 1.0f, 1.0f, 0.0f});
        // Raised inner ends: a worried brow.
        auto& brow = Part(runtime, f, i == 0 ? "BrowL" : "BrowR", "plant_brow", {x, 0.27f, 0.0f},
                          {0.17f, 0.04f}, 12, {1.0f, 1.0f, 1.0f, 0.0f});
        brow.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, i == 0 ? 18.0f : -18.0f});
    }
    // The mouth is open, with a cover of the face's colour over its top: a smile. The cover
    // moved down makes a frown; shrunk away, an open, singing mouth.
    auto& mouth =
        Part(runtime, f, "Mouth", "plant_mouth", {0.0f, -0.16f, 0.0f}, {0.34f, 0.22f}, 12);
    // Its picture hangs below its centre, so it shrinks up to its top edge.
    auto& cover = Part(runtime, f, "MouthCover", "plant_mouth_cover", {0.0f, -0.02f, 0.0f},
                       {0.42f, 0.36f}, 13, kFace);
    if (face != nullptr) {
        face->_eyeL = &eyes[0]->GetTransform();
        face->_eyeR = &eyes[1]->GetTransform();
        face->_mouth = &mouth.GetTransform();
        face->_mouthCover = &cover.GetTransform();
    }
}

// One plant model, grown (its rest pose): pot, stem, three leaves and the flower head with its
// face. The growth clip starts it as a seed (everything but the head scaled away); the dancing
// clips move it.
void Model(engine::Runtime& runtime, GameObject& model, presentation::PlantFace* face) {
    GameObject& body = Child(runtime, model, "Body", {0.0f, 0.0f, 0.0f});
    Part(runtime, body, "Pot", "plant_pot", {0.0f, 0.5f, 0.0f}, {1.45f, 1.05f}, 10);
    Part(runtime, body, "Soil", "plant_soil", {0.0f, 1.18f, 0.0f}, {1.45f, 0.32f}, 8);
    Part(runtime, body, "PotRim", "plant_pot_rim", {0.0f, 1.06f, 0.0f}, {1.75f, 0.32f}, 12);

    GameObject& stem = Child(runtime, body, "Stem", {0.0f, 1.18f, 0.0f});
    Part(runtime, stem, "StemShape", "plant_stem", {0.0f, kStemLength * 0.5f, 0.0f},
         {0.2f, kStemLength}, 1);
    Leaf(runtime, stem, "LeafL", {-0.06f, 0.9f, 0.0f}, -1.0f, 28.0f, 1.0f);
    Leaf(runtime, stem, "LeafR", {0.06f, 1.5f, 0.0f}, 1.0f, -28.0f, 1.0f);
    Leaf(runtime, stem, "LeafL2", {-0.06f, 2.05f, 0.0f}, -1.0f, 38.0f, 0.75f);

    GameObject& head = Child(runtime, stem, "Head", {0.0f, kStemLength, 0.0f});
    Part(runtime, head, "Bud", "plant_bud", {0.0f, 0.16f, 0.0f}, {1.15f, 1.45f}, 5);
    GameObject& petals = Child(runtime, head, "Petals", {0.0f, 0.0f, 0.0f});
    static constexpr std::array<const char*, 6> kPetals = {"P0", "P1", "P2", "P3", "P4", "P5"};
    for (std::size_t i = 0; i < kPetals.size(); ++i) {
        GameObject& pivot =
            Child(runtime, petals, kPetals[i], {0.0f, 0.0f, 0.0f}, 60.0f * static_cast<float>(i));
        Part(runtime, pivot, "Blade", "plant_petal", {0.0f, 0.66f, 0.0f}, {0.62f, 0.8f}, 6);
    }
    Part(runtime, head, "Centre", "plant_centre", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, 10, kFace);
    Face(runtime, head, face);
}

// The watering can of the shower dance, tipped over the head; the shower clip brings it in.
void WateringCan(engine::Runtime& runtime, GameObject& model) {
    GameObject& can = Child(runtime, model, "Can", {1.25f, 5.6f, -0.1f}, 28.0f);
    can.GetTransform().SetLocalScale({0.0f, 0.0f, 1.0f});
    Part(runtime, can, "Spout", "plant_can_spout", {-0.66f, 0.05f, 0.0f}, {0.84f, 0.34f}, 30);
    Part(runtime, can, "Tank", "plant_can", {0.0f, 0.0f, 0.0f}, {0.75f, 0.62f}, 32);
}

const engine::AnimatorController* Animate(GameObject& model, const AnimatorControllers* controllers,
                                          const char* name) {
    auto& animator = model.AddComponent<engine::Animator>();
    if (controllers == nullptr) {
        return nullptr;
    }
    const auto it = controllers->find(name);
    if (it == controllers->end()) {
        engine::Log::WarningFormat(
            "The plant has no animator controller \"%s\": content/anim/%s.json is missing or "
            "damaged; the plant stands still",
            name, name);
        return nullptr;
    }
    animator.SetController(it->second);
    return &it->second;
}

// A part whose scale code sets rather than a clip, and the largest it sets.
struct ScaledInCode {
    std::string_view path;
    float largest;
};

// The smallest and largest of a part's own scale: at rest, in every key of the clips and as
// code sets it (both axes, as either side of its art may be the one drawn larger).
Vector2 OwnScales(const engine::Transform& part, const std::string& path,
                  const engine::AnimatorController* controller,
                  std::span<const ScaledInCode> inCode) {
    const Vector3 rest = part.LocalScale();
    Vector2 range{std::min(std::fabs(rest.x), std::fabs(rest.y)),
                  std::max(std::fabs(rest.x), std::fabs(rest.y))};
    if (controller != nullptr) {
        for (const engine::AnimatorState& state : controller->states) {
            for (const engine::AnimationTrack& track : state.clip.tracks) {
                if (track.path != path || (track.property != engine::AnimatedProperty::ScaleX &&
                                           track.property != engine::AnimatedProperty::ScaleY)) {
                    continue;
                }
                for (const engine::Keyframe& key : track.keys) {
                    range.x = std::min(range.x, std::fabs(key.value));
                    range.y = std::max(range.y, std::fabs(key.value));
                }
            }
        }
    }
    for (const ScaledInCode& part : inCode) {
        if (part.path == path) {
            range = {0.0f, std::max(range.y, part.largest)};
        }
    }
    return range;
}

// Gives every sprite of the model the range of scales its clips draw it at (keys bound their
// curves, which never overshoot), multiplied down the tree from the model, so the atlas makes
// its art at every size before play.
void MarkDrawnScales(const engine::Transform& part, const std::string& path, Vector2 above,
                     const engine::AnimatorController* controller,
                     std::span<const ScaledInCode> inCode) {
    const Vector2 own = OwnScales(part, path, controller, inCode);
    const Vector2 range{above.x * own.x, above.y * own.y};
    if (auto* sprite = part.GetGameObject().GetComponent<engine::SpriteRenderer>()) {
        sprite->drawnScales = range;
    }
    for (const engine::Transform* child : part.Children()) {
        const std::string& name = child->GetGameObject().Name();
        MarkDrawnScales(*child, path.empty() ? name : path + "/" + name, range, controller, inCode);
    }
}

}  // namespace

presentation::PlantController& BuildPlant(engine::Runtime& runtime,
                                          const AnimatorControllers* controllers,
                                          const PlantSettings& settings) {
    GameObject& plant = runtime.CreateObject("Plant");
    plant.GetTransform().SetPosition(settings.position);
    plant.GetTransform().SetLocalScale({settings.scale, settings.scale, settings.scale});

    GameObject& growing = runtime.CreateObject("GrowingPlant", &plant.GetTransform());
    auto& face = growing.AddComponent<presentation::PlantFace>();
    Model(runtime, growing, &face);
    static constexpr std::array<ScaledInCode, 4> kFaceParts{
        {{"Body/Stem/Head/Face/EyeL", presentation::PlantFace::kLargestScale},
         {"Body/Stem/Head/Face/EyeR", presentation::PlantFace::kLargestScale},
         {"Body/Stem/Head/Face/Mouth", presentation::PlantFace::kLargestScale},
         {"Body/Stem/Head/Face/MouthCover", presentation::PlantFace::kLargestScale}}};
    MarkDrawnScales(growing.GetTransform(), "", {1.0f, 1.0f},
                    Animate(growing, controllers, kPlantGrowController), kFaceParts);
    auto& grow = growing.AddComponent<presentation::PlantGrowAnimationController>();
    grow._speed = settings.growSpeed;

    GameObject& dancing = runtime.CreateObject("DancingPlant", &plant.GetTransform());
    Model(runtime, dancing, nullptr);
    WateringCan(runtime, dancing);
    MarkDrawnScales(dancing.GetTransform(), "", {1.0f, 1.0f},
                    Animate(dancing, controllers, kPlantDancingController), {});
    auto& dance = dancing.AddComponent<presentation::PlantDancingAnimationController>();
    dancing.AddComponent<presentation::DanceTempo>();
    dance._speed = settings.danceSpeed;

    auto& controller = plant.AddComponent<presentation::PlantController>();
    controller._growingController = &grow;
    controller._dancingController = &dance;

    auto& vfx = plant.AddComponent<presentation::PlantVFXController>();
    vfx._dancingVFXRate = settings.dancingVFXRate;
    const Vector3 head{0.0f, 1.18f + kStemLength, -0.2f};
    vfx._dancingVFX = &MakeDanceSparkles(runtime, plant, head);
    vfx._growFinishedVFX = &MakeBloom(runtime, plant, head);
    vfx._failVFX = &MakeFailPuff(runtime, plant, {0.0f, 1.2f, -0.2f});
    // The rain leaves the can's rose where the shower clip holds it.
    vfx._showerVFXs = MakeShower(runtime, plant, {0.33f, 5.2f, -0.2f}, head);
    vfx._niceComboVFXs = MakeNiceCombo(runtime, plant, head);
    return controller;
}

}  // namespace boot
