#include "engine/loop/Routine.h"

#include <array>
#include <cstdlib>
#include <new>

#include "engine/loop/RoutineScheduler.h"

namespace engine {
namespace {

// Coroutine frames are recycled by size class (64-byte steps); the game starts the same few
// routines over and over, so after warm-up they never reach the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;

struct FreeBlock {
    FreeBlock* next;
};
std::array<FreeBlock*, kClasses> gFreeLists{};

std::size_t ClassOf(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = ClassOf(size);
    if (cls < kClasses && gFreeLists[cls] != nullptr) {
        FreeBlock* block = gFreeLists[cls];
        gFreeLists[cls] = block->next;
        return block;
    }
    std::size_t bytes = cls < kClasses ? cls * kClassBytes : size;
    return ::operator new(bytes);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = gFreeLists[cls];
        gFreeLists[cls] = block;
        return;
    }
    ::operator delete(p);
}

namespace detail {
double SchedulerNow(const RoutineScheduler* scheduler) {
    return scheduler != nullptr ? scheduler->Now() : 0.0;
}
std::int64_t SchedulerFrame(const RoutineScheduler* scheduler) {
    return scheduler != nullptr ? scheduler->Frame() : 0;
}
}  // namespace detail

}  // namespace engine
