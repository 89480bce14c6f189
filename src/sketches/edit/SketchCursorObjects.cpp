/*
 * Colours the cursor's image and rescales it in proportion to its distance from the camera, which
 * keeps its apparent size constant. The colour goes both to the image's stored initial colour and
 * to its material, when it has one. The scaler works in LateUpdate or on a direct Rescale call,
 * and asks for the camera anew each time.
 */
#include "sketches/edit/SketchCursorObjects.h"

#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"

namespace qzr::sketches::edit {

void SketchCursorColorizer::ChangeCursorColor(const math::types::Color& color) {
    if (cursorImage == nullptr) {
        return;
    }
    cursorImage->InitialColor = color;
    if (items::SketchItemMaterialBehaviour* material = cursorImage->materialBehaviour()) {
        material->ChangeDefaultColor(color);
        material->SetColor(color, false);
    }
}

void SketchCursorScaler::Rescale() {
    // Only CursorRect is tested, yet both fields are filled. Set both or neither: an ImageRect set
    // alone is overwritten, and a CursorRect set alone leaves no image to scale.
    if (CursorRect == nullptr) {
        const engine::Transform& cursor = sceneObject().transform();
        CursorRect = cursor.childCount() > 0 ? &cursor.GetChild(0)->sceneObject() : nullptr;
        ImageRect = cursor.childCount() > 1 ? &cursor.GetChild(1)->sceneObject() : nullptr;
    }
    _sceneCamera = SceneCamera ? SceneCamera() : nullptr;
    if (ImageRect == nullptr || _sceneCamera == nullptr) {
        return;
    }
    const float factor =
        core::DeviceSpecificSettingsController::TouchInputMode() ? kTouchScalePerDistance : kScalePerDistance;
    // At distance 10 the scale is 10 * 0.05 = 0.5, or 2.5 for touch input.
    const float scale =
        (_sceneCamera->transform().position() - ImageRect->transform().position()).magnitude() * factor;
    ImageRect->transform().setLocalScale({scale, scale, scale});
}

void SketchCursorScaler::LateUpdate() {
    Rescale();
}

}  // namespace qzr::sketches::edit
