#pragma once

#include "app/AppOptions.h"

namespace app {

// Runs the game as the options say (see DesktopHost): a window with sound and input, or
// headless frames of 1/60 s into an off-screen picture. Returns the process exit code.
int RunDesktopApp(const AppOptions& options);

}  // namespace app
