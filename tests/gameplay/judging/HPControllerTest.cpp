/*
 * Checks that health stays within 0 and its maximum, that a death is announced once per life, and
 * that handlers run in the order they subscribed. The first test uses the health value alone; the
 * others raise the hit area's signals by hand, so no physics or timing is involved and the note is
 * only an argument.
 */
#include "gameplay/judging/HPController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JudgingScene.h"
#include "gameplay/judging/ScoreController.h"

using judging_test::JudgingScene;

TEST(HP, HealthStaysBetweenZeroAndFull) {
    struct Case {
        int start;
        int change;  // negative: LooseHP(-change), positive: GainHP(change)
        int expected;
    };
    // The last case takes 2147483647 from 10, giving -2147483637, which still fits an int before
    // it is raised to 0.
    const Case cases[] = {{100, -30, 70}, {100, -100, 0}, {100, -1000, 0},
                          {40, 30, 70},   {90, 50, 100},  {10, -2147483647, 0}};
    for (const Case& c : cases) {
        gameplay::HP hp(100);
        hp._currentHP.Set(c.start);
        if (c.change < 0) {
            hp.LooseHP(-c.change);
        } else {
            hp.GainHP(c.change);
        }
        EXPECT_EQ(hp._currentHP.Value(), c.expected) << c.start << " " << c.change;
        EXPECT_EQ(hp.IsHP0(), c.expected == 0);
    }
}

TEST(HPController, OneMissWithTheShippedValuesKillsOnceAndARestartHealsAndNotifies) {
    JudgingScene scene;
    scene.Initialize();
    gameplay::HPController hp(100, *scene.hitArea);
    gameplay::SongNote& note = scene.Note(0, 5);
    int deaths = 0;
    engine::ScopedConnection c = hp.OnDead.Connect([&] { ++deaths; });
    std::vector<int> seen;
    auto s = hp._hp._currentHP.Subscribe([&](int v) { seen.push_back(v); });

    scene.hitArea->OnNoteMissed.Raise(note);
    EXPECT_EQ(hp._hp._currentHP.Value(), 0);
    EXPECT_EQ(deaths, 1);
    // Further mistakes at zero health must neither announce another death nor report another
    // value, so the list below holds a single 0.
    scene.hitArea->OnNoteMissed.Raise(note);
    scene.hitArea->OnNoteFailedHit.Raise(note);
    EXPECT_EQ(deaths, 1);

    hp.RestartHP();
    EXPECT_EQ(seen, (std::vector<int>{100, 0, 100}));
    scene.hitArea->OnNoteFailedHit.Raise(note);
    EXPECT_EQ(deaths, 2);
}

// The tutorial unsubscribes health and subscribes it again at its end: from then on the health
// handler runs after those subscribed in between, so a death is announced after the score
// controller has broken the combo.
TEST(HPController, ResubscribingMovesHealthBehindTheHandlersAddedMeanwhile) {
    JudgingScene scene;
    scene.Initialize();
    gameplay::HPController hp(100, *scene.hitArea);
    gameplay::ScoreController score;
    gameplay::SongNote& note = scene.Note(0, 5);
    std::vector<float> comboAtDeath;
    engine::ScopedConnection c =
        hp.OnDead.Connect([&] { comboAtDeath.push_back(score._combo.Value()); });

    hp.Desubscribe(*scene.hitArea);
    // Subscribing while health is away puts the score controller ahead of it in the hit area's
    // lists.
    score.Initialize(*scene.hitArea, 0.0f);
    score.AddScore(1);
    scene.hitArea->OnNoteMissed.Raise(note);  // tutorial mistake: no health lost
    EXPECT_EQ(hp._hp._currentHP.Value(), 100);
    EXPECT_EQ(score._combo.Value(), 1.0f);

    hp.Subscribe(*scene.hitArea);
    // Lifts the combo above 1 again, so the recorded 1 shows that the miss broke it before the
    // death was announced.
    score.AddScore(1);
    scene.hitArea->OnNoteMissed.Raise(note);
    EXPECT_EQ(comboAtDeath, (std::vector<float>{1.0f}));
}
