// Linked into every executable of the sanitizer build: LeakSanitizer's view of the libraries
// we do not own. Our own leaks stay reported; these are the system's, which we cannot mend.
#include <cstddef>

extern "C" {

// Read by LeakSanitizer at start-up, as a suppressions file given in LSAN_OPTIONS would be.
// One module per line, each with the reason it is here.
const char* __lsan_default_suppressions() {
    return
        // SDL's video and input talk to the session bus; libdbus keeps its connection state
        // until the process ends.
        "leak:libdbus-1.so\n";
}

// The list above is the project's, not news on every run.
const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Libraries stay mapped to the end: the GL driver SDL loads is otherwise unloaded before the
// leak check, which then cannot tell its blocks (still reachable from its own globals) from
// ours, and reports them in "<unknown module>".
int dlclose(void*) {
    return 0;
}
}
