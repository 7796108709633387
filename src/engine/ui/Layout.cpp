/*
 * Builds UI objects from code, each helper resting on the simpler ones. Area creates the child and
 * its RectTransform, Fill adds an Image to an existing object, and Label and ButtonWithLabel
 * combine these with a Text or a Button. The returned references allow further setup by the
 * caller.
 */
#include "engine/ui/Layout.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::layout {

GameObject& Area(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject& o = parent.GetRuntime().CreateObject(std::move(name), &parent.GetTransform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    // A new RectTransform has a size delta of 100 by 100; zero puts the edges exactly on the
    // anchors.
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    return o;
}

Image& Fill(GameObject& object, Color color) {
    auto& image = object.AddComponent<Image>();
    image.color = color;
    return image;
}

Text& Label(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax,
            std::string_view text, int fontSize, Color color, Font font) {
    GameObject& o = Area(parent, std::move(name), anchorMin, anchorMax);
    auto& label = o.AddComponent<Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    label.color = color;
    label.font = font;
    label.alignment = TextAnchor::MiddleCenter;
    // Graphics catch the pointer by default; without this a caption would take presses meant for
    // the button fill beneath it.
    label.raycastTarget = false;
    return label;
}

Button& ButtonWithLabel(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax,
                        std::string_view caption, int fontSize, Color fill, Color ink, Font font) {
    GameObject& o = Area(parent, std::move(name), anchorMin, anchorMax);
    Fill(o, fill);
    auto& button = o.AddComponent<Button>();
    Label(o, "Label", {0, 0}, {1, 1}, caption, fontSize, ink, font);
    return button;
}

}  // namespace engine::layout
