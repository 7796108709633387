#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::desktop {

// Decoded clip frames on their way from the decoder thread to the audio callback: always stereo
// float, tagged with the play request they belong to and their place in the clip.
struct AudioChunk {
    static constexpr int kFrames = 2048;
    std::uint32_t generation = 0;
    std::int64_t clipStartFrame = 0;
    std::int32_t frames = 0;
    std::int64_t clipFrames = 0;  // the whole clip's length and rate
    std::int32_t clipRate = 0;
    bool endOfClip = false;  // the clip ends after these frames (often none)
    bool failed = false;     // ... because it could not be read
    std::array<float, static_cast<std::size_t>(kFrames) * 2> samples{};
};

// A fixed ring of chunks with one producer (the decoder) and one consumer (the audio callback);
// neither side locks or allocates.
class ChunkQueue {
public:
    static constexpr std::size_t kCapacity = 8;

    // Producer: the free slot to fill, or nullptr when full; Commit publishes it.
    [[nodiscard]] AudioChunk* BeginWrite() {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        if (head - _tail.load(std::memory_order_acquire) >= kCapacity) {
            return nullptr;
        }
        return &_chunks[head % kCapacity];
    }
    void Commit() {
        _head.store(_head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Consumer: the oldest published chunk, or nullptr; Pop frees it.
    [[nodiscard]] const AudioChunk* Front() const {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail == _head.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &_chunks[tail % kCapacity];
    }
    void Pop() {
        _tail.store(_tail.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    std::array<AudioChunk, kCapacity> _chunks{};
    std::atomic<std::size_t> _head{0};
    std::atomic<std::size_t> _tail{0};
};

}  // namespace platform::desktop
