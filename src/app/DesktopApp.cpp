#include "app/DesktopApp.h"

#include <cstdio>

#include "app/DesktopHost.h"
#include "engine/core/Log.h"
#include "platform/DataDirectory.h"

namespace app {

int RunDesktopApp(const AppOptions& options) {
    engine::Log::SetPrintedLevel(options.logLevel);
    if (const auto dir = platform::DataDirectory::Resolve(options.dataDir)) {
        engine::Log::InfoFormat("data directory: %s", dir->c_str());
    } else {
        engine::Log::Warning(
            "no data directory (set HOME or SPROUT_DATA_DIR); progress is not kept");
    }
    std::string error;
    int exitCode = 0;
    std::unique_ptr<DesktopHost> host = DesktopHost::Open(options, error, exitCode);
    if (host == nullptr) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return exitCode;
    }
    return host->Run();
}

}  // namespace app
