/*
 * Imports dropped audio files one after another on a worker thread and reports on a one-line
 * banner. Drop queues a path, StartNext checks it and starts the thread, and Update notices the
 * end through _done, lets Finish join and report, then starts the next. A joinable _worker is the
 * mark of an import under way. While it runs, the job's result belongs to the worker, and the
 * frame side reads just the atomic count of decoded seconds and fields set before the start.
 */
#include "app/SongDropImport.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "Importer.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/Text.h"

namespace app {

namespace {

// Longer than this, a header's length is taken for a damaged one (a cut OGG claims ~2e14 s).
constexpr double kLongestHeaderSeconds = 3.0 * 3600.0;
constexpr float kProgressSeconds = 0.25f;  // how often the line says how far the import got
constexpr std::size_t kProgressRoom = 40;  // characters the progress adds to the line

// What the file's header says its length is; 0 when it says nothing believable.
double HeaderSeconds(const std::filesystem::path& path) {
    // libsndfile wants the format field to be zero when it opens a file for reading, hence the
    // cleared struct.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return 0.0;
    }
    sf_close(file);
    const double seconds =
        info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0.0;
    // The 0 for an unbelievable length tells ShowProgress to leave the total out of the line.
    return seconds > 0.0 && seconds < kLongestHeaderSeconds ? seconds : 0.0;
}

// "m:ss" into out.
void Clock(char* out, std::size_t size, double seconds) {
    // Cuts off the fraction and has no hours: 65.9 gives 1:05 and 3700 gives 61:40.
    const auto whole = static_cast<long long>(seconds);
    std::snprintf(out, size, "%lld:%02lld", whole / 60, whole % 60);
}

}  // namespace

// One import's input, output and progress. It lives on the heap because options.decodedSeconds
// points into it: moving the unique_ptr leaves that address as it was.
struct SongDropImport::Job {
    songimport::ImportOptions options;
    songimport::ImportResult result;
    std::string file;  // as the player knows it: the dropped file's name
    std::atomic<double> decodedSeconds{0.0};
    double headerSeconds = 0.0;
};

SongDropImport::SongDropImport(engine::GameObject& owner, std::string songsDirectory)
    : Component(owner), _songsDirectory(std::move(songsDirectory)) {}

SongDropImport::~SongDropImport() {
    // Destroying a std::thread that is still joinable ends the program, and the worker uses _job
    // and _done of this object up to its last step.
    if (_worker.joinable()) {
        _worker.join();
    }
}

const std::string& SongDropImport::Line() const {
    return _shown;
}

void SongDropImport::Drop(const std::string& path) {
    _queue.push_back(path);
    // With an import under way the path just waits, and Update starts it later. The queue has no
    // lock, so this must be called on the thread that runs Update.
    if (!_worker.joinable()) {
        StartNext();
    }
}

void SongDropImport::StartNext() {
    // A refused file goes on to the next one in the queue; a started worker ends the loop.
    while (!_queue.empty() && !_worker.joinable()) {
        const std::filesystem::path audio = _queue.front();
        _queue.pop_front();
        auto job = std::make_unique<Job>();
        job->file = audio.filename().string();
        std::error_code ec;
        if (std::filesystem::is_directory(audio, ec)) {
            Say("Cannot add " + job->file + ": it is a folder, not an audio file", true);
            continue;
        }
        // create_directories also returns false when the folder is already there, so only false
        // together with an error code counts as a failure.
        if (!std::filesystem::create_directories(_songsDirectory, ec) && ec) {
            Say("Cannot add " + job->file + ": the library " + _songsDirectory +
                    " cannot be made (" + ec.message() + ")",
                true);
            continue;
        }
        job->options.audio = audio;
        job->options.outDir = _songsDirectory;
        job->options.copyAudio = true;
        job->options.decodedSeconds = &job->decodedSeconds;
        job->headerSeconds = HeaderSeconds(audio);
        Say("Adding " + job->file + "...", false);
        // Room for the progress, so its updates reuse the line's storage.
        _shown.reserve(_shown.size() + kProgressRoom);
        // The label first gets blanks as long as the fullest line, then the real text, for the
        // same reason.
        if (_line != nullptr) {
            _line->SetText(std::string(_shown.size() + kProgressRoom, ' '));
            _line->SetText(_shown);
        }
        _progressLeft = kProgressSeconds;
        _job = std::move(job);
        // Cleared before the thread exists. Done after, it could wipe out the flag of an import
        // that finished quickly, and Update would never see the end.
        _done.store(false, std::memory_order_relaxed);
        _worker = std::thread([this] {
            _job->result = songimport::Import(_job->options);
            // This release pairs with the acquire in Update: once the flag is seen, the result
            // written above is visible too.
            _done.store(true, std::memory_order_release);
        });
    }
}

