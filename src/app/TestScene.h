#pragma once

#include <memory>
#include <string>

namespace engine {
class AudioClip;
class Runtime;
}  // namespace engine

namespace app {

// A stand-in scene that proves the desktop plumbing before a level can be played: a camera,
// the three rails with notes of each kind falling through the band, a spinning gem, and the
// clip playing in a loop (a tone when no song was found).
void BuildTestScene(engine::Runtime& runtime, std::shared_ptr<engine::AudioClip> clip);

// The first demo song found under the content folder, or a generated tone.
std::shared_ptr<engine::AudioClip> FindDemoClip(const std::string& contentDir);

}  // namespace app
