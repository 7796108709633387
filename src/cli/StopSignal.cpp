/*
 * Records the first SIGINT or SIGTERM in one lock-free atomic, which the polling functions read
 * from normal code.
 */
#include "cli/StopSignal.h"

#include <atomic>
#include <csignal>

namespace cli {

namespace {

std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void OnStopSignal(int number) {
    int none = 0;
    // Succeeds only while gSignal is 0, so the first number stays; a later signal gets its default
    // action back and is raised again.
    if (!gSignal.compare_exchange_strong(none, number)) {
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

}  // namespace

void StopSignal::Install() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignal::Requested() {
    return gSignal.load(std::memory_order_relaxed) != 0;
}

int StopSignal::Number() {
    return gSignal.load(std::memory_order_relaxed);
}

}  // namespace cli
