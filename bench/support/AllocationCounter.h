#pragma once

#include <cstdint>

namespace bench {

// Counts every global operator new in the process once this library is linked in.
// Used to hold "no heap allocation" over a stretch of frames.
class AllocationCounter {
public:
    [[nodiscard]] static std::uint64_t Total();
};

// Allocations made since construction.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCounter::Total()) {}
    [[nodiscard]] std::uint64_t Count() const { return AllocationCounter::Total() - _start; }

private:
    std::uint64_t _start;
};

}  // namespace bench
