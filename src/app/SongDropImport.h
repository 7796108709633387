#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "boot/prefabs/Theme.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Runtime;
class Text;
}  // namespace engine

namespace app {

// Adds audio files dropped on the window to the player's library (<data dir>/songs, what
// `sprout-import AUDIO` writes), one at a time on a thread of its own so the frames go on, and
// says how each went in one line at the foot of the screen: "Adding <file>...", then
// "Added <name>" or the importer's reason for refusing it. A refused file leaves nothing in
// the library (the importer writes beside its targets and renames only on success).
class SongDropImport : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongDropImport)

    static constexpr int kSortingOrder = 950;  // over the screens and the leaderboard
    static constexpr float kLineSeconds = 5.0f;

    SongDropImport(engine::GameObject& owner, std::string songsDirectory);
    // Waits for an import under way: the files it writes are then whole or not there.
    ~SongDropImport() override;
    SongDropImport(const SongDropImport&) = delete;
    SongDropImport& operator=(const SongDropImport&) = delete;

    void Update() override;

    // Queues a file; it is imported after those dropped before it.
    void Drop(const std::string& path);
    [[nodiscard]] bool Busy() const { return _worker.joinable() || !_queue.empty(); }
    [[nodiscard]] const std::string& Line() const;

    // A song joined the library (its entry is in place): its name, for the menu to list it.
    engine::Event<const std::string&> OnSongAdded;

    // Set by the builder.
    engine::GameObject* _banner = nullptr;
    engine::Text* _line = nullptr;

private:
    struct Job;
    void StartNext();
    void Finish();
    void Say(const std::string& line, bool refused);
    // "Adding <file>... 1:05 of 3:20": how much of the audio the import has read, then
    // "charting" once it has read it all.
    void ShowProgress();

    std::string _songsDirectory;
    std::deque<std::string> _queue;
    std::thread _worker;
    std::unique_ptr<Job> _job;
    std::atomic<bool> _done{false};
    float _lineLeft = 0.0f;
    float _progressLeft = 0.0f;
    std::string _shown;
};

// The importer in the active scene, kept across scene loads, with its line on a canvas of its
// own: a panel strip at the foot of the portrait frame.
SongDropImport& BuildSongDropImport(engine::Runtime& runtime, const std::string& songsDirectory,
                                    const boot::prefabs::Theme& theme = {});

}  // namespace app
