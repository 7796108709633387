/*
 * Keeps a selected index into the song chooser's entries, moves it with the keys, and highlights
 * and scrolls to the entry it points at. OnEnable picks the starting index and leaves the
 * scrolling to LateUpdate through _scrollPending; after that, Update passes key presses to Select
 * and PressSelected. The chooser's list can hold null slots, so Selected may answer null for an
 * index within range, and its callers check for that.
 */
#include "ui/menu/SongListNavigation.h"

#include <algorithm>

#include "data/SongData.h"
#include "data/UserData.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"
#include "ui/menu/ButtonController.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongUI.h"

namespace ui {

void SongListNavigation::OnEnable() {
    if (_songChooser == nullptr || _songChooser->GetSongsUI().empty()) {
        return;
    }
    // The old highlight is cleared while _selected still points at it; once the index changes,
    // that entry could no longer be found through Selected.
    SetHighlighted(Selected(), false);
    _selected = StartIndex();
    SetHighlighted(Selected(), true);
    // The grid places the entries at the next layout; look then.
    _scrollPending = true;
}

// Tries the last song played, then the default song, then the first slot. It uses _songChooser
// unchecked, so the caller must have tested it.
std::size_t SongListNavigation::StartIndex() const {
    const auto& entries = _songChooser->GetSongsUI();
    const data::UserData* userData = _songChooser->_lastUserData;
    if (userData != nullptr && userData->_lastSongPlayed != nullptr) {
        if (SongUI* last = LastSongPlayedController::LastSongPlayedExists(
                entries, userData->_lastSongPlayed->_name)) {
            return static_cast<std::size_t>(std::find(entries.begin(), entries.end(), last) -
                                            entries.begin());
        }
    }
    if (SongUI* tutorial = _songChooser->GetDefaultSongUI()) {
        return static_cast<std::size_t>(std::find(entries.begin(), entries.end(), tutorial) -
                                        entries.begin());
    }
    return 0;
}

void SongListNavigation::Update() {
    if (_songChooser == nullptr) {
        return;
    }
    const engine::Input& input = GetRuntime().GetInput();
    const std::size_t count = _songChooser->GetSongsUI().size();
    if (count == 0) {
        return;
    }
    const bool down = input.GetKeyDown(engine::Key::Down);
    const bool up = input.GetKeyDown(engine::Key::Up);
    const bool enter = input.GetKeyDown(engine::Key::Return);
    // ListIsOnTop casts a ray into the UI, so it is evaluated last and only in frames where one of
    // the keys went down.
    if (!(down || up || enter) || !ListIsOnTop()) {
        return;
    }
    // The selection stops at both ends: with 5 entries, Down moves 3 to 4 and then does nothing.
    // The index is unsigned, so the check against 0 also keeps Up from wrapping round to a huge
    // value.
    if (down && _selected + 1 < count) {
        Select(_selected + 1);
    }
    if (up && _selected > 0) {
        Select(_selected - 1);
    }
    // Handled after the moves, so Enter pressed in the same frame as an arrow acts on the newly
    // selected entry.
    if (enter) {
        PressSelected();
    }
}

bool SongListNavigation::ListIsOnTop() const {
    // Without a scroll rect or its rectangle there is no point to test, and the keys are let
    // through.
    if (_scrollRect == nullptr) {
        return true;
    }
    const engine::GameObject& list = _scrollRect->GetGameObject();
    auto* rect = list.GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return true;
    }
    const engine::Graphic* top = GetRuntime().UI().Raycast(rect->ScreenRect().Center());
    // The hit is usually something inside the list, such as an entry's graphic, so its parents are
    // climbed until the list itself is found. A hit on nothing counts as not on top.
    for (const engine::GameObject* o = top != nullptr ? &top->GetGameObject() : nullptr;
         o != nullptr; o = o->Parent()) {
        if (o == &list) {
            return true;
        }
    }
    return false;
}

void SongListNavigation::LateUpdate() {
    if (!_scrollPending) {
        return;
    }
    // Cleared before the lookup, so the request is spent even if the selected slot is empty.
    _scrollPending = false;
    if (SongUI* entry = Selected()) {
        ScrollIntoView(*entry);
    }
}

void SongListNavigation::Select(std::size_t index) {
    const auto& entries = _songChooser->GetSongsUI();
    if (index >= entries.size()) {
        return;
    }
    SetHighlighted(Selected(), false);
    _selected = index;
    SetHighlighted(Selected(), true);
    if (SongUI* entry = Selected()) {
        ScrollIntoView(*entry);
    }
}

SongUI* SongListNavigation::Selected() const {
    if (_songChooser == nullptr) {
        return nullptr;
    }
    const auto& entries = _songChooser->GetSongsUI();
    return _selected < entries.size() ? entries[_selected] : nullptr;
}

void SongListNavigation::PressSelected() {
    SongUI* entry = Selected();
    if (entry == nullptr || entry->_songData == nullptr || entry->_buttonController == nullptr) {
        return;
    }
    const data::SongData& record = *entry->_songData;
    const ButtonController& controls = *entry->_buttonController;
    // Availability wins over the price flag: a song that is both available and unlockable by gems
    // gets the play button.
    engine::Button* shown = record._avaiable            ? controls._play
                            : record._unlockeableByGems ? controls._payToPlay
                                                        : controls._addToPlay;
    if (shown == nullptr) {
        return;
    }
    // Only what a finger could press: not under an ad or a dialog over the menu.
    const engine::Vector2 centre = shown->GetRectTransform().ScreenRect().Center();
    // The topmost control at the button's centre must be this very button; anything else there
    // means that it is covered.
    if (GetRuntime().UI().SelectableAt(centre) != shown || !shown->IsInteractable()) {
        return;
    }
    shown->Click();
}

void SongListNavigation::ScrollIntoView(SongUI& entry) {
    if (_scrollRect == nullptr || _scrollRect->content == nullptr) {
        return;
    }
    if (auto* grid = _scrollRect->content->GetComponent<engine::GridLayoutGroup>()) {
        // The rectangles read below are only right once the grid has placed its entries, so the
        // layout is applied now instead of waiting for the next pass.
        grid->ApplyLayout();
    }
    auto* rect = entry.GetComponent<engine::RectTransform>();
    engine::RectTransform& view = _scrollRect->viewport != nullptr
                                      ? *_scrollRect->viewport
                                      : *_scrollRect->GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return;
    }
    const engine::Rect r = rect->ScreenRect();
    const engine::Rect v = view.ScreenRect();
    float move = 0.0f;  // content moves by this (y up)
    // For a view from 100 to 500, an entry from 460 to 560 gives 500 - 560 = -60 and the content
    // moves down; an entry starting at 40 gives 100 - 40 = 60 and it moves up. An entry already
    // inside gives 0.
    if (r.yMax() > v.yMax()) {
        move = v.yMax() - r.yMax();
    } else if (r.y < v.y) {
        move = v.y - r.y;
    }
    // Leftover scrolling speed would carry the entry away again after the move.
    _scrollRect->StopMovement();
    if (move != 0.0f) {
        _scrollRect->Drag({0.0f, move});
    }
}

void SongListNavigation::SetHighlighted(SongUI* entry, bool on) {
    if (entry == nullptr) {
        return;
    }
    // Only direct children are compared, by name; an entry without such a child simply shows no
    // highlight.
    for (engine::Transform* child : entry->GetTransform().Children()) {
        if (child->GetGameObject().Name() == kHighlightName) {
            child->GetGameObject().SetActive(on);
        }
    }
}

}  // namespace ui
