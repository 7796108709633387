#include "platform/desktop/BackBuffer.h"

#include <gtest/gtest.h>

using platform::desktop::BackBuffer;

// With no GL context current (the software renderer, or before any window) nothing is known:
// every frame is drawn whole, and no window is to be made again. Nothing it would ask is there
// to be asked, which must not be called.
TEST(BackBuffer, WithoutAGlContextNothingIsKnownAndNothingIsRemade) {
    const BackBuffer buffer = BackBuffer::Of(nullptr);
    EXPECT_FALSE(buffer.Known());
    EXPECT_EQ(buffer.Age(), 0);
    EXPECT_STREQ(buffer.Describe(), "unknown");
    EXPECT_EQ(BackBuffer::CopyingVisual(nullptr), 0u);
}
