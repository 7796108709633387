#include "app/QuickPlaySession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/WorldLook.h"
#include "boot/FirstStarGemStarter.h"
#include "boot/LevelBot.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "platform/Haptics.h"
#include "platform/desktop/Painter.h"

namespace app {

namespace {

using platform::desktop::TextAlign;

// How long an autoplayed level waits on its loss before it starts again.
constexpr double kAutoplayRestartSeconds = 2.0;
// The human bot's timing error: about what a steady player manages.
constexpr float kBotSigmaSeconds = 0.02f;

// The width of the world the camera shows at this depth.
float VisibleWidth(const engine::Camera& camera, float depth, int screenWidth) {
    const engine::Vector3 left = camera.ScreenToWorldPoint({0.0f, 0.0f, depth});
    const engine::Vector3 right =
        camera.ScreenToWorldPoint({static_cast<float>(screenWidth), 0.0f, depth});
    return right.x - left.x;
}

// Keeps the band's picture on the hit area's judging box as it moves up with the loops, and
// across the screen's width when the window is resized.
class BandView final : public engine::Component {
public:
    BandView(engine::GameObject& owner, const engine::GameObject& hitArea,
             const engine::Camera& camera, float depth, float drawnWidth)
        : Component(owner),
          _hitArea(hitArea),
          _camera(camera),
          _depth(depth),
          _drawnWidth(drawnWidth) {}
    void LateUpdate() override {
        engine::Transform& t = GetTransform();
        // The hit area makes its judging box when a level is set up.
        if (const auto* box = _hitArea.GetComponent<engine::BoxCollider>()) {
            const engine::Bounds b = box->WorldBounds();
            t.SetPosition({0.0f, b.Center().y, b.Center().z});
        }
        const int width = GetRuntime().GetScreen().Width();
        if (width != _screenWidth) {
            _screenWidth = width;
            const float scale = VisibleWidth(_camera, _depth, width) / _drawnWidth;
            t.SetLocalScale({scale, 1.0f, 1.0f});
        }
    }

private:
    const engine::GameObject& _hitArea;
    const engine::Camera& _camera;
    float _depth;
    float _drawnWidth;
    int _screenWidth = -1;
};

// The score and the combo as UI texts (with a soft shadow), so they sit on the UI's canvases
// with everything else a script or a screen reader can find; until the gameplay screen exists.
class ScoreLines final : public engine::Component {
public:
    ScoreLines(engine::GameObject& owner, const gameplay::ScoreController& score)
        : Component(owner), _score(score) {
        owner.AddComponent<engine::Canvas>();
        for (std::size_t i = 0; i < _lines.size(); ++i) {
            Line& line = _lines[i];
            line.shadow = &MakeText(kLines[i].name, {0.05f, 0.1f, 0.2f, 0.45f});
            line.ink = &MakeText(kLines[i].name, {1, 1, 1, 0.95f});
        }
    }
    void LateUpdate() override {
        const int height = GetRuntime().GetScreen().Height();
        if (height != _screenHeight) {
            _screenHeight = height;
            for (std::size_t i = 0; i < _lines.size(); ++i) {
                Place(_lines[i], kLines[i], static_cast<float>(height) * 0.026f);
            }
        }
        Show(_lines[0], "%.0f", _score._score.Value());
        Show(_lines[1], "combo x%.0f", _score._combo.Value());
    }

private:
    struct Line {
        engine::Text* shadow = nullptr;
        engine::Text* ink = nullptr;
        float shown = -1.0f;
    };
    struct Layout {
        const char* name;
        float height;  // of the line's foot, share of the screen
        float size;    // times the overlay's text size
    };
    static constexpr std::array<Layout, 2> kLines{
        {{"Score", 0.872f, 2.4f}, {"Combo", 0.843f, 1.0f}}};

    engine::Text& MakeText(const char* name, engine::Color color) {
        engine::GameObject& o = GetRuntime().CreateObject(name, &GetTransform());
        auto& rect = o.AddComponent<engine::RectTransform>();
        rect.SetPivot({0.5f, 0.0f});
        auto& text = o.AddComponent<engine::Text>();
        text.color = color;
        text.alignment = engine::TextAnchor::LowerCenter;
        text.font = engine::Font::Display;
        text.raycastTarget = false;
        return text;
    }
    static void Place(Line& line, const Layout& layout, float baseSize) {
        const float px = baseSize * layout.size;
        for (engine::Text* text : {line.shadow, line.ink}) {
            text->fontSize = std::max(1, static_cast<int>(std::lround(px)));
            engine::RectTransform& rect = text->GetRectTransform();
            rect.SetAnchors({0.0f, layout.height}, {1.0f, layout.height});
            rect.SetSizeDelta({0.0f, px * 1.3f});
            rect.SetAnchoredPosition(text == line.shadow ? engine::Vector2{px * 0.06f, -px * 0.06f}
                                                         : engine::Vector2{});
        }
    }
    static void Show(Line& line, const char* format, float value) {
        if (value == line.shown) {
            return;
        }
        line.shown = value;
        char text[32];
        std::snprintf(text, sizeof text, format, static_cast<double>(value));
        line.shadow->SetText(text);
        line.ink->SetText(text);
    }

