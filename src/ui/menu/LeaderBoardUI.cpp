/*
 * Sets the image's sprite name on Awake, from a choice fixed when compiling: Android, iOS, or the
 * generic icon for everything else, macOS included.
 */
#include "ui/menu/LeaderBoardUI.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace ui {

void LeaderBoardUI::Awake() {
    if (auto* image = GetComponent<engine::Image>()) {
        image->spriteName = GetSpriteByPlatform();
    }
}

const std::string& LeaderBoardUI::GetSpriteByPlatform() const {
#if defined(__ANDROID__)
    return _androidIcon;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return _iosIcon;
#else
    return _genericIcon;
#endif
}

}  // namespace ui
