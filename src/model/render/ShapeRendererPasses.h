#pragma once

// The GPU programs of the shape renderer: three compute programs that cull the instance slots and build the
// draw counts, and the draw programs of its two materials. The compute programs read the records of
// ShapeRenderer.h as arrays of 32-bit words, since their vec3 fields have no std430 layout of their own.

#include <array>
#include <cstdint>
#include <memory>

#include "math/types/Vector4.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::engine {
class Camera;
class ComputeProgram;
class Shader;
}  // namespace qzr::engine

namespace qzr::model::render::ShapeRendererPasses {

constexpr const char* OpaqueShaderName = "Custom/ShapeRendererOpaque";
constexpr const char* TransparentShaderName = "Custom/ShapeRendererTransparent";

// Adds the two draw programs to the shader library (once).
void RegisterShaders();

// The draw programs' value of the tag "VertexInput": their vertices come from the shape records.
constexpr const char* ShapeInstancesVertexInput = "ShapeInstances";
// Lets `replacement` draw the shapes too when it replaces the draws' programs: a variant of it whose
// vertex program reads the shape records. Its fragment program may read worldPosition, worldNormal,
// vertexColor (the instance colour where the material asks for it, else white), uv, and viewPosition and
// viewNormal (view space).
void AddReplacementVariant(engine::Shader& replacement);

// Kernels "UpdateCommandsWithoutShadows" and "UpdateCommandsWithShadows".
std::shared_ptr<engine::ComputeProgram> CreateSelectMeshesShader();
// Kernel "Initialize".
std::shared_ptr<engine::ComputeProgram> CreateInitializeShader();
// Kernels "AllocateIndirectArguments" and "UpdateIndirectArguments".
std::shared_ptr<engine::ComputeProgram> CreateUpdateIndirectArgumentsShader();

// (n + Tx - 1) / Tx work groups for n items of a kernel with Tx threads in x; 0 when Tx is 0.
std::int32_t CalculateKernelGroupCount(std::size_t items, std::uint32_t threadsX);

// The camera's six frustum planes as (inward normal, distance).
std::array<math::types::Vector4, 6> CameraFrustumPlanes(const engine::Camera& camera);

// A mesh of `triangles` stacked triangles: triangle i at z = i, normals (0, 0, 1).
std::shared_ptr<streaming::MeshStorage::Mesh> GenerateTestMesh(std::int32_t triangles,
                                                               streaming::MeshStorage& storage);

}  // namespace qzr::model::render::ShapeRendererPasses
