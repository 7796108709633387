/*
 * Turns the spacing of a song's onsets into a playback rate for the dance clips. Follow works the
 * rate out once, Update applies it each frame together with the source's current pitch, and Forget
 * lets go of the source and puts the animator back to normal speed.
 */
#include "presentation/plant/DanceTempo.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/level/OnsetTrack.h"

namespace presentation {

void DanceTempo::Awake() {
    _animator = GetComponent<engine::Animator>();
}

void DanceTempo::Follow(const gameplay::OnsetTrack& onsets, const engine::AudioSource& source) {
    _source = &source;
    _rate = kAuthoredBeatSeconds / EstimateBeatSeconds(onsets);
}

void DanceTempo::Forget() {
    _source = nullptr;
    _rate = 1.0f;
    if (_animator != nullptr) {
        _animator->speed = 1.0f;
    }
}

void DanceTempo::Update() {
    if (_animator != nullptr && _source != nullptr) {
        // A negative pitch is held at 0, so the clips stand still instead of running backwards.
        _animator->speed = _rate * std::max(_source->Pitch(), 0.0f);
    }
}

float DanceTempo::EstimateBeatSeconds(const gameplay::OnsetTrack& onsets) {
    std::vector<float> gaps;
    const std::vector<gameplay::Onset>& all = onsets.Onsets();
    for (std::size_t i = 1; i < all.size(); ++i) {
        const float gap = all[i].timestamp - all[i - 1].timestamp;
        // Gaps of 0.05 s or less, zero among them, are left out; a beat of 0 would never get out
        // of the doubling loop below.
        if (gap > 0.05f) {
            gaps.push_back(gap);
        }
    }
    if (gaps.empty()) {
        return kAuthoredBeatSeconds;
    }
    // With an even number of gaps this is the upper of the two middle ones.
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    float beat = *middle;
    // A median of 1.8 s is halved to 0.9 and then 0.45, giving a rate of 0.5 / 0.45, about 1.11;
    // one of 0.25 s is doubled to 0.5, giving a rate of 1.
    while (beat >= kSlowestBeat) {
        beat *= 0.5f;
    }
    while (beat < kSlowestBeat * 0.5f) {
        beat *= 2.0f;
    }
    return beat;
}

}  // namespace presentation
