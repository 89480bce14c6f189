/*
 * Draws a texture as two triangles over the object's RectTransform, which the base constructor has
 * added; the base class asks for the vertices when the mesh is wanted while dirty.
 */
#include "engine/ui2d/RawImage.h"

#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::engine {

RawImage::RawImage() {
    setSharedMaterial(std::make_shared<Material>("Unlit/Texture"));
}

void RawImage::setTexture(std::shared_ptr<Texture2D> texture) {
    _texture = std::move(texture);
    sharedMaterial()->setMainTexture(_texture);
    // The mesh is left empty while there is no texture, so setting one needs new vertices as well
    // as the material change.
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    if (!_texture) {
        return;
    }
    const auto* layout = sceneObject().GetComponent<RectTransform>();
    if (layout == nullptr) {
        return;
    }
    const math::types::Rect r = layout->rect();
    const math::types::Color32 c = math::types::Color32(color());
    vh.AddVert({r.x, r.y}, c, {0, 0});
    vh.AddVert({r.x, r.y + r.height}, c, {0, 1});
    vh.AddVert({r.x + r.width, r.y + r.height}, c, {1, 1});
    vh.AddVert({r.x + r.width, r.y}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

}  // namespace qzr::engine
