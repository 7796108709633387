/*
 * Delivers a clip's audio as interleaved stereo floats, block by block, from either a libsndfile
 * handle or the clip's own sample source. Open picks the origin and sizes a scratch buffer, Seek
 * moves a frame position, and Read fills the scratch buffer in the clip's own channel layout
 * before copying it out as two channels. A seek or read that goes wrong sets a failure flag, and
 * nothing more is read until Close, which Open also calls, clears it.
 */
#include "platform/desktop/ClipReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace platform::desktop {

ClipReader::~ClipReader() {
    Close();
}

// info is written whenever the file opens, so a file with no frames still fills it while the
// result is false.
bool ClipReader::Probe(const std::string& path, FileInfo& info) {
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (file == nullptr) {
        return false;
    }
    sf_close(file);
    info = {sf.frames, sf.channels, sf.samplerate};
    return sf.frames > 0 && sf.channels > 0 && sf.samplerate > 0;
}

void ClipReader::Close() {
    if (_file != nullptr) {
        sf_close(static_cast<SNDFILE*>(_file));
        _file = nullptr;
    }
    _source.reset();
    _frameCount = 0;
    _position = 0;
    _failed = false;
    _error.clear();
}

// What was open is closed first, so a failed Open leaves the reader closed. A file path wins over
// a source when the clip has both.
bool ClipReader::Open(const engine::AudioClip& clip, std::string& error) {
    Close();
    if (!clip.FilePath().empty()) {
        SF_INFO info{};
        SNDFILE* file = sf_open(clip.FilePath().c_str(), SFM_READ, &info);
        if (file == nullptr) {
            error = "cannot read audio file " + clip.FilePath() + ": " + sf_strerror(nullptr);
            return false;
        }
        _file = file;
        _name = clip.FilePath();
        _frameCount = info.frames;
        _channels = info.channels;
        _sampleRate = info.samplerate;
    } else if (clip.Source() != nullptr) {
        _source = clip.Source();
        _name = clip.Name();
        _frameCount = _source->FrameCount();
        _channels = _source->Channels();
        _sampleRate = _source->SampleRate();
    } else {
        error = "audio clip " + clip.Name() + " has no file and no samples";
        return false;
    }
    // Read divides by both values, so neither may be zero once a clip is open.
    if (_channels <= 0 || _sampleRate <= 0) {
        error = "audio clip " + clip.Name() + " has no channels or no sample rate";
        Close();
        return false;
    }
    _scratch.assign(static_cast<std::size_t>(4096) * static_cast<std::size_t>(_channels), 0.0f);
    return true;
}

// Seeking to _frameCount itself is allowed and makes the next Read return 0. A source needs no
// call here, since Read hands it _position each time.
void ClipReader::Seek(std::int64_t frame) {
    _position = std::clamp<std::int64_t>(frame, 0, _frameCount);
    if (_file != nullptr && !_failed &&
        sf_seek(static_cast<SNDFILE*>(_file), _position, SEEK_SET) < 0) {
        _failed = true;
        char where[64];
        std::snprintf(where, sizeof(where),
                      " could not seek to %.2f s: ", static_cast<double>(_position) / _sampleRate);
        _error = "audio clip " + _name + where + sf_strerror(static_cast<SNDFILE*>(_file));
    }
}

std::int64_t ClipReader::Read(float* stereo, std::int64_t frames) {
    std::int64_t done = 0;
    const std::int64_t block = static_cast<std::int64_t>(_scratch.size()) / _channels;
    while (done < frames && _position < _frameCount && !_failed) {
        // Asked for 5000 frames with 10000 left, the loop takes 4096 (a full scratch buffer), then
        // 904. A short read is no error; the next pass asks for the rest.
        const std::int64_t want = std::min({frames - done, block, _frameCount - _position});
        std::int64_t got = 0;
        if (_file != nullptr) {
            got = sf_readf_float(static_cast<SNDFILE*>(_file), _scratch.data(), want);
        } else {
            got = _source->Read(_position, _scratch.data(), want);
        }
        // At least one frame was asked for and the clip's length says it exists, so getting none
        // means damage, not the end. Frames copied by earlier passes still count in the result.
        if (got <= 0) {
            _failed = true;
            char where[96];
            std::snprintf(where, sizeof(where), " could not be read past %.2f s of %.2f s",
                          static_cast<double>(_position) / _sampleRate,
                          static_cast<double>(_frameCount) / _sampleRate);
            _error = "audio clip " + _name + where;
            if (_file != nullptr) {
                _error += std::string(": ") + sf_strerror(static_cast<SNDFILE*>(_file));
            }
            _frameCount = _position;  // nothing more is read
            break;
        }
        for (std::int64_t i = 0; i < got; ++i) {
            const float* in = &_scratch[static_cast<std::size_t>(i * _channels)];
            float* out = &stereo[(done + i) * 2];
            out[0] = in[0];
            out[1] = _channels > 1 ? in[1] : in[0];
        }
        done += got;
        _position += got;
    }
    return done;
}

}  // namespace platform::desktop
