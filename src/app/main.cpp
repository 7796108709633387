#include "app/AppOptions.h"
#include "app/DesktopApp.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    if (const auto exitCode = app::ParseOptions(argc, argv, options)) {
        return *exitCode;
    }
    return app::RunDesktopApp(options);
}
