/*
 * Builds the gameplay scene once and plays one song on it again and again. The constructor dresses
 * the templates, adds the band, rails, screen and lost line, and starts the first level. A loss
 * records its frame and time; AfterFrame reads them and, on a restart, keeps the best score, tears
 * the level down and calls StartLevel again. BeforeFrame drives the bot only while no loss is
 * recorded, so _lostFrame, negative during play, is the state that ties these methods together.
 */
#include "app/QuickPlaySession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/WorldLook.h"
#include "boot/AnimatorControllerLoader.h"
#include "boot/LevelBot.h"
#include "boot/LevelScreenFlow.h"
#include "boot/prefabs/CountdownPrefab.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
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
#include "platform/PosixFileSystem.h"
#include "platform/desktop/Painter.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/InitialCountDown.h"

namespace app {

namespace {

using platform::desktop::TextAlign;

// How long an autoplayed level waits on its loss before it starts again.
constexpr double kAutoplayRestartSeconds = 2.0;
// The human bot's timing error: about what a steady player manages.
constexpr float kBotSigmaSeconds = 0.02f;
// Over the gameplay screen and its countdown, under the ads.
constexpr int kLostLineSortingOrder = 600;

// The width of the world the camera shows at this depth, inside its viewport.
float VisibleWidth(const engine::Camera& camera, float depth) {
    // Both points share a screen height and a depth, so the difference in x is the whole width,
    // provided the camera's right axis is the world's x axis.
    const engine::Rect view = camera.PixelRect();
    const engine::Vector3 left = camera.ScreenToWorldPoint({view.x, view.y, depth});
    const engine::Vector3 right = camera.ScreenToWorldPoint({view.xMax(), view.y, depth});
    return right.x - left.x;
}

// Keeps the band's picture on the hit area's judging box as it moves up with the loops, and
// across the view's width when the window is resized; and the rails' pictures on the rails.
class BandView final : public engine::Component {
public:
    // The hit area and the camera are held by reference, so both must outlive this component.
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
        const float width = _camera.PixelRect().width;
        // The width starts at -1, so the first pass sets the scale, and later passes do so only
        // after a resize. A band drawn for a view 8 units wide gets a scale of 1.25 once the
        // camera shows 10.
        if (width != _viewWidth) {
            _viewWidth = width;
            const float scale = VisibleWidth(_camera, _depth) / _drawnWidth;
            t.SetLocalScale({scale, 1.0f, 1.0f});
        }
        // Until FollowRails is called there is no spawner to ask, and _rails still holds null
        // pointers.
        if (_spawner == nullptr) {
            return;
        }
        for (std::size_t rail = 0; rail < _rails.size(); ++rail) {
            const engine::Vector3 spawn =
                _spawner->GetSpawnPosForRail(static_cast<std::int32_t>(rail));
            // Only x and z come from the spawn position; y stays 0, and the 0.1 keeps the picture
            // out of the plane the notes spawn in.
            _rails[rail]->GetTransform().SetPosition({spawn.x, 0.0f, spawn.z + 0.1f});
        }
    }

