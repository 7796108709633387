#include "gameplay/judging/HitBandGeometry.h"

#include "engine/scene/Transform.h"
#include "engine/view/Camera.h"

namespace gameplay {

HitBandGeometry GetHitAreaInfo(const engine::Camera& camera, engine::Rect anchorSpace,
                               engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                               engine::Vector2 markerScreenPos, engine::Vector3 hitAreaWorldPos) {
    HitBandGeometry band;
    // Along the view axis, the depth ScreenToWorldPoint takes. The straight distance would grow
    // once the hit area stands at the band's height off the axis, and every later band (the
    // next loop, the next level, a resize) would come out lower than the marker and farther
    // away than the notes.
    const engine::Transform& eye = camera.GetTransform();
    const float d = engine::Dot(hitAreaWorldPos - eye.Position(), eye.Forward());
    band.distanceBetweenCameraAndHitArea = d;

    const float x0 = anchorSpace.x + anchorMin.x * anchorSpace.width;
    const float y0 = anchorSpace.y + anchorMin.y * anchorSpace.height;
    const float x1 = anchorSpace.x + anchorMax.x * anchorSpace.width;
    const float y1 = anchorSpace.y + anchorMax.y * anchorSpace.height;
    band.worldCorners = {engine::Vector3{x0, y0, 0.0f}, engine::Vector3{x0, y1, 0.0f},
                         engine::Vector3{x1, y1, 0.0f}, engine::Vector3{x1, y0, 0.0f}};
    for (engine::Vector3& corner : band.worldCorners) {
        corner = camera.ScreenToWorldPoint({corner.x, corner.y, d});
    }

    const engine::Vector3 center =
        camera.ScreenToWorldPoint({markerScreenPos.x, markerScreenPos.y, d});
    const float width = (band.worldCorners[3] - band.worldCorners[0]).Length();
    const float height = (band.worldCorners[1] - band.worldCorners[0]).Length();
    band.info = HitAreaInfo(center, {2.0f * width, height, 1.0f});
    return band;
}

engine::Vector2 AnchoredRectCenter(engine::Rect anchorSpace, engine::Vector2 anchorMin,
                                   engine::Vector2 anchorMax) {
    return {anchorSpace.x + (anchorMin.x + anchorMax.x) * 0.5f * anchorSpace.width,
            anchorSpace.y + (anchorMin.y + anchorMax.y) * 0.5f * anchorSpace.height};
}

}  // namespace gameplay
