#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Runtime;
class Selectable;
class Text;
}  // namespace engine

namespace app::script {

// What a player sees of the UI now, read from the engine's own structures: the enabled canvases
// of the UI system, objects active in the hierarchy, canvas groups' alpha (as the renderer
// multiplies it), widgets' interactable flags. Shown means: on an enabled canvas, active, with
// a group alpha above 0; a shown text also has its own alpha above 0 and something to say.
// Queries walk the tree without allocating, so a wait can ask every frame.
class ShownUi {
public:
    explicit ShownUi(engine::Runtime& runtime);

    // A panel whose component type is `name`, an object named `name`, or a text containing it.
    [[nodiscard]] bool IsShown(std::string_view name);
    // The first shown text containing `text`, or nullptr.
    [[nodiscard]] const engine::Text* FindText(std::string_view text);
    // The first shown, interactable widget whose object name or visible text is `target`; "A/B"
    // is a B inside an object named or showing A (the whole target is tried as a name first; of
    // several widgets that fit a path, the one with the tightest fit).
    [[nodiscard]] engine::Selectable* FindWidget(std::string_view target);
    // Where a tap on the widget lands: the centre of its rect, screen pixels.
    [[nodiscard]] static engine::Vector2 Centre(engine::Selectable& widget);

    // Every shown interactable widget as "Root/Child/Widget", with its visible text after a tab.
    void ListWidgets(std::vector<std::string>& out);
    // The shown panels' type names, in draw order.
    void ShownPanels(std::vector<std::string>& out);
    // Every shown text, for failure messages.
    void ShownTexts(std::vector<std::string>& out);
    // "Root/Child/Object".
    [[nodiscard]] static std::string PathOf(const engine::GameObject& object);

private:
    // Calls visit(object) for each shown object of every canvas in draw order; stops when it
    // returns true and returns true then.
    template <typename Visit>
    bool Walk(Visit&& visit);
    template <typename Visit>
    bool WalkObject(engine::GameObject& object, float alpha, Visit& visit);

    [[nodiscard]] bool IsInteractable(const engine::GameObject& object) const;
    // The text as shown (rich-text tags dropped); empty when it is not shown.
    [[nodiscard]] std::string_view Visible(const engine::Text& text, float groupAlpha);
    // Whether a shown text in object's subtree is exactly `text`.
    [[nodiscard]] bool ShowsExactly(engine::GameObject& object, std::string_view text);
    [[nodiscard]] bool Matches(engine::GameObject& object, std::string_view segment);
    // How far above the widget the path's first segment matched (the fewer levels, the tighter
    // the fit), or -1 when the path does not fit it.
    [[nodiscard]] int PathSpan(engine::GameObject& widget, std::string_view path);
    // The object's name is the path's last segment and its ancestors carry the others, by name.
    [[nodiscard]] static bool NamedPath(const engine::GameObject& object, std::string_view path);

    engine::Runtime& _runtime;
    std::string _visible;  // reused for tag-free texts
};

}  // namespace app::script
