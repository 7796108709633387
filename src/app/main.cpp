/*
 * Reads the options, then either returns the exit code that parsing gave or runs the desktop app.
 */
#include "app/AppOptions.h"
#include "app/DesktopApp.h"
#include "cli/Tool.h"

int main(int argc, char** argv) {
    const cli::Tool tool("sprout");
    return tool.Run([&] {
        app::AppOptions options;
        if (const auto exitCode = app::ParseOptions(argc, argv, options)) {
            return *exitCode;
        }
        return app::RunDesktopApp(options);
    });
}
