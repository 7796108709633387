// The menu's frames while a preview streams on the real sound device code (SDL's dummy driver)
// and the leaderboard screen and the importer wait: no heap allocation once it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "AllocationCounter.h"
#include "app/AppOptions.h"
#include "app/DesktopHost.h"
#include "app/MenuSession.h"
#include "data/DataTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongPreviewController.h"
#include "ui/menu/SongPreviewIcon.h"
#include "ui/menu/SongUI.h"

namespace {

// Starts a preview once the menu has settled (the house ads have loaded, which allocates), counts
// the allocations of three seconds of it after its first half second, and checks the excerpt
// still plays at the end.
class PreviewWatch final : public app::FrameHook {
public:
    void AfterFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        auto& session = dynamic_cast<app::MenuSession&>(host.GetSession());
        ui::SongUI* entry = session.Menu().songChooser->GetSongsUI().at(1);
        if (host.FramesRun() == 400) {
            entry->PlayPreview();
        } else if (host.FramesRun() == 430) {
            _start = bench::AllocationCounter::Total();
        } else if (host.FramesRun() == 610) {
            allocations = bench::AllocationCounter::Total() - _start;
            spinning = entry->_previewIcon->IsActive();
            playing = session.Menu().preview->IsPlaying();
            host.Quit();
        }
    }
    std::uint64_t allocations = ~std::uint64_t{0};
    bool spinning = false;
    bool playing = false;

private:
    std::uint64_t _start = 0;
};

TEST(MenuPreviewFrames, WhileAPreviewStreamsTheMenusFramesAllocateNothing) {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto audio = platform::desktop::SdlAudioOutput::Open({}, error);
    ASSERT_NE(audio, nullptr) << error;
    datatest::TempDir data;
    app::AppOptions options;
    options.menu = true;
    options.headless = true;
    options.contentDir = std::string(build) + "/content";
    options.dataDir = data.Path();
    options.windowWidth = 135;
    options.windowHeight = 240;
    options.renderer = platform::desktop::RendererChoice::Software;
    int exitCode = -1;
    app::HostDevices devices;
    devices.audio = audio.get();
    {
        auto host = app::DesktopHost::Open(options, error, exitCode, std::move(devices));
        ASSERT_NE(host, nullptr) << error;
        PreviewWatch watch;
        EXPECT_EQ(host->Run(&watch), 0);
        EXPECT_TRUE(watch.playing);
        EXPECT_TRUE(watch.spinning);
        EXPECT_EQ(watch.allocations, 0u);
    }
    engine::Log::SetSink(previous);
}

}  // namespace
