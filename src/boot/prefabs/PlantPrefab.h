#pragma once

#include "boot/AnimatorControllerLoader.h"
#include "engine/core/Math.h"

namespace engine {
class Runtime;
}
namespace presentation {
class PlantController;
}

namespace boot {

// Authored values of the plant.
struct PlantSettings {
    engine::Vector3 position{0.0f, -2.25f, 0.5f};  // the pot's foot, just above the first band
    float scale = 1.0f;
    // Forward rates of the two models. The growth clip lasts 12 s, so steady hits grow the
    // plant well inside a song's first loop even with a few misses; the dances are authored at
    // 120 beats a minute.
    float growSpeed = 1.0f;
    float danceSpeed = 1.0f;
    float dancingVFXRate = 0.05f;
};

// Builds the plant into the active scene: the plant object with its controller and effects, the
// growth model (seed to flower in a pot) and the dancing model, each a tree of sprite parts that
// the clips of content/anim/PlantGrow.json and PlantDancing.json move by name. Without their
// controllers (a damaged or missing file) the models stand still in their rest pose; the game
// still plays. Call between BeginConstruction and EndConstruction.
presentation::PlantController& BuildPlant(engine::Runtime& runtime,
                                          const AnimatorControllers* controllers,
                                          const PlantSettings& settings = {});

inline constexpr const char* kPlantGrowController = "PlantGrow";
inline constexpr const char* kPlantDancingController = "PlantDancing";

}  // namespace boot
