#include "app/SongDropImport.h"

#include <filesystem>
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

struct SongDropImport::Job {
    songimport::ImportOptions options;
    songimport::ImportResult result;
    std::string file;  // as the player knows it: the dropped file's name
};

SongDropImport::SongDropImport(engine::GameObject& owner, std::string songsDirectory)
    : Component(owner), _songsDirectory(std::move(songsDirectory)) {}

SongDropImport::~SongDropImport() {
    if (_worker.joinable()) {
        _worker.join();
    }
}

const std::string& SongDropImport::Line() const {
    return _shown;
}

void SongDropImport::Drop(const std::string& path) {
    _queue.push_back(path);
    if (!_worker.joinable()) {
        StartNext();
    }
}

void SongDropImport::StartNext() {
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
        if (!std::filesystem::create_directories(_songsDirectory, ec) && ec) {
            Say("Cannot add " + job->file + ": the library " + _songsDirectory +
                    " cannot be made (" + ec.message() + ")",
                true);
            continue;
        }
        job->options.audio = audio;
        job->options.outDir = _songsDirectory;
        job->options.copyAudio = true;
        Say("Adding " + job->file + "...", false);
        _job = std::move(job);
        _done.store(false, std::memory_order_relaxed);
        _worker = std::thread([this] {
            _job->result = songimport::Import(_job->options);
            _done.store(true, std::memory_order_release);
        });
    }
}

void SongDropImport::Update() {
    if (_worker.joinable() && _done.load(std::memory_order_acquire)) {
        Finish();
        StartNext();
    }
    if (_lineLeft > 0.0f && !_worker.joinable()) {
        _lineLeft -= GetRuntime().GetTime().DeltaTime();
        if (_lineLeft <= 0.0f && _banner != nullptr) {
            _banner->SetActive(false);
        }
    }
}

void SongDropImport::Finish() {
    _worker.join();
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
    // Above the thumbs' corner and clear of the hit band's place, a strip that lets taps through.
    engine::GameObject& banner =
        Area(frameObject, "Import line", {16.0f / 540, 0.025f}, {1.0f - 16.0f / 540, 0.085f});
    engine::Image& panel = engine::layout::Fill(banner, theme.panel);
    panel.spriteName = "panel";
    panel.type = engine::Image::Type::Sliced;
    panel.raycastTarget = false;
    engine::Text& line = engine::layout::Label(banner, "Text", {0.04f, 0.0f}, {0.96f, 1.0f}, "", 1,
                                               theme.ink, engine::Font::Body);
    frame.ScaleText(line, theme.body);
    import._banner = &banner;
    import._line = &line;
    banner.SetActive(false);
    runtime.EndConstruction();
    return import;
}

}  // namespace app
