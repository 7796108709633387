// Key names as scripts write them, and key events carried with their times into the frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/Key.h"

namespace {

using engine::Key;

// The loop casts every integer from 0 up to Key::Count, so it relies on the enum values having no
// gaps.
TEST(KeyNames, EveryKeyHasOneNameThatReadsBackToIt) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const auto key = static_cast<Key>(i);
        const std::string_view name = engine::KeyName(key);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(engine::KeyFromName(name), key) << name;
    }
    // Letter case does not matter and digits go by the bare digit. A name that is not listed, such
    // as \"Enter\" for the key called \"Return\", gives no key rather than a near match.
    const struct {
        const char* name;
        std::optional<Key> key;
    } cases[] = {{"D", Key::D},           {"d", Key::D},           {"7", Key::Num7},
                 {"Escape", Key::Escape}, {"escape", Key::Escape}, {"Return", Key::Return},
                 {"F12", Key::F12},       {"Left", Key::Left},     {"Space", Key::Space},
                 {"", std::nullopt},      {"Enter", std::nullopt}, {"F13", std::nullopt},
                 {"DD", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::KeyFromName(c.name), c.key) << c.name;
    }
    // Count is the end marker and not a key, so it has no name; the loop above stops short of it.
    EXPECT_EQ(engine::KeyName(Key::Count), "");
}

TEST(KeyEvents, AFrameSeesItsKeyChangesInOrderWithTheirTimes) {
    engine::Input input;
    // Queued changes wait for BeginFrame, which takes all three into one frame.
    input.QueueKey(Key::D, true, 1.25);
    input.QueueKey(Key::J, true, 1.5);
    input.QueueKey(Key::D, false, 1.75);
    input.BeginFrame();
    const auto& events = input.KeyEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].key, Key::J);
    EXPECT_DOUBLE_EQ(events[1].timeSeconds, 1.5);
    EXPECT_FALSE(events[2].down);
    // Pressed and released within the frame: it went down, it went up, it is not held.
    EXPECT_TRUE(input.GetKeyDown(Key::D));
    EXPECT_TRUE(input.GetKeyUp(Key::D));
    EXPECT_FALSE(input.GetKey(Key::D));
    EXPECT_TRUE(input.GetKey(Key::J));
    // With nothing queued, the new frame drops the events and the pressed-this-frame state but
    // keeps J held, since no release arrived.
    input.BeginFrame();
    EXPECT_TRUE(input.KeyEvents().empty());
    EXPECT_TRUE(input.GetKey(Key::J));
    EXPECT_FALSE(input.GetKeyDown(Key::J));
}

}  // namespace
