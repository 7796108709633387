#pragma once

#include "ui/screens/UIPanel.h"

namespace ui {

// The overlay that teaches the first level; shown and hidden by the gameplay screen.
class TutorialUI : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(TutorialUI)
    using UIPanel::UIPanel;
};

}  // namespace ui
