#pragma once

#include "app/DesktopHost.h"
#include "app/script/ScriptRunner.h"

namespace app::script {

// A script played by the desktop host. Its input goes into the host's runtime before a frame
// runs (the same engine::Input queue the platform fills); its steps run after the frame is drawn
// and before it is shown, so a screenshot is the frame just drawn. Screenshots, pause and quit go
// through the host; the run ends when the script does.
class ScriptHook final : public FrameHook {
public:
    ScriptHook(DesktopHost& host, Script script);

    void BeforeFrame(DesktopHost& host, double gameSeconds) override;
    void AfterFrame(DesktopHost& host, double gameSeconds) override;
    [[nodiscard]] bool WantsQuit() const override { return _runner.Finished(); }

    [[nodiscard]] bool Finished() const { return _runner.Finished(); }
    // 0 while every step held, 1 after one failed.
    [[nodiscard]] int ExitCode() const { return _runner.ExitCode(); }

private:
    ScriptRunner _runner;
};

}  // namespace app::script
