/*
 * Builds a small moving scene with looping sound, without a level. FindDemoClip picks a clip from
 * a folder or falls back to Tone, a generated click track; BuildTestScene takes the clip, places
 * the objects and starts the music. From then on each Faller moves its own object. The notes keep
 * time with the tone only through matching numbers: nothing ties their movement to the audio
 * position.
 */
#include "app/TestScene.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "app/WorldLook.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"

namespace app {

namespace {

// Four seconds of mono sound computed from the frame number alone, so reads may come in any order.
// The length holds exactly eight half-second clicks, which keeps the beat even across a loop.
class Tone final : public engine::PcmSource {
public:
    [[nodiscard]] std::int64_t FrameCount() const override { return 44100 * 4; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return 44100; }
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        // Stops at the end: a start at 176000 leaves 400 of the 176400 frames, and a start past
        // the end gives 0 instead of a negative count.
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, FrameCount() - start));
        for (std::int64_t i = 0; i < n; ++i) {
            // A click on every half second: the beat the notes below fall to.
            const std::int64_t f = start + i;
            // t returns to 0 every 22050 frames, where the sine is 0 as well; the decay brings a
            // click down to about 2 % after 0.1 s.
            const float t = static_cast<float>(f % 22050) / 44100.0f;
            out[i] = 0.3f * std::exp(-t * 40.0f) * std::sin(2.0f * engine::kPi * 880.0f * t);
        }
        return n;
    }
};

// Falls along its rail at a constant speed, back to the top when it leaves the screen.
class Faller : public engine::Component {
public:
    using Component::Component;
    float speed = 3.0f;
    float top = 6.0f;
    float bottom = -6.0f;
    float spinDegreesPerSecond = 0.0f;
    void Update() override {
        engine::Transform& t = GetTransform();
        engine::Vector3 p = t.Position();
        p.y -= speed * GetRuntime().GetTime().DeltaTime();
        if (p.y < bottom) {
            // Adds the whole height instead of setting top, so the overshoot is kept (-6.05
            // becomes 5.95) and the spacing between notes holds.
            p.y += top - bottom;
        }
        t.SetPosition(p);
        if (spinDegreesPerSecond != 0.0f) {
            _angle += spinDegreesPerSecond * GetRuntime().GetTime().DeltaTime();
            t.SetLocalEulerAngles({0, _angle, 0});
        }
    }

private:
    float _angle = 0.0f;
};

}  // namespace

std::shared_ptr<engine::AudioClip> FindDemoClip(const std::string& contentDir) {
    std::error_code ec;
    // Takes the first readable file in the walk, whose order the standard leaves open. A content
    // folder that cannot be opened sets ec and gives an empty walk, which leads to the tone.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(contentDir, ec)) {
        const auto ext = entry.path().extension();
        if (ext != ".ogg" && ext != ".wav" && ext != ".flac") {
            continue;
        }
        SF_INFO info{};
        SNDFILE* f = sf_open(entry.path().c_str(), SFM_READ, &info);
        if (f == nullptr) {
            continue;
        }
        sf_close(f);
        auto clip = std::make_shared<engine::AudioClip>(
            entry.path().stem().string(), static_cast<float>(info.frames) / info.samplerate,
            info.channels, info.samplerate);
        clip->SetFilePath(entry.path().string());
        return clip;
    }
    // Length, channels and rate repeat what Tone reports; change them together.
    auto clip = std::make_shared<engine::AudioClip>("tone", 4.0f, 1, 44100);
    clip->SetSource(std::make_shared<Tone>());
    return clip;
}

void BuildTestScene(engine::Runtime& runtime, std::shared_ptr<engine::AudioClip> clip) {
    auto& cameraObject = runtime.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<engine::Camera>();

    const float bandY = -2.9f;
    auto& band = runtime.CreateObject("Band");
    band.GetTransform().SetPosition({0, bandY, 0});
    DressBand(band, {6.5f, 0.9f});

    for (int rail = 0; rail < 3; ++rail) {
        const float x = (static_cast<float>(rail) - 1.0f) * 1.6f;
        auto& line = runtime.CreateObject("Rail");
        line.GetTransform().SetPosition({x, 0, 0.1f});
        DressRail(line, 14.0f);
        for (int k = 0; k < 3; ++k) {
            auto& note = runtime.CreateObject("Note");
            // At 3 units a second, 1.5 units is one half-second click and 0.75 half of one, so the
            // middle rail's notes fall between clicks. Rail 1 with k = 2 starts at -2.9 + 3 + 0.75
            // = 0.85. A full pass of 12 units takes 4 s, the length of the tone.
            note.GetTransform().SetPosition(
                {x, bandY + 1.5f * static_cast<float>(k) + 0.75f * rail, 0});
            DressNote(note, rail, {1.2f, 0.6f});
            note.AddComponent<Faller>().speed = 3.0f;
        }
    }
    auto& gem = runtime.CreateObject("Gem");
    gem.GetTransform().SetPosition({2.4f, 3.0f, 0});
    DressGem(gem, {0.8f, 0.8f});
    auto& faller = gem.AddComponent<Faller>();
    faller.speed = 1.0f;
    faller.spinDegreesPerSecond = 180.0f;

    auto& music = runtime.CreateObject("Music");
    auto& source = music.AddComponent<engine::AudioSource>();
    source.SetClip(std::move(clip));
    source.SetLoop(true);
    source.Play();
}

}  // namespace app
