/*
 * Answers questions about the visible UI by walking the engine's live object tree. Walk goes
 * through the canvases in draw order and WalkObject goes down each one, parent before children,
 * carrying the product of the group alphas and handing objects with an alpha above 0 to a visitor.
 * A visitor returning true ends the walk, so searches return true at their first match and
 * listings return false throughout. Text goes through Visible, which may answer with a view of the
 * shared _visible buffer, so such a view must be used or copied before the next call.
 */
#include "app/script/ShownUi.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace app::script {

namespace {

// The alpha the canvas groups give an object, as the renderer multiplies them on its way down.
float GroupsOn(const engine::GameObject& object, float alpha) {
    // A disabled group changes nothing. With 0.5 coming in, an enabled group of 0.8 gives 0.4, or
    // 0.8 if it ignores its parents.
    for (const auto& c : object.Components()) {
        if (const auto* g = dynamic_cast<const engine::CanvasGroup*>(c.get());
            g != nullptr && g->IsEnabled()) {
            alpha = g->ignoreParentGroups ? g->Alpha() : alpha * g->Alpha();
        }
    }
    return alpha;
}

// The alpha an object's parents give it: a canvas starts afresh, as it is drawn on its own.
float AlphaFromParents(const engine::GameObject& object) {
    // Needed when a walk starts in the middle of a tree. WalkObject multiplies in the object's own
    // groups, so this gives just what comes from above it.
    const engine::GameObject* parent = object.Parent();
    if (parent == nullptr || object.GetComponent<engine::Canvas>() != nullptr) {
        return 1.0f;
    }
    return engine::CanvasGroup::AlphaAbove(*parent);
}

}  // namespace

ShownUi::ShownUi(engine::Runtime& runtime) : _runtime(runtime) {
    // Room for ordinary tagged texts, so stripping their tags needs no allocation during a query.
    _visible.reserve(1024);
}

template <typename Visit>
bool ShownUi::WalkObject(engine::GameObject& object, float alpha, Visit& visit) {
    // Children of an inactive object are inactive in the hierarchy too, so the whole branch can be
    // dropped.
    if (!object.ActiveInHierarchy()) {
        return false;
    }
    alpha = GroupsOn(object, alpha);
    // A child group may ignore this one's alpha, so an invisible object's children still count.
    if (alpha > 0.0f && visit(object, alpha)) {
        return true;
    }
    for (engine::Transform* child : object.GetTransform().Children()) {
        engine::GameObject& o = child->GetGameObject();
        // Going down here as well would visit the nested canvas twice, the second time with this
        // canvas's alpha. It also means that a walk started on one object does not see texts in
        // canvases nested below it.
        if (o.GetComponent<engine::Canvas>() != nullptr) {
            continue;  // walked as a canvas of its own
        }
        if (WalkObject(o, alpha, visit)) {
            return true;
        }
    }
    return false;
}

template <typename Visit>
bool ShownUi::Walk(Visit&& visit) {
    for (engine::Canvas* canvas : _runtime.UI().CanvasesInDrawOrder()) {
        if (WalkObject(canvas->GetGameObject(), 1.0f, visit)) {
            return true;
        }
    }
    return false;
}

// An empty view means "not shown". Otherwise the view points into the text's own string or into
// _visible, which the next tagged text overwrites.
std::string_view ShownUi::Visible(const engine::Text& text, float groupAlpha) {
    const std::string& content = text.GetText();
    if (!text.IsActiveAndEnabled() || content.empty() || text.color.a * groupAlpha <= 0.0f) {
        return {};
    }
    const engine::Rect rect = text.GetRectTransform().ScreenRect();
    if (rect.width <= 0.0f || rect.height <= 0.0f) {
        return {};  // the renderer draws nothing there
    }
    // Without tags to drop, the text's own string serves and nothing is copied.
    if (!text.richText || content.find('<') == std::string::npos) {
        return content;
    }
    // "<b>Hi</b>" becomes "Hi". A '>' outside a tag is kept, while a '<' that is never closed
    // drops everything after it.
    _visible.clear();
    bool inTag = false;
    for (const char ch : content) {
        if (ch == '<') {
            inTag = true;
        } else if (ch == '>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            _visible += ch;
        }
    }
    return _visible;
}

