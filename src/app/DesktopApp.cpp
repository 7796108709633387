#include "app/DesktopApp.h"

#include <cstdio>
#include <optional>

#include "app/DesktopHost.h"
#include "app/PlayerSettings.h"
#include "app/script/ScriptHook.h"
#include "app/script/ScriptParser.h"
#include "cli/StopSignal.h"
#include "engine/core/Log.h"
#include "platform/DataDirectory.h"

namespace app {

int RunDesktopApp(const AppOptions& options) {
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
    std::unique_ptr<DesktopHost> host =
        DesktopHost::Open(options, error, exitCode, {}, LoadPlayerSettings(options));
    if (host == nullptr) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return exitCode;
    }
    if (!script) {
        return host->Run();
    }
    script::ScriptHook hook(*host, std::move(*script));
    const int code = host->Run(&hook);
    if (!hook.Finished() && !cli::StopRequested()) {
        std::fprintf(stderr, "script: the window closed before the script ended\n");
        return 1;
    }
    return code != 0 ? code : hook.ExitCode();
}

}  // namespace app
