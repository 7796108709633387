/*
 * Plays the win screen through whole seconds of simulated frames and checks what reaches the
 * wallet, the counter and the way back to the menu. Showing the screen launches gems that fly to
 * the counter's icon, and each landing adds one gem, so the tests advance time and then read the
 * count. The extra reward follows the same path but starts from a rewarded ad, whose reports the
 * tests deliver by hand. The counter has to be built and initialized first, because the win screen
 * takes its icon as the target and its controller as the wallet.
 */
#include "ui/screens/WinUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "boot/prefabs/GemsCounterPrefab.h"
#include "boot/prefabs/WinPrefab.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/gems/GemsController.h"
#include "services/AdTestScene.h"
#include "ui/screens/GemIcon.h"
#include "ui/screens/GemsReward.h"
#include "ui/screens/GemsUI.h"
#include "ui/screens/NoThanksButton.h"

using platform::FullscreenFormat;

namespace {

// The win screen and the gem counter as the game builds them, over a started ad manager with a
// rewarded ad loaded; the counter holds the wallet the screen pays into, as at set-up.
class WinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ads.runtime.GetScreen().SetSize(540, 960);
        counter = boot::prefabs::BuildGemsCounter(ads.runtime);
        win = boot::prefabs::BuildWinScreen(ads.runtime, counter.icon->GetTransform());
        counter.gemsUI->Initialize(record);
        counter.gemsUI->Show();
        wallet = counter.gemsUI->GetGemsController();
        win.controller->Initialize(*wallet);
        // Stands in for the menu's side of the exchange: it counts each request to leave and hides
        // the screen, so a test can tell one exit from two.
        connections.emplace_back(win.controller->OnBackToMainMenu.Connect([this] {
            ++backs;
            win.controller->Hide();
        }));
        ads.runtime.Tick(kFrame);
        ads.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    }

    // Ticks whole frames until the summed time reaches the given seconds. The sum is in floats, so
    // it can be a frame off; the tests leave a margin around the moments they check.
    void Frames(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            ads.runtime.Tick(kFrame);
        }
    }

    // Read from the wallet, not from the win screen, so it still works after the win screen's root
    // is destroyed; InFlight does not.
    [[nodiscard]] std::int32_t Gems() const { return wallet->_numGems.Value(); }
    [[nodiscard]] std::int32_t InFlight() const {
        return win.gemsReward->_gemsCollector->GemsInFlight();
    }

    // The extra-gems ad: watched to its reward, closed in the same frame or not.
    void WatchExtraGemsAd(bool closedRightAfter) {
        // The click has to come first, as the reports delivered below answer the ad it starts.
        win.extraRewardButton->Click();
        ads.InFrame([this, closedRightAfter] {
            ads.sdk.DeliverReward(FullscreenFormat::Rewarded);
            if (closedRightAfter) {
                ads.sdk.DeliverHidden(FullscreenFormat::Rewarded);
            }
        });
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    // The longest flight: the burst, then the slowest path.
    static constexpr float kLongestFlight = 0.6f + 0.5f;

    // Declared first and so destroyed last: the counter, the win screen and the wallet all live on
    // this scene's runtime.
    adtest::AdScene ads;
    data::UserData record{{}, 0, 120, data::LasSongPlayedData("", -1.0f)};
    boot::prefabs::GemsCounter counter;
    boot::prefabs::WinScreen win;
    // Not owned. It is the controller the counter held at set-up; a test that initializes the
    // counter again asks gemsUI for its controller anew.
    gameplay::GemsController* wallet = nullptr;
    int backs = 0;
    // Last member, so it is released first, while backs and win, which the handler uses, still
    // exist.
    std::vector<engine::ScopedConnection> connections;
};

