#include "platform/desktop/ClipReader.h"

#include <sndfile.h>

#include <algorithm>

namespace platform::desktop {

ClipReader::~ClipReader() {
    Close();
}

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
}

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
        _frameCount = info.frames;
        _channels = info.channels;
        _sampleRate = info.samplerate;
    } else if (clip.Source() != nullptr) {
        _source = clip.Source();
        _frameCount = _source->FrameCount();
        _channels = _source->Channels();
        _sampleRate = _source->SampleRate();
    } else {
        error = "audio clip " + clip.Name() + " has no file and no samples";
        return false;
    }
    if (_channels <= 0 || _sampleRate <= 0) {
        error = "audio clip " + clip.Name() + " has no channels or no sample rate";
        Close();
        return false;
    }
    _scratch.assign(static_cast<std::size_t>(4096) * static_cast<std::size_t>(_channels), 0.0f);
    return true;
}

void ClipReader::Seek(std::int64_t frame) {
    _position = std::clamp<std::int64_t>(frame, 0, _frameCount);
    if (_file != nullptr) {
        sf_seek(static_cast<SNDFILE*>(_file), _position, SEEK_SET);
    }
}

std::int64_t ClipReader::Read(float* stereo, std::int64_t frames) {
    std::int64_t done = 0;
    const std::int64_t block = static_cast<std::int64_t>(_scratch.size()) / _channels;
    while (done < frames && _position < _frameCount) {
        const std::int64_t want = std::min({frames - done, block, _frameCount - _position});
        std::int64_t got = 0;
        if (_file != nullptr) {
            got = sf_readf_float(static_cast<SNDFILE*>(_file), _scratch.data(), want);
        } else {
            got = _source->Read(_position, _scratch.data(), want);
        }
        if (got <= 0) {
            // A damaged file ends early: treat it as the end rather than spinning.
            _frameCount = _position;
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
