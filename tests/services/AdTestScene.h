#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"
#include "platform/headless/ScriptedAdMediationSdk.h"
#include "services/AdMediationManager.h"

namespace adtest {

// Runs queued actions in its Update, so SDK callbacks arrive inside a frame as they do in play.
class FrameActions : public engine::Component {
public:
    using Component::Component;
    void Update() override {
        std::vector<std::function<void()>> now;
        now.swap(queued);
        for (auto& action : now) {
            action();
        }
    }
    std::vector<std::function<void()>> queued;
};

// A started manager over a scripted SDK whose initialisation has completed.
struct AdScene {
    AdScene() {
        engine::GameObject& object = runtime.CreateObject("ads");
        manager = &object.AddComponent<services::AdMediationManager>(sdk);
        manager->sdkKey = "test-key-7f3a";
        manager->Android_banner = "banner-a";
        manager->Android_Inter = "inter-a";
        manager->Android_rewarded = "rewarded-a";
        manager->IOS_banner = "banner-i";
        manager->IOS_Inter = "inter-i";
        manager->IOS_rewarded = "rewarded-i";
        actions = &runtime.CreateObject("actions").AddComponent<FrameActions>();
        runtime.Tick(kFrameSeconds);
        sdk.CompleteInitialization();
    }

    // One frame with the action run during its updates.
    void InFrame(std::function<void()> action) {
        actions->queued.push_back(std::move(action));
        runtime.Tick(kFrameSeconds);
    }

    static constexpr float kFrameSeconds = 0.25f;
    platform::headless::ScriptedAdMediationSdk sdk;  // outlives the runtime's objects
    engine::Runtime runtime;
    services::AdMediationManager* manager = nullptr;
    FrameActions* actions = nullptr;
};

}  // namespace adtest