TEST_F(WinScreenTest, ShowingPaysTheBaseRewardOneLandedGemAtATimeOntoTheCounter) {
    std::vector<std::int32_t> seen;
    seen.reserve(64);
    // Taken before any gem lands, because the icon moves each time the count changes.
    const engine::Vector3 icon = counter.icon->GetTransform().Position();
    int landedOnIcon = 0;
    int landings = 0;
    engine::ScopedConnection watch =
        wallet->_numGems.Subscribe([&](std::int32_t n) { seen.push_back(n); });
    engine::ScopedConnection landed =
        win.gemsReward->_gemsCollector->OnGemFinishedPath.Connect([&] { ++landings; });
    win.controller->Show();
    EXPECT_EQ(InFlight(), 50);
    EXPECT_TRUE(win.confetti->IsAlive());
    Frames(0.3f);
    // 0.3 s is inside the 0.6 s burst, so no gem can have arrived yet.
    EXPECT_EQ(Gems(), 120);  // still bursting
    Frames(kLongestFlight);
    EXPECT_EQ(Gems(), 170);
    EXPECT_EQ(landings, 50);
    // Subscribing reports the current value at once, so 50 landings give 51 entries: seen[0] is
    // 120 and seen[50] is 170. A lump payment or a skipped value would break the run.
    ASSERT_EQ(seen.size(), 51u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], 120 + static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(counter.text->GetText(), "170");
    EXPECT_EQ(InFlight(), 0);
    for (engine::GameObject* gem : win.gemsReward->_gemsCollector->_gemsPool.Objects()) {
        EXPECT_FALSE(gem->ActiveSelf());
        // Only x is compared, since the icon hops in y and a gem may have stopped at a different
        // height.
        if (gem->GetTransform().Position().x == icon.x) {
            ++landedOnIcon;
        }
    }
    EXPECT_EQ(landedOnIcon, 50);  // each flown picture stopped on the counter's icon
    Frames(5.0f);
    EXPECT_EQ(Gems(), 170);  // paid once
    // The screen does not leave by itself once the base reward is paid; it waits for a choice.
    EXPECT_EQ(backs, 0);
}