void SongDropImport::Update() {
    if (_worker.joinable() && _done.load(std::memory_order_acquire)) {
        Finish();
        StartNext();
    } else if (_worker.joinable()) {
        _progressLeft -= GetRuntime().GetTime().DeltaTime();
        if (_progressLeft <= 0.0f) {
            _progressLeft = kProgressSeconds;
            ShowProgress();
        }
    }
    // Counts down only between imports, so the "Adding" line stays up however long the import
    // takes.
    if (_lineLeft > 0.0f && !_worker.joinable()) {
        _lineLeft -= GetRuntime().GetTime().DeltaTime();
        if (_lineLeft <= 0.0f && _banner != nullptr) {
            _banner->SetActive(false);
        }
    }
}

void SongDropImport::ShowProgress() {
    const double decoded = _job->decodedSeconds.load(std::memory_order_relaxed);
    const double total = _job->headerSeconds;
    char read[24];
    char length[24];
    Clock(read, sizeof read, decoded);
    Clock(length, sizeof length, total);
    char progress[2 * sizeof read + 8];
    // Half a second of slack, as the count may stop just short of the header's length: with a
    // total of 200 s, 199.6 already shows "charting" while 199.4 shows "3:19 of 3:20".
    if (total > 0.0 && decoded >= total - 0.5) {
        std::snprintf(progress, sizeof progress, " charting");
    } else if (total > 0.0) {
        std::snprintf(progress, sizeof progress, " %s of %s", read, length);
    } else {
        std::snprintf(progress, sizeof progress, " %s read", read);
    }
    // "Adding <file>..." and the progress, in the storage the start made room in.
    const std::size_t head = std::string_view("Adding ...").size() + _job->file.size();
    // Cuts off the previous progress before the new one is added: for "song.ogg" the head is 10 +
    // 8 = 18 characters. The min keeps resize from padding the line with null characters.
    _shown.resize(std::min(head, _shown.size()));
    _shown.append(progress);
    if (_line != nullptr) {
        _line->SetText(_shown);
    }
}

void SongDropImport::Finish() {
    _worker.join();
    // Taken into a local so that _worker and _job are both free before the event is raised: a
    // listener may call Drop, which can then start the next import at once.
    const std::unique_ptr<Job> job = std::move(_job);
    const songimport::ImportResult& result = job->result;
    if (!result.error.empty()) {
        Say("Cannot add " + job->file + ": " + result.error, true);
        return;
    }
    for (const std::string& warning : result.warnings) {
        engine::Log::WarningFormat("import: %s: %s", job->file.c_str(), warning.c_str());
    }
    // The name the entry gives the song: the importer's default is the file's stem.
    const std::string name =
        job->options.name.empty() ? job->options.audio.stem().string() : job->options.name;
    Say("Added " + name, false);
    OnSongAdded.Raise(name);
}

// Replaces the line, logs it and restarts the time until the banner hides. The line and the banner
// are null until the builder sets them, so each is checked.
void SongDropImport::Say(const std::string& line, bool refused) {
    _shown = line;
    if (refused) {
        engine::Log::Warning(line);
    } else {
        engine::Log::Info(line);
    }
    _lineLeft = kLineSeconds;
    if (_line != nullptr) {
        _line->SetText(line);
    }
    if (_banner != nullptr) {
        _banner->SetActive(true);
    }
}

SongDropImport& BuildSongDropImport(engine::Runtime& runtime, const std::string& songsDirectory,
                                    const boot::prefabs::Theme& theme) {
    using engine::layout::Area;
    runtime.BeginConstruction();
    engine::GameObject& root = runtime.CreateObject("Song import");
    root.AddComponent<engine::Canvas>().sortingOrder = SongDropImport::kSortingOrder;
    runtime.DontDestroyOnLoad(root);
    auto& import = root.AddComponent<SongDropImport>(songsDirectory);

    engine::GameObject& frameObject = Area(root, "Frame", {0, 0}, {1, 1});
    auto& frame = frameObject.AddComponent<engine::PortraitFrame>();
    frame.Fit();
    // Just above the banner ad's strip (7 % of the screen) and below the hit band's place, a
    // strip that lets taps through.
    engine::GameObject& banner =
        Area(frameObject, "Import line", {16.0f / 540, 0.08f}, {1.0f - 16.0f / 540, 0.14f});
    // The panel art is 92 % white: two layers, so the list's names do not ghost through.
    for (engine::GameObject* layer : {&banner, &Area(banner, "Backing", {0, 0}, {1, 1})}) {
        engine::Image& panel = engine::layout::Fill(*layer, theme.panel);
        panel.spriteName = "panel";
        panel.type = engine::Image::Type::Sliced;
        panel.raycastTarget = false;
    }
    engine::Text& line = engine::layout::Label(banner, "Text", {0.04f, 0.0f}, {0.96f, 1.0f}, "", 1,
                                               theme.ink, engine::Font::Body);
    frame.ScaleText(line, theme.body);
    import._banner = &banner;
    import._line = &line;
    // Hidden until the first message, when Say turns it on.
    banner.SetActive(false);
    runtime.EndConstruction();
    return import;
}

}  // namespace app
