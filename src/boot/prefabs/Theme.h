#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace boot::prefabs {

// The one look every screen builder takes its colours and type sizes from. Sizes are points at
// 540×960 and scale with the 9:16 frame that fits the screen, so a phone held at arm's length
// and a desktop window read alike.
struct Theme {
    // Sky and ground.
    engine::Color skyTop{0x5F / 255.0f, 0xB7 / 255.0f, 0xF5 / 255.0f, 1.0f};
    engine::Color skyHorizon{0xBD / 255.0f, 0xE6 / 255.0f, 1.0f, 1.0f};
    engine::Color leaf{0x3F / 255.0f, 0xAE / 255.0f, 0x5A / 255.0f, 1.0f};
    engine::Color leafDark{0x23 / 255.0f, 0x80 / 255.0f, 0x3E / 255.0f, 1.0f};
    engine::Color leafLight{0x8B / 255.0f, 0xD9 / 255.0f, 0x7B / 255.0f, 1.0f};
    engine::Color sun{0xFF / 255.0f, 0xC9 / 255.0f, 0x3C / 255.0f, 1.0f};
    engine::Color sunDeep{0xF2 / 255.0f, 0x9D / 255.0f, 0x12 / 255.0f, 1.0f};
    engine::Color water{0x3D / 255.0f, 0xA5 / 255.0f, 0xF5 / 255.0f, 1.0f};
    engine::Color waterDeep{0x1C / 255.0f, 0x6F / 255.0f, 0xD1 / 255.0f, 1.0f};
    engine::Color gem{0xC8 / 255.0f, 0x6B / 255.0f, 0xFA / 255.0f, 1.0f};
    engine::Color gemDeep{0x8A / 255.0f, 0x3F / 255.0f, 0xD1 / 255.0f, 1.0f};
    engine::Color ink{0x1E / 255.0f, 0x2A / 255.0f, 0x44 / 255.0f, 1.0f};
    engine::Color inkOnSky{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color fail{0xF2 / 255.0f, 0x54 / 255.0f, 0x5B / 255.0f, 1.0f};
    engine::Color panel{1.0f, 1.0f, 1.0f, 0.92f};
    // Behind text on the sky, so white type keeps its contrast over the bright horizon.
    engine::Color shade{0x1E / 255.0f, 0x2A / 255.0f, 0x44 / 255.0f, 0.35f};
    // Bars and unlit stars over the sky.
    engine::Color track{1.0f, 1.0f, 1.0f, 0.35f};
    // Under light type, so it reads over the sky.
    engine::Color shadow{0x1E / 255.0f, 0x2A / 255.0f, 0x44 / 255.0f, 0.6f};
    // Around the 9:16 frame on a screen of another shape: the ink, so the frame reads as the
    // page and the bars recede.
    engine::Color letterbox{0x1E / 255.0f, 0x2A / 255.0f, 0x44 / 255.0f, 1.0f};
    // Over the playfield while paused.
    engine::Color veil{0x0E / 255.0f, 0x1B / 255.0f, 0x4D / 255.0f, 0.6f};

    // Type sizes, points.
    float score = 64.0f;
    float title = 40.0f;
    float hitWord = 36.0f;
    float button = 24.0f;
    float body = 18.0f;
    float small = 14.0f;

    float touchTarget = 48.0f;
    float margin = 16.0f;
    float cornerRadius = 24.0f;

    // Motion, seconds.
    float popSeconds = 0.25f;
    float fadeSeconds = 0.2f;
    float slideSeconds = 0.3f;

    // Pixels per point on a screen of this size: the 540×960 frame scaled to fit it.
    [[nodiscard]] static float Scale(int screenWidth, int screenHeight) {
        const float s = std::min(static_cast<float>(screenWidth) / 540.0f,
                                 static_cast<float>(screenHeight) / 960.0f);
        return std::max(s, 0.1f);
    }
    [[nodiscard]] static int Pixels(float points, float scale) {
        return std::max(1, static_cast<int>(std::lround(points * scale)));
    }
};

}  // namespace boot::prefabs
