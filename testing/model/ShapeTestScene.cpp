/*
 * Supplies a cube mesh and a main camera for rendering tests without a window. Cube fills a mesh
 * in the given storage, and OffscreenMainCamera creates a disabled camera, exposes it through
 * View() and links the engine's pre-cull event to the render controller for as long as it lives.
 */
#include "testing/model/ShapeTestScene.h"

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "model/render/RenderController.h"

namespace qzr::testing {

std::shared_ptr<model::streaming::MeshStorage::Mesh> Cube(model::streaming::MeshStorage& storage,
                                                          float size) {
    using math::types::Vector3;
    using model::streaming::NumberCompressor;
    std::vector<Vector3> vertices;
    std::vector<NumberCompressor::CompressedNormal> normals;
    std::vector<std::int32_t> indices;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float half = size * 0.5F;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0F, 1.0F}) {
            // For axis 0, side 1 and size 1, n is (1,0,0), u (0,0.5,0), v (0,0,0.5) and c
            // (0.5,0,0), so the first corner is (0.5,-0.5,-0.5).
            const Vector3 n = axes[axis] * side;
            const Vector3 u = axes[(axis + 1) % 3] * half;
            const Vector3 v = axes[(axis + 2) % 3] * half;
            const Vector3 c = n * half;
            // Taken before the face's four corners are added: the second face starts at 4 and gets
            // the indices 4, 5, 6, 4, 6, 7.
            const auto base = static_cast<std::int32_t>(vertices.size());
            for (const Vector3& corner : {c - u - v, c + u - v, c + u + v, c - u + v}) {
                vertices.push_back(corner);
                normals.push_back(NumberCompressor::CompressedNormal::Create(n));
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    auto mesh = model::streaming::MeshStorage::Mesh::Create(storage);
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetIndices(indices);
    return mesh;
}

OffscreenMainCamera::OffscreenMainCamera(const math::types::Vector3& position, float fieldOfView,
                                         std::shared_ptr<engine::RenderTexture> target) {
    engine::SceneObject* eye = engine::SceneObject::Create("Camera");
    eye->transform().setPosition(position);
    camera = eye->AddComponent<engine::Camera>();
    camera->setEnabled(false);
    camera->setFieldOfView(fieldOfView);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::black);
    camera->setTargetTexture(std::move(target));
    _main.camera = camera;
    // The event is static and shared by all cameras, so pre-cull calls of other cameras are passed
    // on as well.
    _preCull = engine::Camera::onPreCull().Subscribe(
        [](engine::Camera& c) { model::render::RenderController::OnCameraPreCull().Invoke(c); });
}

OffscreenMainCamera::~OffscreenMainCamera() {
    // Without this the forwarding would outlive the object, and a later instance would make the
    // controller's handlers run twice per camera.
    engine::Camera::onPreCull().Unsubscribe(_preCull);
}

}  // namespace qzr::testing
