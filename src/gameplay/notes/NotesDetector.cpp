/*
 * Slides a look-ahead window over a sorted list of onsets as the song plays and raises
 * OnNoteDetected for those it reaches. Initialize loads the onsets and one cleared flag for each;
 * LateUpdate sets flags as it reports. A song loop or a finished level clears the flags but keeps
 * the onsets, so the same list can be played again. The song must stay alive until
 * HandleLevelDestroy, which drops the pointer and the subscription.
 */
#include "gameplay/notes/NotesDetector.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/notes/OnsetTrackPlayer.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

namespace {
// An onset closer than this when the window first covers it gets no note: it could not be
// reached from the top of the screen in a playable way.
constexpr float kMinLeadSeconds = 1.0f;
}  // namespace

void NotesDetector::Initialize(float anticipationTime, PlayableSong& song) {
    _song = &song;
    _anticipationTime = anticipationTime;
    _onsets.clear();
    const OnsetTrack* track = song._player != nullptr ? song._player->Track() : nullptr;
    const engine::AudioClip* clip = song._source != nullptr ? song._source->Clip().get() : nullptr;
    if (track != nullptr && clip != nullptr) {
        track->GetOnsets(clip->Length(), _onsets);
    }
    // Sized after the onsets are loaded, because both lists are read with the same index. Without
    // a track or a clip both stay empty and nothing is reported.
    _onsetsDetected.assign(_onsets.size(), 0);
    song.OnSongLoop.Subscribe(this, &NotesDetector::HandleSongLoop);
}

void NotesDetector::HandleSongLoop() {
    ClearDetected();
}

void NotesDetector::HandleLevelFinished() {
    ClearDetected();
}

void NotesDetector::HandleLevelDestroy() {
    if (_song != nullptr) {
        _song->OnSongLoop.Unsubscribe(this, &NotesDetector::HandleSongLoop);
    }
    _song = nullptr;
    _onsets.clear();
}

void NotesDetector::LateUpdate() {
    if (_song == nullptr || _song->_source == nullptr || !_song->_source->IsPlaying()) {
        return;
    }
    const engine::AudioSource& source = *_song->_source;
    const float t = source.Time();
    const float windowEnd = t + _anticipationTime;
    // Onsets are sorted, so the selection is the run that starts after t.
    auto first = std::upper_bound(_onsets.begin(), _onsets.end(), t,
                                  [](float time, const Onset& o) { return time < o.timestamp; });
    // With t = 10 and a window of 2 s, an onset at 10.5 is skipped for its short lead, while 11.2
    // and 12.0 are reported. The window does not wrap round the end of the clip.
    for (auto it = first; it != _onsets.end() && it->timestamp <= windowEnd; ++it) {
        const float ts = it->timestamp;
        if (ts - t < kMinLeadSeconds) {
            continue;
        }
        const std::size_t flag = FirstWithSameTime(static_cast<std::size_t>(it - _onsets.begin()));
        if (_onsetsDetected[flag] != 0) {
            continue;
        }
        // Marked before the listener check, so an onset that passes with nobody subscribed is used
        // up and a later subscriber will not get it.
        _onsetsDetected[flag] = 1;
        if (OnNoteDetected.HandlerCount() == 0) {
            continue;
        }
        const float pitch = source.Pitch();
        // Dividing by the pitch turns clip seconds into played seconds: at pitch 2, t = 10 and ts
        // = 12 become 5 and 6, so one real second is left.
        OnNoteDetected.Raise(OnsetInfo(*it, t / pitch, ts, ts / pitch));
    }
}

bool NotesDetector::WasDetected(float timestamp) const {
    // The lower bound lands on the first of several equal time stamps, which is the one carrying
    // the flag. The match is exact, so pass a time stamp taken from an onset.
    auto it = std::lower_bound(_onsets.begin(), _onsets.end(), timestamp,
                               [](const Onset& o, float time) { return o.timestamp < time; });
    if (it == _onsets.end() || it->timestamp != timestamp) {
        return false;
    }
    return _onsetsDetected[static_cast<std::size_t>(it - _onsets.begin())] != 0;
}

std::size_t NotesDetector::FirstWithSameTime(std::size_t index) const {
    // For times 1.0, 2.5, 2.5, 2.5, index 3 walks back to 1. Onsets that sound together thus yield
    // a single report.
    while (index > 0 && _onsets[index - 1].timestamp == _onsets[index].timestamp) {
        --index;
    }
    return index;
}

void NotesDetector::ClearDetected() {
    std::fill(_onsetsDetected.begin(), _onsetsDetected.end(), 0);
}

}  // namespace gameplay
