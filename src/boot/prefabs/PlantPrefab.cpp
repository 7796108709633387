#include "boot/prefabs/PlantPrefab.h"

#include <array>
#include <string>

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
using engine::SpriteShape;
using engine::Vector2;
using engine::Vector3;

// Behind the rails and the band, so the notes always read over the plant.
constexpr std::int32_t kOrder = -60;

constexpr Color Hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            a};
}

// The look: leaf greens, a terracotta pot, pink petals round a warm yellow face, ink features.
constexpr Color kLeaf = Hex(0x3FAE5A);
constexpr Color kLeafDark = Hex(0x23803E);
constexpr Color kLeafLight = Hex(0x8BD97B);
constexpr Color kPot = Hex(0xE0794C);
constexpr Color kPotDark = Hex(0xA84B2A);
constexpr Color kPotRim = Hex(0xEE8E5F);
constexpr Color kSoil = Hex(0x6B4226);
constexpr Color kPetal = Hex(0xF7A1C4);
constexpr Color kPetalDark = Hex(0xD9658F);
constexpr Color kFace = Hex(0xFFD66B);
// The seed the face starts as (the growth clip warms it to kFace as it blooms).
constexpr Color kSeed = Hex(0xD9A066);
constexpr Color kFaceRim = Hex(0xE59A2E);
constexpr Color kInk = Hex(0x1E2A44);
constexpr Color kMouth = Hex(0x8E2B3E);
constexpr Color kCheek = Hex(0xFF7FA0, 0.6f);
constexpr Color kTear = Hex(0x3DA5F5);
constexpr Color kWater = Hex(0x3DA5F5);
constexpr Color kWaterDeep = Hex(0x1C6FD1);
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

engine::SpriteRenderer& Shape(GameObject& o, SpriteShape shape, Color color, Vector2 size,
                              std::int32_t order, Color rim = {}, float rimWidth = 0.0f) {
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.shape = shape;
    s.color = color;
    s.size = size;
    s.sortingOrder = kOrder + order;
    s.outlineColor = rim;
    s.outlineWidth = rimWidth;
    return s;
}

GameObject& Part(engine::Runtime& runtime, GameObject& parent, const char* name, Vector3 at,
                 SpriteShape shape, Color color, Vector2 size, std::int32_t order, Color rim = {},
                 float rimWidth = 0.0f) {
    GameObject& o = Child(runtime, parent, name, at);
    Shape(o, shape, color, size, order, rim, rimWidth);
    return o;
}

// Draws the part from content/art/<name>.svg: the art has its own colours and rim (the shape's
// stay as the look where the art cannot be drawn).
void Art(GameObject& part, const char* name) {
    auto* s = part.GetComponent<engine::SpriteRenderer>();
    s->spriteName = name;
    s->color = Color::White();
}

// A leaf on a pivot at the stem: the blade reaches out along +x (or -x), so a rotation of the
// pivot lifts or droops it from where it grows.
void Leaf(engine::Runtime& runtime, GameObject& stem, const char* name, Vector3 at, float side,
          float angleDeg, float size) {
    GameObject& pivot = Child(runtime, stem, name, at, angleDeg);
    GameObject& blade =
        Part(runtime, pivot, "Blade", {side * 0.45f * size, 0.0f, 0.0f}, SpriteShape::Circle, kLeaf,
             {0.95f * size, 0.4f * size}, 3, kLeafDark, 0.12f);
    // The light side of the blade, up and to the left like every highlight.
    Part(runtime, blade, "Shine", {-0.05f * size, 0.06f * size, 0.0f}, SpriteShape::Circle,
         Hex(0xB8EFA5, 0.7f), {0.45f * size, 0.1f * size}, 4);
}

