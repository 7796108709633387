/*
 * Checks how a rewarded ad's outcome gets from the manager to the one flow that asked for it:
 * gems, continue or song unlock. Each flow attaches a relay to the manager when it starts, picks
 * out its own reward type and passes the outcome on at the end of the frame, after the late
 * updates. The scene listens to the flows and a probe notes what arrived and when. Further tests
 * cover test mode, repeated requests, a destroyed flow and a missing manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "services/AdTestScene.h"
#include "services/ExtraGemsAdsController.h"
#include "services/ResultsAdsController.h"
#include "services/SongAdsController.h"

using gameplay::RewardType;
using platform::FullscreenFormat;
using services::ExtraGemsAdsController;
using services::ResultsAdsController;
using services::SongAdsController;

namespace {

// Notes what each flow reports, and whether anything arrived before the frame's late update.
class FlowProbe : public engine::Component {
public:
    using Component::Component;
    // Overwritten in each frame, so after a tick it tells how much had been heard by the late
    // update of that frame. Entries beyond that number came later in the frame.
    void LateUpdate() override { beforeEndOfFrame = heard.size(); }
    std::vector<std::string> heard;
    std::size_t beforeEndOfFrame = 0;
};

// Adds the three flows to the started ad scene, all on one object with the probe, so each outcome
// is offered to every flow and a wrong delivery shows up in the list.
struct FlowScene : adtest::AdScene {
    FlowScene() {
        engine::GameObject& screens = runtime.CreateObject("screens");
        song = &screens.AddComponent<SongAdsController>();
        results = &screens.AddComponent<ResultsAdsController>();
        gems = &screens.AddComponent<ExtraGemsAdsController>();
        probe = &screens.AddComponent<FlowProbe>();
        runtime.Tick(kFrameSeconds);  // the flows start and attach their relays
        Listen();
    }

    void Listen() {
        // The signals carry different arguments, or none, so the inner handler accepts whatever
        // comes and records only its label.
        auto note = [this](const char* what) { return [this, what](auto&&...) { Hear(what); }; };
        connections.emplace_back(song->OnRewardedEarned.Connect(note("song earned")));
        connections.emplace_back(song->OnRewardedClosed.Connect(note("song closed")));
        connections.emplace_back(results->OnTryRewardedAd.Connect(note("results try")));
        connections.emplace_back(results->OnRewardEarned.Connect(note("results earned")));
        connections.emplace_back(results->OnRewardClosed.Connect(note("results closed")));
        connections.emplace_back(gems->OnRewardEarned.Connect(note("gems earned")));
        connections.emplace_back(gems->OnRewardClosed.Connect(note("gems closed")));
    }
    void Hear(const char* what) { probe->heard.emplace_back(what); }

    // The SDK shows the ready rewarded ad, then reports its reward and its hiding in one frame.
    void WatchWholeAd() {
        // Reward and hiding are delivered during an update, so both reports reach the flows before
        // that frame's late update. This makes the probe's count meaningful.
        InFrame([this] {
            sdk.DeliverReward(FullscreenFormat::Rewarded);
            sdk.DeliverHidden(FullscreenFormat::Rewarded);
        });
    }

    SongAdsController* song = nullptr;
    ResultsAdsController* results = nullptr;
    ExtraGemsAdsController* gems = nullptr;
    FlowProbe* probe = nullptr;
    // Destroyed before the base scene's runtime, so the connections are released while the flows
    // still exist.
    std::vector<engine::ScopedConnection> connections;
};

}  // namespace

TEST(RewardedAdFlows, EachOutcomeReachesOnlyTheFlowOfItsTypeAtTheEndOfTheFrame) {
    struct Case {
        const char* flow;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"gems", {"gems earned", "gems closed"}},
        {"results", {"results try", "results earned", "results closed"}},
        {"song", {"song earned", "song closed"}},
    };
    // A fresh scene for each case keeps the outcomes and the ad's state of one flow out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        FlowScene scene;
        scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
        const std::string flow = c.flow;
        if (flow == "gems") {
            scene.gems->ShowRewardedAdd();
        } else if (flow == "results") {
            scene.results->ShowRewardedAdd();
        } else {
            // The song flow just hands back the entry and song it was given, and the listeners
            // here ignore both, so null will do.
            scene.song->UnlockSongByReardingAd(nullptr, nullptr);
        }
        ASSERT_EQ(scene.sdk.Count("Show Rewarded"), 1);

        scene.WatchWholeAd();
        // The whole list is compared, so an outcome that reached a second flow would fail as an
        // extra entry.
        EXPECT_EQ(scene.probe->heard, c.heard);
        // Nothing had been passed on by the late update of the frame the SDK reported in.
        EXPECT_EQ(scene.probe->beforeEndOfFrame, flow == "results" ? 1u : 0u);
    }
}

TEST(RewardedAdFlows, TheContinueFlowAnnouncesTheRequestBeforeAskingForTheAd) {
    FlowScene scene;
    // Starts at -1 to tell a handler that never ran from one that ran before any request, which
    // stores 0.
    int showsWhenAnnounced = -1;
    auto tried = scene.results->OnTryRewardedAd.Connect(
        [&] { showsWhenAnnounced = scene.sdk.Count("IsReady Rewarded"); });
    scene.results->ShowRewardedAdd();  // nothing is ready: no outcome follows
    EXPECT_EQ(showsWhenAnnounced, 0);
    EXPECT_EQ(scene.sdk.Count("IsReady Rewarded"), 1);
    scene.runtime.Tick(adtest::AdScene::kFrameSeconds);
    EXPECT_EQ(scene.probe->heard, (std::vector<std::string>{"results try"}));
}

TEST(RewardedAdFlows, InTestModeTheContinueRewardComesAtTheEndOfTheFrameWithoutAnAd) {
    FlowScene scene;
    scene.results->_IsTesting = true;
    scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    // An ad is ready but the list of calls is emptied, so a single SDK call, even a readiness
    // check, would fail the last expectation.
    scene.sdk.calls.clear();
    scene.InFrame([&] { scene.results->ShowRewardedAdd(); });
    // Only the reward is reported in this mode: no announcement of the request and no closing.
    EXPECT_EQ(scene.probe->heard, (std::vector<std::string>{"results earned"}));
    EXPECT_EQ(scene.probe->beforeEndOfFrame, 0u);
    EXPECT_TRUE(scene.sdk.calls.empty());
}

TEST(RewardedAdFlows, TheSecondOfTwoUnlockRequestsIsTheOneReported) {
    FlowScene scene;
    auto record = [](const char* name) {
        return data::SongData(name, std::make_shared<data::Highscores>(), 0.0f, false, 0, false, 0);
    };
    data::SongData first = record("First");
    data::SongData second = record("Second");
    // Entries of the song list stand in by address only.
    alignas(8) char entries[2] = {};
    // The flow must only store and return these pointers. There is no SongUI behind them, so
    // following one would be invalid.
    auto* firstEntry = reinterpret_cast<ui::SongUI*>(&entries[0]);
    auto* secondEntry = reinterpret_cast<ui::SongUI*>(&entries[1]);

    std::vector<std::pair<ui::SongUI*, data::SongData*>> outcomes;
    auto earned = scene.song->OnRewardedEarned.Connect(
        [&](ui::SongUI* entry, data::SongData* song) { outcomes.emplace_back(entry, song); });
    auto closed = scene.song->OnRewardedClosed.Connect(
        [&](ui::SongUI* entry, data::SongData* song) { outcomes.emplace_back(entry, song); });
    scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    scene.song->UnlockSongByReardingAd(firstEntry, &first);
    scene.song->UnlockSongByReardingAd(secondEntry, &second);  // nothing ready: only stored
    scene.WatchWholeAd();
    using Outcome = std::pair<ui::SongUI*, data::SongData*>;
    // The ad was shown for the first request, but both reports carry the second pair: the flow
    // keeps one entry and song, and the later call replaces them.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{secondEntry, &second}, {secondEntry, &second}}));
}

TEST(RewardedAdFlows, ADestroyedFlowHearsNothingAndTheManagerLetsGoOfItsRelay) {
    FlowScene scene;
    // One handler for each of the scene's three flows. The fourth appears after the tick in which
    // the added song flow starts.
    EXPECT_EQ(scene.manager->OnRewardedEarned.HandlerCount(), 3u);
    EXPECT_EQ(scene.manager->OnRewardedClosed.HandlerCount(), 3u);
    engine::GameObject& songObject = scene.runtime.CreateObject("song list");
    auto& song = songObject.AddComponent<SongAdsController>();
    int heard = 0;
    auto earned = song.OnRewardedEarned.Connect([&](auto*, auto*) { ++heard; });
    scene.runtime.Tick(adtest::AdScene::kFrameSeconds);
    EXPECT_EQ(scene.manager->OnRewardedEarned.HandlerCount(), 4u);

    scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    // Destroyed between its request and the outcome, the moment at which a relay left behind would
    // call into a flow that is gone.
    song.UnlockSongByReardingAd(nullptr, nullptr);
    scene.runtime.Destroy(songObject);
    // The flow lets go of its relays when this tick carries out the destruction, which brings both
    // counts back to 3.
    scene.runtime.Tick(adtest::AdScene::kFrameSeconds);
    EXPECT_EQ(scene.manager->OnRewardedEarned.HandlerCount(), 3u);
    EXPECT_EQ(scene.manager->OnRewardedClosed.HandlerCount(), 3u);
    scene.WatchWholeAd();
    EXPECT_EQ(heard, 0);
    // The scene's own song flow still hears its type.
    EXPECT_EQ(scene.probe->heard, (std::vector<std::string>{"song earned", "song closed"}));
}

// The request is still announced without a manager, so listeners of the continue flow cannot take
// the announcement as a sign that an ad will come.
TEST(RewardedAdFlows, WithoutAManagerTheFlowsWarnOnceAndRequestNothing) {
    engine::LogCapture log;
    engine::Runtime runtime;
    auto& results = runtime.CreateObject("results").AddComponent<ResultsAdsController>();
    runtime.Tick(0.016f);
    int tried = 0;
    auto connection = results.OnTryRewardedAd.Connect([&] { ++tried; });
    results.ShowRewardedAdd();
    runtime.Tick(0.016f);
    EXPECT_EQ(tried, 1);
    // The start, the request and two ticks together leave one line, so the warning is not repeated
    // for each of them.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(
        log.ContainsWarning("AdsController: no ad mediation manager; rewarded ads are off"));
}
