#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Session.h"
#include "boot/GameplaySceneBuilder.h"

namespace platform {
class Haptics;
}
namespace presentation {
class PlantController;
}

namespace app {

// A developer's view of the plant alone on the gameplay scene, held in one pose for
// screenshots and for judging the art: "menu" (the idle dance), "seedling", "half" (half grown),
// "dance0" to "dance5", "crying" and "shower" (the shower dance with its rain).
class PlantPoseSession final : public Session {
public:
    // nullptr and a reason for a pose it does not know.
    static std::unique_ptr<PlantPoseSession> Make(engine::Runtime& runtime, const std::string& pose,
                                                  const std::string& contentDir,
                                                  platform::Haptics& haptics, std::string& error);

    void BeforeFrame(float dtSeconds) override;
    [[nodiscard]] const engine::Material* Sky() const override { return _scene.skyMaterial.get(); }

    static constexpr const char* kPoses =
        "menu, seedling, half, dance0, dance1, dance2, dance3, dance4, dance5, crying, shower";
    [[nodiscard]] static bool IsPose(std::string_view pose);
    // Puts the plant in the pose now; the plant goes on from there (a level's hits and clips
    // move it on). The script's plant-pose step holds it so in a level, for screenshots.
    static void Hold(presentation::PlantController& plant, std::string_view pose);

private:
    PlantPoseSession(engine::Runtime& runtime, std::string pose, const std::string& contentDir,
                     platform::Haptics& haptics);

    engine::Runtime& _runtime;
    std::string _pose;
    boot::GameplayScene _scene;
    bool _posed = false;
};

}  // namespace app
