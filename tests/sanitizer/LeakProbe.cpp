// Leaks one block of its own, on purpose: the sanitizer build must still report it with the
// third-party suppressions in place.
#include <cstdio>

namespace {
int* volatile gDropped = nullptr;
}

int main() {
    gDropped = new int[16]{7};
    std::printf("%d\n", gDropped[0]);
    gDropped = nullptr;
    return 0;
}