    // The rails' pictures follow the spawner's rails from the first level on.
    void FollowRails(const gameplay::NotesSpawner* spawner,
                     const std::array<engine::GameObject*, 3>& rails) {
        _spawner = spawner;
        _rails = rails;
    }

private:
    const engine::GameObject& _hitArea;
    const engine::Camera& _camera;
    float _depth;
    float _drawnWidth;
    float _viewWidth = -1.0f;
    // Not owned. StartLevel passes the current spawner in again for each level.
    const gameplay::NotesSpawner* _spawner = nullptr;
    std::array<engine::GameObject*, 3> _rails{};
};

// The plain line a lost level shows until the results screen exists.
engine::GameObject& MakeLostLine(engine::Runtime& runtime, const boot::prefabs::Theme& theme) {
    engine::GameObject& root = runtime.CreateObject("LevelLost");
    root.AddComponent<engine::Canvas>().sortingOrder = kLostLineSortingOrder;
    engine::GameObject& frame = engine::layout::Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    fit.Fit();
    engine::GameObject& band = engine::layout::Area(frame, "Band", {0.0f, 0.44f}, {1.0f, 0.58f});
    // The veil is only a picture, so it is kept out of the UI's hit testing.
    engine::layout::Fill(band, theme.veil).raycastTarget = false;
    engine::Text& title =
        engine::layout::Label(band, "Title", {0.0f, 0.45f}, {1.0f, 0.95f}, "Level lost", 1,
                              theme.inkOnSky, engine::Font::Display);
    fit.ScaleText(title, theme.title);
    engine::Text& hint =
        engine::layout::Label(band, "Hint", {0.0f, 0.08f}, {1.0f, 0.42f},
                              "Tap or press a key to play again", 1, theme.inkOnSky);
    fit.ScaleText(hint, theme.body);
    // Hidden from the start; the loss handler shows it and StartLevel hides it again.
    root.SetActive(false);
    return root;
}

// Adds a step after the prefab's own builder. The old builder is copied out before build is
// replaced, so the new closure calls that one and not itself. Objects built earlier are
// unaffected, which is why pools that are already filled need dressing separately.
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
                                   platform::Haptics& haptics, const std::string& contentDir)
    : _runtime(runtime),
      _song(std::move(song)),
      _difficult(std::move(difficult)),
      _autoplay(autoplay),
      _botTaps(autoplay) {
    platform::PosixFileSystem files;
    const boot::AnimatorControllers controllers =
        boot::AnimatorControllerLoader(files).LoadContent(contentDir);
    boot::GameplaySceneSettings settings;
    // A pointer to a local: settings may be read while this constructor runs but must not be kept
    // beyond it.
    settings.animatorControllers = &controllers;
    settings.haptics = &haptics;
    _scene = boot::BuildGameplayScene(runtime, settings);
    // The templates get their looks before the pools are filled at the first set-up.
    auto& prefabs = _scene.notesController->_notesPrefabs;
    for (std::size_t kind = 0; kind < prefabs.size(); ++kind) {
        // The kind and size are captured by value because the closure stays in the prefab after
        // the loop and the settings are gone.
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
    const float visibleWidth = VisibleWidth(*_scene.camera, depth);

    _gameManager = _scene.gameManager;
    _gameManager->InitialSetUp();
    _record =
        std::make_shared<data::SongData>(_song->_name, std::make_shared<data::Highscores>(), 0.0f,
                                         true, 0, _song->_unlockeableByGems, _song->_price);

    // The loop variable refers to the array slot itself, so each new object lands in _railViews,
    // ready for FollowRails.
    for (engine::GameObject*& line : _railViews) {
        line = &runtime.CreateObject("RailView");
        DressRail(*line, 40.0f);
    }
    _bandView = &runtime.CreateObject("BandView");
    // The band is drawn at 96 percent of the view, but BandView divides by the full width. The
    // scale therefore starts at 1 and the margin survives a resize: for a view of 10 the band is
    // 9.6 wide, and at 15 it is scaled by 1.5 to 14.4.
    DressBand(*_bandView, {visibleWidth * 0.96f, _scene.initialHitAreaInfo._size.y});
    _bandView->AddComponent<BandView>(_scene.hitArea->GetGameObject(), *_scene.camera, depth,
                                      visibleWidth);
    _bandView->GetTransform().SetPosition(_scene.initialHitAreaInfo._center);
    const boot::prefabs::Theme theme;
    _screen = std::make_unique<boot::prefabs::GameplayScreen>(
        boot::prefabs::BuildGameplayScreen(runtime, _scene, settings, theme));
    _countdown = &boot::BuildInitialCountDown(runtime);
    _flow = std::make_unique<boot::LevelScreenFlow>(*_gameManager, *_screen, _countdown);
    _lostLine = &MakeLostLine(runtime, theme);

    // The gem bursts' pool was filled when the scene was built; each gets its sparkles.
    if (auto* vfx = _scene.gemsSpawner->GetGameObject().GetComponent<gameplay::GemVFXController>();
        vfx != nullptr && vfx->_hitPool) {
        for (engine::GameObject* burst : vfx->_hitPool->Objects()) {
            DressGemBurst(*burst);
        }
    }
    // Connected before the first StartLevel, so a loss in any level is noted. The handler only
    // records it and shows the line; the restart is left to AfterFrame, outside the game manager's
    // event.
    _onLost = _gameManager->OnLevelLost.Connect([this] {
        _lostLine->SetActive(true);
        _lostFrame = _runtime.GetTime().FrameCount();
        _lostAtSeconds = _runtime.GetTime().TimeSinceStartPrecise();
    });
    StartLevel();
}

// Defined here because the header only forward-declares the types behind the unique_ptr members,
// and deleting them needs the full definitions.
QuickPlaySession::~QuickPlaySession() = default;

void QuickPlaySession::ShowTutorialOverlay() {
    _screen->controller->ShowTutorialUI();
    // The handler drops its own connection, so later hits, in this level or the next, do not end
    // the tutorial a second time.
    _onFirstHit = _scene.hitArea->OnNoteHit.Connect([this](const gameplay::HitInfo&) {
        _screen->controller->HandleTutorialFinished();
        _onFirstHit.Release();
    });
}

bool QuickPlaySession::Counting() const {
    return _flow->Counting();
}

float& QuickPlaySession::BestScore() const {
    // The id is clamped to the table: with three entries, id 5 uses index 2 and id -1 uses index
    // 0. The table must have at least one entry, or the upper bound falls below the lower one. The
    // result is a reference so that AfterFrame can write the new best through it.
    const auto last = static_cast<std::int32_t>(_record->_highscores->size()) - 1;
    return (*_record->_highscores)[static_cast<std::size_t>(std::clamp(_difficult._id, 0, last))];
}

void QuickPlaySession::StartLevel() {
    // Clearing the loss first puts BeforeFrame and AfterFrame back into their playing state.
    _lostFrame = -1;
    _lostLine->SetActive(false);
    ++_levels;
    _flow->StartLevel(*_song, *_record, _difficult, _wallet);
    // Attached once the flow has started the level; AfterFrame releases it before that level is
    // destroyed.
    boot::AttachLevelFeedback(_scene, *_song);
    // The bot watches every level, tapping or not, so switching it on meets the notes in flight.
    _bot = std::make_unique<boot::LevelBot>(_runtime, _scene, boot::LevelBot::Mode::Human,
                                            kBotSigmaSeconds,
                                            0x5eedu + static_cast<std::uint32_t>(_levels));
    _bot->Attach();
    _bot->SetMode(_botTaps ? boot::LevelBot::Mode::Human : boot::LevelBot::Mode::None);
    _bandView->GetComponent<BandView>()->FollowRails(_scene.notesController->GetNotesSpawner(),
                                                     _railViews);
}

void QuickPlaySession::SetAutoplay(Autoplay autoplay) {
    // Miss sets _autoplay without _botTaps, which is why the two are separate: one governs the
    // timed restart, the other the tapping. Both are kept for the bots of later levels, and the
    // current bot is switched at once.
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
    // Nothing restarts in the frame of the loss itself, so a tap or key press that began in that
    // frame cannot dismiss the line before it is seen.
    if (_lostFrame < 0 || _runtime.GetTime().FrameCount() <= _lostFrame) {
        return;
    }
    const engine::Input& input = _runtime.GetInput();
    // The timer only adds a way to restart: a new touch or one of the keys below works at once,
    // with autoplay as well.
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
        // The score is read before the level is torn down, and only a higher one replaces the
        // best: after 9000, a run of 7500 leaves 9000.
        float& best = BestScore();
        best =
            std::max(best, _gameManager->GetGameplayControllers()->_scoreController._score.Value());
        // The order matters: feedback is released while its level still exists, then the level
        // goes, then the next one is built on the same scene.
        boot::ReleaseLevelFeedback(_scene);
        _flow->DestroyLevel();
        StartLevel();
    }
}

engine::Bounds QuickPlaySession::HitBox() const {
    const auto* box = _scene.hitArea->GetGameObject().GetComponent<engine::BoxCollider>();
    // Until a level has been set up there may be no box, and the result is then a default Bounds.
    return box != nullptr ? box->WorldBounds() : engine::Bounds{};
}

void QuickPlaySession::DrawOverlay(platform::desktop::Painter& /*painter*/,
                                   engine::Runtime& /*runtime*/, float /*framesPerSecond*/) {}

}  // namespace app
