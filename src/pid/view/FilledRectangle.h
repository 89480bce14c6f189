#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "math/types/Color32.h"
#include "math/types/Rect.h"

namespace qzr::pid {

// A rectangle filled in one colour, as two triangles of the mesh being built.
inline void AddFilledRectangle(engine::VertexHelper& vh, const math::types::Rect& r,
                               const math::types::Color32& c) {
    const std::int32_t first = vh.currentVertCount();
    vh.AddVert({r.x, r.y}, c);
    vh.AddVert({r.x, r.y + r.height}, c);
    vh.AddVert({r.x + r.width, r.y + r.height}, c);
    vh.AddVert({r.x + r.width, r.y}, c);
    vh.AddTriangle(first, first + 1, first + 2);
    vh.AddTriangle(first + 2, first + 3, first);
}

// The translucent face of a rectangle of a page (a clickable area, a search hit), in its colour.
class FilledRectangleGraphic final : public engine::MeshGraphic {
public:
    FilledRectangleGraphic() { setSharedMaterial(std::make_shared<engine::Material>("Lines/Color Blended")); }

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        if (const auto* layout = sceneObject().GetComponent<engine::RectTransform>()) {
            AddFilledRectangle(vh, layout->rect(), math::types::Color32(color()));
        }
    }
};

}  // namespace qzr::pid
