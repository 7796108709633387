/*
 * Measures elapsed time from a steady clock reading taken during static initialisation, unaffected
 * by wall clock changes.
 */
#include "app/ProcessClock.h"

#include <chrono>

namespace app {

namespace {
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();
}

double SecondsSinceProcessStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

}  // namespace app
