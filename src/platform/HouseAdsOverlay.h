#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace platform {

class HouseAdsSdk;

// Drives the house ads SDK from the frame loop and shows it through the engine's UI, on a
// canvas above every other: the full-screen ad titled "Advertisement" with its countdown and
// close control, the banner strip at the bottom, the MREC above it, and the mediation debugger
// listing each ad unit and its state. Keeps its object across scene loads, as ads outlive them.
class HouseAdsOverlay : public engine::Component {
public:
    static constexpr int kSortingOrder = 1000;
    static constexpr const char* kTitle = "Advertisement";

    HouseAdsOverlay(engine::GameObject& owner, HouseAdsSdk& sdk);

    void Awake() override;
    void Update() override;

    // The widgets, for tests and for a front end that wants keys as well as clicks.
    [[nodiscard]] engine::GameObject& FullscreenPanel() const { return *_fullscreen; }
    [[nodiscard]] engine::Text& Title() const { return *_title; }
    [[nodiscard]] engine::Text& Countdown() const { return *_countdown; }
    [[nodiscard]] engine::Button& CloseButton() const { return *_close; }
    [[nodiscard]] engine::Button& AdButton() const { return *_adBody; }
    [[nodiscard]] engine::GameObject& BannerStrip() const { return *_banner; }
    [[nodiscard]] engine::Button& BannerButton() const { return *_bannerButton; }
    [[nodiscard]] engine::GameObject& MRecBox() const { return *_mrec; }
    [[nodiscard]] engine::GameObject& DebuggerPanel() const { return *_debugger; }
    [[nodiscard]] engine::Text& DebuggerList() const { return *_debuggerList; }
    [[nodiscard]] engine::Button& DebuggerCloseButton() const { return *_debuggerClose; }

private:
    void Build();
    void Refresh();
    void RefreshDebugger();

    HouseAdsSdk& _sdk;
    std::uint64_t _shownRevision = ~std::uint64_t{0};
    engine::GameObject* _fullscreen = nullptr;
    engine::Text* _title = nullptr;
    engine::Text* _countdown = nullptr;
    engine::Button* _close = nullptr;
    engine::Button* _adBody = nullptr;
    engine::GameObject* _banner = nullptr;
    engine::Button* _bannerButton = nullptr;
    engine::GameObject* _mrec = nullptr;
    engine::GameObject* _debugger = nullptr;
    engine::Text* _debuggerList = nullptr;
    engine::Button* _debuggerClose = nullptr;
};

}  // namespace platform
