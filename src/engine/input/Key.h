#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// A key of a desktop keyboard, by what is printed on it (the layout's letter, not its place).
// The game gives keys their meaning; the platform only names them.
enum class Key : std::uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Left,
    Right,
    Up,
    Down,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// The key's name as scripts and settings write it: "D", "7", "Escape", "Return", "F5", "Left".
[[nodiscard]] std::string_view KeyName(Key key);
// The key a name stands for, in any case; nothing for a name no key has.
[[nodiscard]] std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