void Face(engine::Runtime& runtime, GameObject& head, presentation::PlantFace* face) {
    GameObject& f = Child(runtime, head, "Face", {0.0f, 0.0f, 0.0f});
    std::array<GameObject*, 2> eyes{};
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -0.2f : 0.2f;
        GameObject& eye = Part(runtime, f, i == 0 ? "EyeL" : "EyeR", {x, 0.08f, 0.0f},
                               SpriteShape::Circle, kInk, {0.16f, 0.24f}, 12);
        Part(runtime, eye, "Shine", {-0.025f, 0.05f, 0.0f}, SpriteShape::Circle, Color::White(),
             {0.06f, 0.07f}, 13);
        eyes[static_cast<std::size_t>(i)] = &eye;
        Part(runtime, f, i == 0 ? "CheekL" : "CheekR", {x * 1.65f, -0.1f, 0.0f},
             SpriteShape::Circle, kCheek, {0.17f, 0.1f}, 12);
        GameObject& tear = Part(runtime, f, i == 0 ? "TearL" : "TearR", {x * 1.05f, -0.02f, 0.0f},
                                SpriteShape::Drop, kTear, {0.1f, 0.16f}, 16);
        // No rim: a clip fades the fill only, and a rim would stay behind.
        tear.GetComponent<engine::SpriteRenderer>()->color.a = 0.0f;
        // Raised inner ends: a worried brow, shown while crying.
        GameObject& brow = Part(runtime, f, i == 0 ? "BrowL" : "BrowR", {x, 0.27f, 0.0f},
                                SpriteShape::RoundedRectangle, kInk, {0.17f, 0.04f}, 12);
        brow.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, i == 0 ? 18.0f : -18.0f});
        brow.GetComponent<engine::SpriteRenderer>()->color.a = 0.0f;
    }
    // The mouth is a dark oval with a face-coloured one over its top: a smile. The cover moved
    // below it makes a frown; shrunk away, an open, singing mouth.
    GameObject& mouth = Part(runtime, f, "Mouth", {0.0f, -0.16f, 0.0f}, SpriteShape::Circle, kMouth,
                             {0.34f, 0.22f}, 12);
    GameObject& cover = Part(runtime, f, "MouthCover", {0.0f, -0.11f, 0.0f}, SpriteShape::Circle,
                             kFace, {0.42f, 0.18f}, 13);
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

    // The parts drawn at one size from art; the ones the growth scales up from nothing stay
    // shapes until the atlas can make their rasters ahead of play.
    Art(Part(runtime, body, "Pot", {0.0f, 0.5f, 0.0f}, SpriteShape::RoundedRectangle, kPot,
             {1.45f, 1.05f}, 10, kPotDark, 0.07f),
        "plant_pot");
    Art(Part(runtime, body, "Soil", {0.0f, 1.18f, 0.0f}, SpriteShape::Circle, kSoil, {1.45f, 0.32f},
             8),
        "plant_soil");
    Art(Part(runtime, body, "PotRim", {0.0f, 1.06f, 0.0f}, SpriteShape::RoundedRectangle, kPotRim,
             {1.75f, 0.32f}, 12, kPotDark, 0.16f),
        "plant_pot_rim");

    GameObject& stem = Child(runtime, body, "Stem", {0.0f, 1.18f, 0.0f});
    Art(Part(runtime, stem, "StemShape", {0.0f, kStemLength * 0.5f, 0.0f},
             SpriteShape::RoundedRectangle, kLeaf, {0.2f, kStemLength}, 1, kLeafDark, 0.3f),
        "plant_stem");
    Leaf(runtime, stem, "LeafL", {-0.06f, 0.9f, 0.0f}, -1.0f, 28.0f, 1.0f);
    Leaf(runtime, stem, "LeafR", {0.06f, 1.5f, 0.0f}, 1.0f, -28.0f, 1.0f);
    Leaf(runtime, stem, "LeafL2", {-0.06f, 2.05f, 0.0f}, -1.0f, 38.0f, 0.75f);

    GameObject& head = Child(runtime, stem, "Head", {0.0f, kStemLength, 0.0f});
    Part(runtime, head, "Bud", {0.0f, 0.16f, 0.0f}, SpriteShape::Drop, kLeafLight, {1.15f, 1.45f},
         5, kLeafDark, 0.06f);
    GameObject& petals = Child(runtime, head, "Petals", {0.0f, 0.0f, 0.0f});
    static constexpr std::array<const char*, 6> kPetals = {"P0", "P1", "P2", "P3", "P4", "P5"};
    for (std::size_t i = 0; i < kPetals.size(); ++i) {
        GameObject& pivot =
            Child(runtime, petals, kPetals[i], {0.0f, 0.0f, 0.0f}, 60.0f * static_cast<float>(i));
        GameObject& blade = Part(runtime, pivot, "Blade", {0.0f, 0.66f, 0.0f}, SpriteShape::Circle,
                                 kPetal, {0.62f, 0.8f}, 6, kPetalDark, 0.08f);
        Part(runtime, blade, "Shine", {-0.08f, 0.1f, 0.0f}, SpriteShape::Circle,
             Hex(0xFFE0EC, 0.75f), {0.16f, 0.3f}, 7);
    }
    Part(runtime, head, "Centre", {0.0f, 0.0f, 0.0f}, SpriteShape::Circle, kFace, {1.0f, 1.0f}, 10,
         kFaceRim, 0.06f);
    Face(runtime, head, face);
    (void)kSeed;
}