    const gameplay::ScoreController& _score;
    std::array<Line, 2> _lines{};
    int _screenHeight = -1;
};

void WrapTemplate(engine::Prefab& prefab, std::function<void(engine::GameObject&)> dress) {
    auto inner = prefab.build;
    prefab.build = [inner = std::move(inner), dress = std::move(dress)](engine::GameObject& root) {
        if (inner) {
            inner(root);
        }
        dress(root);
    };
}

}  // namespace

QuickPlaySession::QuickPlaySession(engine::Runtime& runtime, std::shared_ptr<gameplay::Song> song,
                                   gameplay::Difficult difficult, bool autoplay,
                                   platform::Haptics& haptics)
    : _runtime(runtime),
      _song(std::move(song)),
      _difficult(std::move(difficult)),
      _autoplay(autoplay),
      _botTaps(autoplay),
      _haptics(haptics) {
    const boot::GameplaySceneSettings settings;
    _scene = boot::BuildGameplayScene(runtime, settings);
    // The templates get their looks before the pools are filled at the first set-up.
    auto& prefabs = _scene.notesController->_notesPrefabs;
    for (std::size_t kind = 0; kind < prefabs.size(); ++kind) {
        WrapTemplate(prefabs[kind], [kind, size = settings.noteSize](engine::GameObject& note) {
            DressNote(note, static_cast<int>(kind), {size.x, size.y});
        });
    }
    // The gem pool was filled when the scene was built: its gems are dressed where they are,
    // and the template for any made later.
    const engine::Vector2 gemSize{settings.gemSize.x, settings.gemSize.y};
    if (_scene.gemsSpawner->_pool) {
        for (engine::GameObject* gem : _scene.gemsSpawner->_pool->Objects()) {
            DressGem(*gem, gemSize);
        }
    }
    WrapTemplate(_scene.gemsSpawner->GemPrefab,
                 [gemSize](engine::GameObject& gem) { DressGem(gem, gemSize); });

    const float depth = settings.cameraDistance;
    const float visibleWidth = VisibleWidth(*_scene.camera, depth, runtime.GetScreen().Width());

    _gameManager = _scene.gameManager;
    _gameManager->InitialSetUp();
    _gemStarter = &_scene.gameManagerObject->AddComponent<boot::FirstStarGemStarter>();
    _record =
        std::make_shared<data::SongData>(_song->_name, std::make_shared<data::Highscores>(), 0.0f,
                                         true, 0, _song->_unlockeableByGems, _song->_price);

    for (engine::GameObject*& line : _railViews) {
        line = &runtime.CreateObject("RailView");
        DressRail(*line, 40.0f);
    }
    _bandView = &runtime.CreateObject("BandView");
    DressBand(*_bandView, {visibleWidth * 0.96f, _scene.initialHitAreaInfo._size.y});
    _bandView->AddComponent<BandView>(_scene.hitArea->GetGameObject(), *_scene.camera, depth,
                                      visibleWidth);
    _bandView->GetTransform().SetPosition(_scene.initialHitAreaInfo._center);
    runtime.CreateObject("Quick play score")
        .AddComponent<ScoreLines>(_gameManager->GetGameplayControllers()->_scoreController);

    // The gem bursts' pool was filled when the scene was built; each gets its sparkles.
    if (auto* vfx = _scene.gemsSpawner->GetGameObject().GetComponent<gameplay::GemVFXController>();
        vfx != nullptr && vfx->_hitPool) {
        for (engine::GameObject* burst : vfx->_hitPool->Objects()) {
            DressGemBurst(*burst);
        }
    }
    for (engine::ParticleEffect*& burst : _hitBursts) {
        burst = &DressHitBurst(runtime.CreateObject("HitBurst"), {1, 1, 1, 1});
    }
    // Each song keeps its own sky from run to run.
    std::uint32_t nameHash = 2166136261u;
    for (const char ch : _song->_name) {
        nameHash = (nameHash ^ static_cast<unsigned char>(ch)) * 16777619u;
    }
    PaintSky(_sky, nameHash % 3);

    _onHit = _scene.hitArea->OnNoteHit.Connect([this](const gameplay::HitInfo& hit) {
        _haptics.Play(platform::HapticType::MediumImpact);
        BurstAt(hit);
    });
    _onFailed = _scene.hitArea->OnNoteFailedHit.Connect(
        [this](gameplay::SongNote&) { _haptics.Play(platform::HapticType::Failure); });
    _onMissed = _scene.hitArea->OnNoteMissed.Connect(
        [this](gameplay::SongNote&) { _haptics.Play(platform::HapticType::Failure); });
    _onGem = _scene.gemsSpawner->OnGemHit.Connect(
        [this](gameplay::Gem&) { _haptics.Play(platform::HapticType::MediumImpact); });
    _onLost = _gameManager->OnLevelLost.Connect([this] {
        _haptics.Play(platform::HapticType::Failure);
        _lostFrame = _runtime.GetTime().FrameCount();
        _lostAtSeconds = _runtime.GetTime().TimeSinceStartPrecise();
    });
    StartLevel();
}

QuickPlaySession::~QuickPlaySession() = default;

void QuickPlaySession::BurstAt(const gameplay::HitInfo& hit) {
    if (hit.note == nullptr) {
        return;
    }
    engine::ParticleEffect& burst = *_hitBursts[_nextBurst];
    _nextBurst = (_nextBurst + 1) % _hitBursts.size();
    burst.GetTransform().SetPosition(hit.note->GetTransform().Position());
    if (const auto* look = hit.note->GetGameObject().GetComponent<engine::SpriteRenderer>()) {
        const engine::Color c = look->color;
        burst.startColor = {std::min(1.0f, c.r + 0.3f), std::min(1.0f, c.g + 0.3f),
                            std::min(1.0f, c.b + 0.3f), 1.0f};
        burst.endColor = {c.r, c.g, c.b, 0.0f};
    }
    // A better hit throws more sparks.
    burst.Emit(8 + static_cast<int>(std::clamp(hit.howGoodWasHit, 0.0f, 1.0f) * 16.0f));
}

float& QuickPlaySession::BestScore() const {
    const auto last = static_cast<std::int32_t>(_record->_highscores->size()) - 1;
    return (*_record->_highscores)[static_cast<std::size_t>(std::clamp(_difficult._id, 0, last))];
}

void QuickPlaySession::StartLevel() {
    _lostFrame = -1;
    ++_levels;
    _gameManager->InitializeGame(_scene.initialHitAreaInfo, *_song, *_record, _difficult, _wallet);
    _gemStarter->Initialize(*_gameManager, *_record);
    // The bot watches every level, tapping or not, so switching it on meets the notes in flight.
    _bot = std::make_unique<boot::LevelBot>(_runtime, _scene, boot::LevelBot::Mode::Human,
                                            kBotSigmaSeconds,
                                            0x5eedu + static_cast<std::uint32_t>(_levels));
    _bot->Attach();
    _bot->SetMode(_botTaps ? boot::LevelBot::Mode::Human : boot::LevelBot::Mode::None);
    if (const gameplay::NotesSpawner* spawner = _scene.notesController->GetNotesSpawner()) {
        for (std::size_t rail = 0; rail < _railViews.size(); ++rail) {
            const engine::Vector3 spawn =
                spawner->GetSpawnPosForRail(static_cast<std::int32_t>(rail));
            _railViews[rail]->GetTransform().SetPosition({spawn.x, 0.0f, spawn.z + 0.1f});
        }
    }
    _gameManager->StartGame();
}

void QuickPlaySession::SetAutoplay(Autoplay autoplay) {
    _autoplay = autoplay != Autoplay::Off;
    _botTaps = autoplay == Autoplay::On;
    if (_bot != nullptr) {
        _bot->SetMode(_botTaps ? boot::LevelBot::Mode::Human : boot::LevelBot::Mode::None);
    }
}

void QuickPlaySession::BeforeFrame(float dtSeconds) {
    if (_bot != nullptr && _lostFrame < 0) {
        _bot->BeforeFrame(dtSeconds);
    }
}

void QuickPlaySession::AfterFrame() {
    if (_lostFrame < 0 || _runtime.GetTime().FrameCount() <= _lostFrame) {
        return;
    }
    const engine::Input& input = _runtime.GetInput();
    bool again = _autoplay && _runtime.GetTime().TimeSinceStartPrecise() - _lostAtSeconds >
                                  kAutoplayRestartSeconds;
    for (const engine::Touch& t : input.Touches()) {
        again = again || t.phase == engine::TouchPhase::Began;
    }
    for (engine::Key key :
         {engine::Key::Space, engine::Key::Return, engine::Key::R, engine::Key::D, engine::Key::F,
          engine::Key::J, engine::Key::Left, engine::Key::Down, engine::Key::Right}) {
        again = again || input.GetKeyDown(key);
    }
    if (again) {
        float& best = BestScore();
        best =
            std::max(best, _gameManager->GetGameplayControllers()->_scoreController._score.Value());
        _gameManager->DestroyLevel();
        StartLevel();
    }
}

engine::Bounds QuickPlaySession::HitBox() const {
    const auto* box = _scene.hitArea->GetGameObject().GetComponent<engine::BoxCollider>();
    return box != nullptr ? box->WorldBounds() : engine::Bounds{};
}

void QuickPlaySession::DrawOverlay(platform::desktop::Painter& painter, engine::Runtime& runtime,
                                   float framesPerSecond) {
    const auto w = static_cast<float>(painter.Width());
    const auto h = static_cast<float>(painter.Height());
    const float size = h * 0.026f;
    const engine::Color ink{1, 1, 1, 0.95f};
    const engine::Color shadow{0.05f, 0.1f, 0.2f, 0.45f};
    auto text = [&](const char* s, engine::Vector2 at, float px, TextAlign align,
                    engine::Font font = engine::Font::Body) {
        painter.DrawText(s, at + engine::Vector2{px * 0.06f, -px * 0.06f}, px, shadow, align, font);
        painter.DrawText(s, at, px, ink, align, font);
    };
    const gameplay::GameplayControllers& controllers = *_gameManager->GetGameplayControllers();
    const auto& hp = controllers._hpController._hp;
    const gameplay::PlayableSong* playable = controllers._playableSong;
    char line[128];

    // Health as a bar under the combo.
    const float barW = w * 0.5f;
    const float barH = h * 0.012f;
    const engine::Rect bar{(w - barW) * 0.5f, h * 0.822f, barW, barH};
    const float health =
        hp._maxHP > 0 ? static_cast<float>(hp._currentHP.Value()) / static_cast<float>(hp._maxHP)
                      : 0.0f;
    const float shown = std::clamp(health, 0.0f, 1.0f);
    painter.FillRoundedRect(bar, barH * 0.5f, {0, 0, 0, 0.3f});
    if (shown > 0.0f) {
        const engine::Color fill = shown > 0.35f ? engine::Color{0.45f, 0.95f, 0.45f, 0.95f}
                                                 : engine::Color{1.0f, 0.45f, 0.3f, 0.95f};
        painter.FillRoundedRect({bar.x, bar.y, std::max(barW * shown, barH), barH}, barH * 0.5f,
                                fill);
    }

    const float small = size * 0.72f;
    std::snprintf(line, sizeof line, "%s  x%.2g", _song->_name.c_str(),
                  static_cast<double>(playable != nullptr ? playable->_source->Pitch()
                                                          : _difficult._speedMultiplier));
    text(line, {w * 0.04f, h * 0.965f}, small, TextAlign::Left);
    std::snprintf(line, sizeof line, "%s   best %.0f", _difficult._name.c_str(),
                  static_cast<double>(BestScore()));
    text(line, {w * 0.04f, h * 0.94f}, small, TextAlign::Left);
    std::snprintf(line, sizeof line, "loop %d   %.0f fps",
                  playable != nullptr ? playable->_loopCount : 0,
                  static_cast<double>(framesPerSecond));
    // The ad debugger's control sits just under this column.
    text(line, {w * 0.96f, h * 0.965f}, small, TextAlign::Right);
    std::snprintf(line, sizeof line, "HP %d/%d", hp._currentHP.Value(), hp._maxHP);
    text(line, {w * 0.96f, h * 0.94f}, small, TextAlign::Right);

    // The keys that tap each rail, under the band.
    if (!_autoplay) {
        for (std::int32_t rail = 0; rail < 3; ++rail) {
            if (const std::optional<engine::Vector2> at = _scene.keyboardTaps->RailPoint(rail)) {
                painter.DrawText(engine::KeyName(gameplay::KeyboardTapSource::KeyOfRail(rail)),
                                 {at->x, at->y - h * 0.085f}, small, {1, 1, 1, 0.55f},
                                 TextAlign::Center);
            }
        }
    }

    if (_lostFrame >= 0) {
        painter.FillRect({0, h * 0.45f, w, h * 0.12f}, {0.1f, 0.05f, 0.1f, 0.55f});
        text("Level lost", {w * 0.5f, h * 0.515f}, size * 1.6f, TextAlign::Center,
             engine::Font::Display);
        text(_autoplay ? "starting again..." : "tap or press a key to play again",
             {w * 0.5f, h * 0.47f}, size * 0.8f, TextAlign::Center);
    }
    (void)runtime;
}

}  // namespace app
