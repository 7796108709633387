/*
 * Loops a long song name through its strip and leaves short ones still. StartScroll ends the
 * running scroll, fits the content's width and then starts a new tween if needed; the strip is the
 * tween's target, which is how StopScroll finds it.
 */
#include "ui/menu/ScrollingSongName.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace ui {

std::size_t ScrollingSongName::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes add nothing: "é" is C3 A9 and counts 1, while a four-byte emoji
        // starting with F0 counts 2.
        if ((byte & 0xC0u) != 0x80u) {
            // A lead byte: one unit, two for what lies beyond the basic plane.
            units += byte >= 0xF0u ? 2 : 1;
        }
    }
    return units;
}

void ScrollingSongName::StartScroll(std::string_view text) {
    if (_scrollRect == nullptr) {
        return;
    }
    engine::TweenManager& tweens = GetRuntime().Tweens();
    tweens.Kill(_scrollRect);
    // Done before the length test, so a short name also replaces the width left by a longer one.
    FitContent(text);
    if (Utf16Length(text) <= kLongestStillName) {
        return;
    }
    engine::ScrollRect* strip = _scrollRect;
    engine::Sequence sequence = tweens.NewSequence();
    sequence.AppendCallback([strip] { strip->SetHorizontalNormalizedPosition(-1.0f); })
        .Append(engine::TweenHorizontalNormalizedPosition(*strip, 1.0f, kScrollSeconds))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(strip);
}

void ScrollingSongName::StopScroll() {
    if (_scrollRect != nullptr) {
        GetRuntime().Tweens().Kill(_scrollRect);
    }
}

void ScrollingSongName::FitContent(std::string_view text) {
    if (_pixelsPerCharacter <= 0.0f || _scrollRect->content == nullptr) {
        return;
    }
    engine::RectTransform& view = _scrollRect->viewport != nullptr
                                      ? *_scrollRect->viewport
                                      : *_scrollRect->GetComponent<engine::RectTransform>();
    // At 10 pixels per character, 20 units want 200; a view 300 wide keeps the content at 300.
    const float wanted = static_cast<float>(Utf16Length(text)) * _pixelsPerCharacter;
    _scrollRect->content->SetWidth(std::max(view.Size().x, wanted));
}

}  // namespace ui
