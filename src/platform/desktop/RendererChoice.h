#pragma once

#include <optional>
#include <string_view>

namespace platform::desktop {

// Which of SDL's renderers draws: the accelerated one (OpenGL / OpenGL ES) when it can be made,
// else software (`Auto`); only the accelerated one (`Gpu`); only software (`Software`).
enum class RendererChoice { Auto, Gpu, Software };

// "auto", "gpu" or "software"; nothing for anything else.
[[nodiscard]] std::optional<RendererChoice> ParseRendererChoice(std::string_view name);

}  // namespace platform::desktop
