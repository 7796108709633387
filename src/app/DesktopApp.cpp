/*
 * Carries one run of the game from parsed options to exit code. It loads the script if there is
 * one, reads the player's settings, opens the host with them, saves settings as they change and
 * then runs the host's loop, with or without a script hook.
 */
#include "app/DesktopApp.h"

#include <cstdio>
#include <optional>

#include "app/DesktopHost.h"
#include "app/LiveSettings.h"
#include "app/PlayerSettings.h"
#include "app/script/ScriptHook.h"
#include "app/script/ScriptParser.h"
#include "cli/StopSignal.h"
#include "engine/core/Log.h"
#include "platform/DataDirectory.h"

namespace app {

int RunDesktopApp(const AppOptions& options) {
    // Set first, so that the log lines below already obey the chosen level.
    engine::Log::SetPrintedLevel(options.logLevel);
    // A bad script stops the run before any window, sound or level.
    std::optional<script::Script> script;
    if (options.scriptPath) {
        script::ScriptError error;
        script = script::LoadScript(*options.scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.Message().c_str());
            return 2;
        }
    }
    if (const auto dir = platform::DataDirectory::Resolve(options.dataDir)) {
        engine::Log::InfoFormat("data directory: %s", dir->c_str());
    } else {
        engine::Log::Warning(
            "no data directory (set HOME or SPROUT_DATA_DIR); progress is not kept");
    }
    std::string error;
    int exitCode = 0;
    // Must be declared before the host and the connection: the callback below refers to it, and
    // locals are destroyed in reverse order.
    PlayerSettings kept(options);
    std::unique_ptr<DesktopHost> host =
        DesktopHost::Open(options, error, exitCode, {}, kept.Current());
    if (host == nullptr) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return exitCode;
    }
    host->Settings().SetNotice(kept.Notice());
    // Each change is written at once: a settings screen has no moment of leaving that a crash
    // or a killed app could not skip.
    const engine::ScopedConnection keep =
        host->Settings().OnChanged.Connect([&kept](const data::Settings& settings) {
            const platform::IoStatus status = kept.Keep(settings);
            if (!status.Ok()) {
                engine::Log::WarningFormat("settings.json: the change is not kept (%s)",
                                           status.error.c_str());
            }
        });
    if (!script) {
        return host->Run();
    }
    script::ScriptHook hook(*host, std::move(*script));
    const int code = host->Run(&hook);
    // With neither an end of the script nor a signal, only a closed window is left as the reason,
    // and that fails the run.
    if (!hook.Finished() && !cli::StopRequested()) {
        std::fprintf(stderr, "script: the window closed before the script ended\n");
        return 1;
    }
    // A failure of the host itself, such as a screenshot not written, goes ahead of the script's
    // result.
    return code != 0 ? code : hook.ExitCode();
}

}  // namespace app
