#pragma once

#include <utility>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A clickable widget: every click while interactable raises onClick.
class Button : public Selectable {
public:
    using Selectable::Selectable;

    Event<> onClick;

    // Listeners for the life of the button (or until RemoveAllListeners).
    template <typename F>
    void AddListener(F&& fn) {
        (void)onClick.Connect(std::forward<F>(fn));
    }
    template <typename T>
    void AddListener(T* target, void (T::*method)()) {
        onClick.Subscribe(target, method);
    }
    void RemoveAllListeners() { onClick.Clear(); }

    // What a click does; callable from code (as a script pressing the button would).
    void Click() { onClick.Raise(); }
    void OnPointerClick() override { Click(); }
};

}  // namespace engine
