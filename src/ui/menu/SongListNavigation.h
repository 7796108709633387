#pragma once

#include <cstddef>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class ScrollRect;
}  // namespace engine

namespace ui {

class SongChoser;
class SongUI;

// Keys and focus for the song list: Up and Down move the selection, Enter presses the selected
// entry's control (play, pay, or watch an ad). The selected entry is highlighted and kept in
// view; when the list is shown it starts on the last song played, else the default song.
// Sits on the list's object, so it works exactly while the list is shown.
class SongListNavigation : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongListNavigation)
    using Component::Component;

    // The child of each entry that marks it as selected.
    static constexpr const char* kHighlightName = "Highlight";

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    void Select(std::size_t index);
    // Presses the selected entry's shown control, when nothing covers it.
    void PressSelected();
    [[nodiscard]] SongUI* Selected() const;
    [[nodiscard]] std::size_t SelectedIndex() const { return _selected; }

    SongChoser* _songChooser = nullptr;
    engine::ScrollRect* _scrollRect = nullptr;

private:
    [[nodiscard]] std::size_t StartIndex() const;
    void ScrollIntoView(SongUI& entry);
    static void SetHighlighted(SongUI* entry, bool on);
    // Whether the list is what a press at its middle reaches, not a screen over it (the
    // leaderboard, a full-screen ad): keys act on the list only then.
    [[nodiscard]] bool ListIsOnTop() const;

    std::size_t _selected = 0;
    bool _scrollPending = false;
};

}  // namespace ui
