/*
 * Converts between keys and their text names through one table, indexed directly by the enum's
 * value one way and searched the other way.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

// Must follow the enum's order: Key::Num0 is 26, so index 26 holds "0". Leaving a name out would
// still compile, but shift the later names and leave the last one empty.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "Left",
    "Right",
    "Up",
    "Down",
    "Space",
    "Escape",
    "Return",
    "Backspace",
    "Tab",
    "Delete",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "Minus",
    "Equals",
    "Comma",
    "Period",
    "Slash",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A plain char can be negative, which tolower doesn't accept, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // Key::Count and anything above it give an empty view.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // The matching index is the key's value: "escape" matches at 41, which is Key::Escape.
        if (SameIgnoringCase(kNames[i], name)) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

}  // namespace engine
