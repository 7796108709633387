#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform::desktop {

// One writer publishes a small plain value; any thread reads a consistent copy without locking.
// The audio thread writes with it, so neither side ever waits on the other. The payload is kept
// as relaxed atomic words, which is what makes the torn reads that get retried well defined.
template <typename T>
class SeqLock {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr std::size_t kWords = (sizeof(T) + 7) / 8;

public:
    SeqLock() { Store(T{}); }

    void Store(const T& value) {
        std::array<std::uint64_t, kWords> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint32_t seq = _sequence.load(std::memory_order_relaxed);
        _sequence.store(seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < kWords; ++i) {
            _words[i].store(words[i], std::memory_order_relaxed);
        }
        _sequence.store(seq + 2, std::memory_order_release);
    }

    [[nodiscard]] T Load() const {
        std::array<std::uint64_t, kWords> words{};
        for (;;) {
            const std::uint32_t before = _sequence.load(std::memory_order_acquire);
            if ((before & 1U) != 0) {
                continue;
            }
            for (std::size_t i = 0; i < kWords; ++i) {
                words[i] = _words[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if (_sequence.load(std::memory_order_relaxed) == before) {
                break;
            }
        }
        T value{};
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
        return value;
    }

private:
    std::atomic<std::uint32_t> _sequence{0};
    std::array<std::atomic<std::uint64_t>, kWords> _words{};
};

}  // namespace platform::desktop