TEST_F(WinScreenTest, TheExtraRewardIsPaidOncePerWinAndTheScreenLeavesOnce) {
    struct Case {
        const char* name;
        bool closedRightAfter;
    };
    const Case cases[] = {{"ad closed right after the reward", true},
                          {"no closing reported", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backs = 0;
        // The cases share one wallet, so each is measured from its own start: 120 to 220, then 220
        // to 320.
        const std::int32_t before = Gems();
        win.controller->Show();
        ASSERT_TRUE(win.extraRewardButton->interactable);
        // Without this wait the 50 expected in flight after the ad would be mixed with base gems.
        Frames(kLongestFlight + 0.1f);  // the base reward has landed
        WatchExtraGemsAd(c.closedRightAfter);
        EXPECT_FALSE(win.extraRewardButton->interactable);
        // A reported closing leaves the screen in the same frame. With none reported, the screen
        // stays until the extra gems have flown, and the check after the flight finds it gone.
        EXPECT_EQ(backs, c.closedRightAfter ? 1 : 0);
        // Holds in the first case too, where the screen is already hidden: hiding must not stop
        // gems that are owed.
        EXPECT_EQ(InFlight(), 50);
        // A second report of the reward pays nothing more.
        ads.InFrame([this] { ads.sdk.DeliverReward(FullscreenFormat::Rewarded); });
        Frames(kLongestFlight);
        // 50 from the base reward and 50 from the ad; the repeated report would have made it 150.
        EXPECT_EQ(Gems(), before + 100);
        EXPECT_EQ(backs, 1);
        // This pass used up its ad, and the next one needs the extra button to be usable again.
        ads.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    }
}

TEST_F(WinScreenTest, NoThanksTurnsUpAfterItsDelayAndAHiddenScreenLeavesItHalfWay) {
    engine::CanvasGroup& group =
        *win.noThanksButton->GetGameObject().GetComponent<engine::CanvasGroup>();
    win.controller->Show();
    EXPECT_EQ(group.Alpha(), 0.0f);
    EXPECT_FALSE(win.noThanksButton->interactable);
    Frames(2.9f);
    EXPECT_EQ(group.Alpha(), 0.0f);
    // 3.5 s after Show, the button is part way through its fade, which has begun after 2.9 s and
    // is over by 4.05 s.
    Frames(0.6f);
    const float halfWay = group.Alpha();
    EXPECT_GT(halfWay, 0.0f);
    EXPECT_LT(halfWay, 1.0f);
    EXPECT_FALSE(win.noThanksButton->interactable);

    win.controller->Hide();
    // Long enough for the fade to have finished had it kept running on the hidden screen.
    Frames(2.0f);
    EXPECT_EQ(group.Alpha(), halfWay);
    EXPECT_FALSE(win.noThanksButton->interactable);

    win.controller->Show();
    EXPECT_EQ(group.Alpha(), 0.0f);
    // Counted from the second Show, so the delay starts over and does not carry on from the
    // half-way point.
    Frames(4.05f);
    EXPECT_EQ(group.Alpha(), 1.0f);
    EXPECT_TRUE(win.noThanksButton->interactable);
    win.noThanksButton->Click();
    EXPECT_EQ(backs, 1);
}

TEST_F(WinScreenTest, ARewardPaysAtMostThePoolAndNothingPaysNoGemsAndNoFinish) {
    int finished = 0;
    engine::ScopedConnection done =
        win.gemsReward->OnCollectionAnimFinished.Connect([&] { ++finished; });
    const engine::Transform& from = counter.text->GetTransform();
    // An empty reward launches nothing, so no last gem lands and no finish is reported. Code that
    // waits for OnCollectionAnimFinished must not rely on it after a reward of 0.
    win.gemsReward->CollectRewardFrom(0, from);
    Frames(kLongestFlight + 0.1f);
    EXPECT_EQ(Gems(), 120);
    EXPECT_EQ(finished, 0);
    win.gemsReward->CollectRewardFrom(200, from);
    Frames(kLongestFlight + 0.1f);
    // Of the 200 asked for, only as many as the pool holds are paid, and the whole batch reports
    // one finish.
    EXPECT_EQ(Gems(), 120 + ui::GemsCollector::kPoolSize);
    EXPECT_EQ(finished, 1);
}

TEST_F(WinScreenTest, TwoRewardsInFlightTogetherPayEachGemOnce) {
    const engine::Transform& from = counter.text->GetTransform();
    win.gemsReward->CollectRewardFrom(30, from);
    Frames(0.3f);
    // Starts while the first 30 are still bursting. The two must share the pool without reusing a
    // flying gem or paying one twice: 120 + 30 + 20 = 170.
    win.gemsReward->CollectRewardFrom(20, from);
    Frames(2.0f * kLongestFlight);
    EXPECT_EQ(Gems(), 170);
    EXPECT_EQ(InFlight(), 0);
}

TEST_F(WinScreenTest, AWinScreenDestroyedWhileItsGemsFlyStopsThemWithoutPaying) {
    win.controller->Show();
    Frames(0.3f);
    // From here the pointers in win no longer lead to live objects, so only the wallet is read.
    ads.runtime.Destroy(*win.root);
    Frames(2.0f * kLongestFlight);  // the flights' ends would reach a reward that is gone
    EXPECT_EQ(Gems(), 120);
}

TEST_F(WinScreenTest, GemsInFlightAllocateNothingPerFrame) {
    win.controller->Show();
    // Lets the launch do its allocating before counting starts; only the flight and the landings
    // are measured.
    Frames(0.1f);
    const bench::AllocationScope scope;
    Frames(kLongestFlight);
    // The window covers the wallet and counter updates too, as the final count confirms that all
    // 50 gems landed inside it.
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(Gems(), 170);
}

TEST_F(WinScreenTest, TheCounterHopsOnGainsAndDipsOtherwiseFromWhereItWasLaidOut) {
    struct Case {
        std::int32_t saved;
        float sign;  // of the icon's move at the first change, the one at set-up
    };
    for (const Case c : {Case{0, -1.0f}, Case{5, 1.0f}}) {
        SCOPED_TRACE(c.saved);
        record._numGems = c.saved;
        // Sets the counter up again from the changed record; that first change is what moves the
        // icon.
        counter.gemsUI->Initialize(record);
        engine::RectTransform& rect = *counter.icon->_rect;
        const engine::Vector2 home = counter.icon->_initialPos;
        Frames(counter.icon->_animTime * 0.5f);
        // Multiplying by the sign lets one check serve both directions: a dip of -3 times -1 is 3,
        // above zero just as a hop of +3 times 1 is.
        EXPECT_GT((rect.AnchoredPosition().y - home.y) * c.sign, 0.0f);
        // One and a half animation times in all, so the icon must be back at exactly its home
        // height.
        Frames(counter.icon->_animTime);
        EXPECT_EQ(rect.AnchoredPosition().y, home.y);
        EXPECT_EQ(counter.text->GetText(), std::to_string(c.saved));
    }
    // Changes faster than a hop never walk the icon away.
    for (int i = 0; i < 10; ++i) {
        // If each hop began from wherever the icon happened to be, ten interrupted hops would add
        // up; each has to measure from _initialPos.
        counter.gemsUI->GetGemsController()->AddGems(1);
        Frames(0.05f);
    }
    Frames(counter.icon->_animTime + 0.1f);
    EXPECT_EQ(counter.icon->_rect->AnchoredPosition().y, counter.icon->_initialPos.y);
}

}  // namespace

namespace {

// The UI script driver finds the controls by these names.
TEST_F(WinScreenTest, ControlsCarryTheNamesScriptsTapThemBy) {
    EXPECT_EQ(win.extraRewardButton->GetGameObject().Name(), "_extraRewardButton");
    EXPECT_EQ(win.noThanksButton->GetGameObject().Name(), "_noThanksButton");
    EXPECT_EQ(win.continueButton->GetGameObject().Name(), "ContinueWithLoop");
    // The components the builder hands out must be the very ones the controller uses, or the tests
    // above would be pressing controls the screen does not listen to.
    EXPECT_EQ(win.controller->_noThanksButton, win.noThanks);
    EXPECT_EQ(win.controller->_extraGemsReward, win.extraGemsAds);
    EXPECT_EQ(win.controller->_confettiVFX, win.confetti);
}

}  // namespace