// The watering can of the shower dance, tipped over the head; the shower clip brings it in.
void WateringCan(engine::Runtime& runtime, GameObject& model) {
    GameObject& can = Child(runtime, model, "Can", {1.25f, 5.6f, -0.1f}, 28.0f);
    can.GetTransform().SetLocalScale({0.0f, 0.0f, 1.0f});
    Part(runtime, can, "Spout", {-0.62f, 0.05f, 0.0f}, SpriteShape::RoundedRectangle, kWaterDeep,
         {0.75f, 0.14f}, 30);
    Part(runtime, can, "Rose", {-1.0f, 0.05f, 0.0f}, SpriteShape::Circle, kWater, {0.16f, 0.34f},
         31, kWaterDeep, 0.15f);
    Part(runtime, can, "Tank", {0.0f, 0.0f, 0.0f}, SpriteShape::RoundedRectangle, kWater,
         {0.75f, 0.62f}, 32, kWaterDeep, 0.08f);
    Part(runtime, can, "Shine", {-0.2f, 0.1f, 0.0f}, SpriteShape::RoundedRectangle,
         Hex(0xFFFFFF, 0.45f), {0.1f, 0.36f}, 33);
    Part(runtime, can, "Handle", {0.08f, 0.34f, 0.0f}, SpriteShape::RoundedRectangle, kWaterDeep,
         {0.42f, 0.12f}, 31);
}

void Animate(GameObject& model, const AnimatorControllers* controllers, const char* name) {
    auto& animator = model.AddComponent<engine::Animator>();
    if (controllers == nullptr) {
        return;
    }
    const auto it = controllers->find(name);
    if (it == controllers->end()) {
        engine::Log::WarningFormat(
            "The plant has no animator controller \"%s\": content/anim/%s.json is missing or "
            "damaged; the plant stands still",
            name, name);
        return;
    }
    animator.SetController(it->second);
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
    Animate(growing, controllers, kPlantGrowController);
    auto& grow = growing.AddComponent<presentation::PlantGrowAnimationController>();
    grow._speed = settings.growSpeed;

    GameObject& dancing = runtime.CreateObject("DancingPlant", &plant.GetTransform());
    Model(runtime, dancing, nullptr);
    WateringCan(runtime, dancing);
    Animate(dancing, controllers, kPlantDancingController);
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
    vfx._showerVFXs = MakeShower(runtime, plant, {0.35f, 5.55f, -0.2f}, head);
    vfx._niceComboVFXs = MakeNiceCombo(runtime, plant, head);
    return controller;
}

}  // namespace boot
