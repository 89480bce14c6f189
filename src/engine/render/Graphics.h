#pragma once

// Drawing outside the renderers: immediate draws of a mesh with the current pass, draws queued for the
// cameras of this frame (plain and indirect instanced), full-screen copies, and the values every draw sees
// (the camera's matrices and the main light).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Shader;
class StructuredBuffer;
class Texture;

// What the draws of one camera render see.
struct CameraValues {
    math::types::Matrix4x4 view = math::types::Matrix4x4::identity;
    math::types::Matrix4x4 projection = math::types::Matrix4x4::identity;
    math::types::Vector3 position;
    std::int32_t targetWidth = 1;
    std::int32_t targetHeight = 1;
    math::types::Vector3 lightDirection{0.0F, 1.0F, 0.0F};  // towards the light
    math::types::Color lightColor{0.0F, 0.0F, 0.0F, 1.0F};
    math::types::Color ambientColor{0.2F, 0.2F, 0.2F, 1.0F};
};

// A draw that waits for a camera to render it.
struct QueuedDraw {
    std::shared_ptr<Mesh> mesh;
    std::int32_t subMesh = 0;
    std::shared_ptr<Material> material;
    math::types::Matrix4x4 matrix = math::types::Matrix4x4::identity;
    std::shared_ptr<MaterialPropertyBlock> properties;
    std::shared_ptr<StructuredBuffer> arguments;  // set for indirect instanced draws
    std::size_t argumentsOffset = 0;
    std::int64_t argumentsTriangles = 0;  // what the caller knows the indirect draw to draw; 0: unknown
    math::types::Bounds bounds;
    std::int32_t layer = 0;
    const Camera* camera = nullptr;  // null: every camera that renders this frame
    bool castShadows = true;
    bool receiveShadows = true;
};

class Graphics {
public:
    // Draws the mesh now with the pass made current by Material::SetPass, placed by the matrix.
    static void DrawMeshNow(Mesh& mesh, const math::types::Matrix4x4& matrix, std::int32_t subMesh = 0);
    // Queues a draw for the cameras that render this frame (or only for `camera`); culled by the camera's
    // mask against the layer and by its frustum against the mesh bounds.
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const math::types::Matrix4x4& matrix,
                         std::shared_ptr<Material> material, std::int32_t layer,
                         const Camera* camera = nullptr, std::int32_t subMesh = 0,
                         std::shared_ptr<MaterialPropertyBlock> properties = nullptr);
    // Queues an instanced draw whose index count, instance count, first index, base vertex and first instance
    // the GPU reads from `arguments` at the byte offset. The bounds stand for all instances in culling.
    static void DrawMeshInstancedIndirect(
        std::shared_ptr<Mesh> mesh, std::int32_t subMesh, std::shared_ptr<Material> material,
        const math::types::Bounds& bounds, std::shared_ptr<StructuredBuffer> arguments,
        std::size_t argumentsOffset = 0, std::shared_ptr<MaterialPropertyBlock> properties = nullptr,
        bool castShadows = true, bool receiveShadows = true, std::int32_t layer = 0,
        const Camera* camera = nullptr, std::int64_t knownTriangles = 0);
    // Copies the source into the target (null: the active target) through the material (null: a plain copy),
    // with the source as "_MainTex".
    static void Blit(const std::shared_ptr<Texture>& source, RenderTexture* target,
                     Material* material = nullptr, std::int32_t pass = 0);
    // Makes the target active and binds it (null: the screen).
    static void SetRenderTarget(RenderTexture* target);

    // The values of the camera that is rendering (identity matrices outside a camera render).
    static CameraValues& currentCameraValues();
    // Makes a shader pass current: program, render state, global values, shader defaults, camera values,
    // material values and renderer overrides, in this order of precedence from lowest to highest.
    static bool BindPass(GraphicsDevice& device, Shader& shader, std::int32_t pass,
                         const MaterialPropertyBlock* materialValues, const MaterialPropertyBlock* overrides);
    // Draws a sub-mesh with the current pass, placed by the matrix; with arguments, as an indirect draw.
    static void Submit(GraphicsDevice& device, Mesh& mesh, std::int32_t subMesh,
                       const math::types::Matrix4x4& matrix, StructuredBuffer* arguments = nullptr,
                       std::size_t argumentsOffset = 0, std::int64_t argumentsTriangles = 0);

    // The queued draws for a camera; those meant for it alone are taken out of the queue.
    static std::vector<QueuedDraw> TakeQueuedDraws(const Camera& camera);
    // Drops every queued draw; the frame's rendering ends with this.
    static void ClearQueuedDraws();
    static std::size_t queuedDrawCount();
};

}  // namespace qzr::engine
