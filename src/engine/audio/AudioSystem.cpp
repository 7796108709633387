/*
 * Remembers the live sources and the volume scale of each bus, and sends volumes again when a
 * scale changes.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSystem::SetVolumeScale(AudioBus bus, float scale) {
    _scales[Index(bus)] = scale;
    for (AudioSource* source : _sources) {
        if (source->Bus() == bus) {
            // Sets the same value on purpose: SetVolume multiplies by the scale, which must
            // already be stored.
            source->SetVolume(source->Volume());
        }
    }
}

void AudioSystem::Register(AudioSource& source) {
    _sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    const auto it = std::find(_sources.begin(), _sources.end(), &source);
    if (it != _sources.end()) {
        _sources.erase(it);
    }
}

}  // namespace engine
