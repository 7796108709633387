#pragma once

namespace app {

// Seconds since the program's own code began (static initialisation, just after the dynamic
// loader), for start-up figures: the first frame drawn, the menu shown.
[[nodiscard]] double SecondsSinceProcessStart();

}  // namespace app
