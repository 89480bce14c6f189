#include "interaction/selection/SelectionBoundingBoxDrawer.h"

#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "interaction/selection/SelectionController.h"
#include "math/types/Matrix4x4.h"
#include "model/render/IViewCamera.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

namespace {

std::shared_ptr<engine::Material>& LineMaterial() {
    static std::shared_ptr<engine::Material> material;
    return material;
}

}  // namespace

SelectionBoundingBoxDrawer::SelectionBoundingBoxDrawer() = default;
SelectionBoundingBoxDrawer::~SelectionBoundingBoxDrawer() = default;

std::shared_ptr<engine::Mesh> SelectionBoundingBoxDrawer::BoxMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto box = std::make_shared<engine::Mesh>("SelectionBox");
        box->SetVertices({{-1, 1, -1},
                          {1, 1, -1},
                          {-1, -1, -1},
                          {1, -1, -1},
                          {-1, 1, 1},
                          {1, 1, 1},
                          {-1, -1, 1},
                          {1, -1, 1}});
        static constexpr std::int32_t kLines[] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7,
                                                  7, 6, 6, 4, 0, 4, 1, 5, 3, 7, 2, 6};
        box->SetIndices(kLines, engine::MeshTopology::Lines);
        return box;
    }();
    return mesh;
}

void SelectionBoundingBoxDrawer::SetActive(bool value) {
    _active = value;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

math::types::Color SelectionBoundingBoxDrawer::LineColor() const {
    return SelectionController::HighlightColor();
}

void SelectionBoundingBoxDrawer::Start() {
    if (LineMaterial() == nullptr) {
        LineMaterial() = std::make_shared<engine::Material>("Lines/Color Multi");
        LineMaterial()->SetFloat("_Thickness", 4.0F);
    }
    _postRenderToken = model::render::RenderController::OnCameraPostRender().Subscribe(
        [this](engine::Camera& camera) { Draw(camera); });
}

void SelectionBoundingBoxDrawer::OnDestroy() {
    if (_postRenderToken != 0) {
        model::render::RenderController::OnCameraPostRender().Unsubscribe(_postRenderToken);
        _postRenderToken = 0;
    }
}

void SelectionBoundingBoxDrawer::Draw(engine::Camera& camera) {
    if (!_active || BoundsToRender.empty()) {
        return;
    }
    const auto* main = core::InstanceLocator::Resolve<model::render::IViewCamera>();
    if (main == nullptr || main->CameraComponent() != &camera) {
        return;
    }
    engine::Material& material = *LineMaterial();
    material.setColor(LineColor());
    material.SetFloat("_Thickness", 2.0F);
    const auto mesh = BoxMesh();
    for (std::int32_t pass = 0; pass < material.passCount(); ++pass) {
        if (!material.SetPass(pass)) {
            continue;
        }
        for (const auto& [id, box] : BoundsToRender) {
            engine::Graphics::DrawMeshNow(
                *mesh,
                math::types::Matrix4x4::TRS(box.center, math::types::Quaternion::identity, box.extents));
        }
    }
}

}  // namespace qzr::interaction