bool ShownUi::IsShown(std::string_view name) {
    // "Sunny Rows/_play": an object named _play inside one named Sunny Rows. By names alone: the
    // whole list shows every entry's title, so a title would match every entry's _play.
    const bool path = name.find('/') != std::string_view::npos;
    return Walk([&](engine::GameObject& object, float alpha) {
        if (object.Name() == name || (path && NamedPath(object, name))) {
            return true;
        }
        for (const auto& c : object.Components()) {
            if (c->IsActiveAndEnabled() && c->TypeName() == name) {
                return true;
            }
            // Part of a text is enough here: "Play" is found in "Play again". FindWidget asks for
            // the whole text instead.
            if (const auto* text = dynamic_cast<const engine::Text*>(c.get());
                text != nullptr && Visible(*text, alpha).find(name) != std::string_view::npos) {
                return true;
            }
        }
        return false;
    });
}

const engine::Text* ShownUi::FindText(std::string_view wanted) {
    // The walk stops at the first hit, so this is the first match in draw order.
    const engine::Text* found = nullptr;
    Walk([&](engine::GameObject& object, float alpha) {
        for (const auto& c : object.Components()) {
            if (const auto* text = dynamic_cast<const engine::Text*>(c.get());
                text != nullptr && Visible(*text, alpha).find(wanted) != std::string_view::npos) {
                found = text;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool ShownUi::IsInteractable(const engine::GameObject& object) const {
    const auto* widget = object.GetComponent<engine::Selectable>();
    return widget != nullptr && widget->IsInteractable();
}

bool ShownUi::ShowsExactly(engine::GameObject& object, std::string_view wanted) {
    // A named variable, as WalkObject takes the visitor by non-const reference. Starting from
    // AlphaFromParents gives the texts the same alpha as a walk from the canvas would.
    auto visit = [&](engine::GameObject& o, float alpha) {
        for (const auto& c : o.Components()) {
            if (const auto* text = dynamic_cast<const engine::Text*>(c.get());
                text != nullptr && Visible(*text, alpha) == wanted) {
                return true;
            }
        }
        return false;
    };
    return WalkObject(object, AlphaFromParents(object), visit);
}

bool ShownUi::Matches(engine::GameObject& object, std::string_view segment) {
    // The name goes first because it is cheaper than a walk of the subtree. An empty segment, as
    // in "A/", has to be refused: Visible returns an empty view for a hidden text, which would
    // equal it.
    return !segment.empty() && (object.Name() == segment || ShowsExactly(object, segment));
}

bool ShownUi::NamedPath(const engine::GameObject& object, std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the last
    // segment.
    std::size_t slash = path.rfind('/');
    if (object.Name() != path.substr(slash + 1)) {
        return false;
    }
    const engine::GameObject* above = object.Parent();
    // Takes the segments from right to left and lets ancestors in between go unnamed: "List/_play"
    // fits Root/List/Row/_play, with Row skipped.
    while (slash != std::string_view::npos) {
        path = path.substr(0, slash);
        slash = path.rfind('/');
        const std::string_view segment =
            path.substr(slash == std::string_view::npos ? 0 : slash + 1);
        while (above != nullptr && above->Name() != segment) {
            above = above->Parent();
        }
        if (above == nullptr) {
            return false;
        }
        above = above->Parent();
    }
    return true;
}

int ShownUi::PathSpan(engine::GameObject& widget, std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (!Matches(widget, path.substr(slash + 1))) {
        return -1;
    }
    // Counts the levels climbed. For Root/List/Row/_play, matching by names, "Row/_play" gives 1
    // and "List/_play" gives 2.
    int span = 0;
    engine::GameObject* above = widget.Parent();
    while (slash != std::string_view::npos) {
        path = path.substr(0, slash);
        slash = path.rfind('/');
        const std::string_view segment =
            path.substr(slash == std::string_view::npos ? 0 : slash + 1);
        // The nearest ancestor that fits leaves the most room for the segments before it.
        while (above != nullptr && !Matches(*above, segment)) {
            above = above->Parent();
            ++span;
        }
        if (above == nullptr) {
            return -1;
        }
        // Steps past the matched ancestor, so one object cannot stand for two segments.
        above = above->Parent();
        ++span;
    }
    return span;
}

engine::Selectable* ShownUi::FindWidget(std::string_view target) {
    engine::Selectable* found = nullptr;
    // First pass: the whole target as one name or text, so a name or text that itself contains a
    // slash still works.
    Walk([&](engine::GameObject& object, float) {
        if (IsInteractable(object) && Matches(object, target)) {
            found = object.GetComponent<engine::Selectable>();
            return true;
        }
        return false;
    });
    if (found != nullptr || target.find('/') == std::string_view::npos) {
        return found;
    }
    // A list shows every entry's title, so the list itself "shows" each of them; the entry
    // holding both the title and the widget is the tightest fit, and the one meant.
    int best = -1;
    // Second pass: visits every shown object to find the smallest span. For "Sunny Rows/_play" the
    // button in that entry fits at the entry, while another entry's button fits only higher up, at
    // the list. On a tie the earlier widget stays.
    Walk([&](engine::GameObject& object, float) {
        if (IsInteractable(object)) {
            if (const int span = PathSpan(object, target); span >= 0 && (best < 0 || span < best)) {
                best = span;
                found = object.GetComponent<engine::Selectable>();
            }
        }
        return false;
    });
    return found;
}

engine::Vector2 ShownUi::Centre(engine::Selectable& widget) {
    return widget.GetRectTransform().ScreenRect().Center();
}

std::string ShownUi::PathOf(const engine::GameObject& object) {
    std::string path = object.Name();
    // Climbs to the root and puts each name in front, so the path includes the canvas's ancestors
    // too.
    for (const engine::GameObject* o = object.Parent(); o != nullptr; o = o->Parent()) {
        path = o->Name() + "/" + path;
    }
    return path;
}

void ShownUi::ListWidgets(std::vector<std::string>& out) {
    Walk([&](engine::GameObject& object, float) {
        if (!IsInteractable(object)) {
            return false;
        }
        std::string line = PathOf(object);
        // Adds only the first non-empty text of the widget's subtree; a widget without one is
        // listed by its path alone.
        auto firstText = [&](engine::GameObject& o, float alpha) {
            for (const auto& c : o.Components()) {
                if (const auto* text = dynamic_cast<const engine::Text*>(c.get())) {
                    if (const std::string_view shown = Visible(*text, alpha); !shown.empty()) {
                        line += "\t\"";
                        line += shown;
                        line += '"';
                        return true;
                    }
                }
            }
            return false;
        };
        (void)WalkObject(object, AlphaFromParents(object), firstText);
        out.push_back(std::move(line));
        return false;
    });
}

void ShownUi::ShownPanels(std::vector<std::string>& out) {
    Walk([&](engine::GameObject& object, float) {
        for (const auto& c : object.Components()) {
            // An object with several enabled components gives one entry for each, and repeated
            // type names are kept.
            if (c->IsActiveAndEnabled() && !c->TypeName().empty()) {
                out.emplace_back(c->TypeName());
            }
        }
        return false;
    });
}

void ShownUi::ShownTexts(std::vector<std::string>& out) {
    Walk([&](engine::GameObject& object, float alpha) {
        for (const auto& c : object.Components()) {
            if (const auto* text = dynamic_cast<const engine::Text*>(c.get())) {
                if (const std::string_view shown = Visible(*text, alpha); !shown.empty()) {
                    // Stores a copy, since the view may lie in _visible and the next text would
                    // overwrite it.
                    out.emplace_back(shown);
                }
            }
        }
        return false;
    });
}

}  // namespace app::script
