/*
 * Keeps an image's fill fraction within 0 to 1 when set.
 */
#include "engine/ui/Image.h"

#include "engine/core/Math.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    _fillAmount = Clamp01(amount);
}

}  // namespace engine
