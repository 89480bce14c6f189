#include "model/render/ShapeRenderer.h"

// The shape renderer's draw of the instanced shapes into a camera, from the records its compute passes wrote.

#include <algorithm>
#include <vector>
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/StructuredBuffer.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/ShapeRendererPasses.h"

namespace qzr::model::render {

namespace Passes = ShapeRendererPasses;

namespace {

// The triangles of a draw record: index count (three an instance's triangle) times instance count.
std::int64_t TrianglesOf(const std::uint32_t* record) {
    return static_cast<std::int64_t>(record[0] / 3) * static_cast<std::int64_t>(record[1]);
}

}  // namespace

void ShapeRenderer::RenderIntoCamera(engine::Camera& camera) {
    const IViewCamera* main = _camera;
    if (main == nullptr || main->CameraComponent() != &camera) {
        return;
    }
    const bool shadowsActive = engine::QualitySettings::shadows() != engine::ShadowQuality::Disable;
    const std::array<math::types::Vector4, 6> planes = Passes::CameraFrustumPlanes(camera);
    const math::types::Vector3 position = camera.transform().position();
    std::vector<float> inputs{shadowsActive ? 1.0F : 0.0F, _cullByClipping ? 1.0F : 0.0F, position.x,
                              position.y, position.z};
    for (const math::types::Vector4& plane : planes) {
        inputs.insert(inputs.end(), {plane.x, plane.y, plane.z, plane.w});
    }
    const GraphicsClipping& clipping = _clipping;
    for (const auto* box : {&clipping.VolumeBounds, &clipping.InvertedBounds}) {
        inputs.push_back(box->has_value() ? 1.0F : 0.0F);
        if (box->has_value()) {
            const math::types::Vector3 low = (*box)->min();
            const math::types::Vector3 high = (*box)->max();
            inputs.insert(inputs.end(), {low.x, low.y, low.z, high.x, high.y, high.z});
        }
    }
    // Compared bit for bit: a camera that moved by any amount is culled again.
    const bool culled = _culledFor && _culledFor->size() == inputs.size() &&
                        std::memcmp(_culledFor->data(), inputs.data(), inputs.size() * sizeof(float)) == 0;
    if (!culled) {
        _frustumPlanes.UpdatePlaneData(planes, 0);
        if (shadowsActive) {
            _frustumPlanes.UpdatePlaneData(planes, 6);
        }
        if (!ExecuteComputeShaders(shadowsActive, position)) {
            return;
        }
        _culledFor = std::move(inputs);
    }
    _materialProperties->Clear();
    _materialProperties->SetBuffer("_MeshGroups", _meshGroupsBuffer);
    engine::GraphicsDevice& device = engine::GraphicsDevice::RequireCurrent();
    const engine::BufferHandle copies = _meshSlotsBuffer->Handle(device);
    static const std::vector<engine::InstanceAttributeDescriptor> kInstanceAttributes{
        {.location = 8, .dimension = 3, .integer = false, .offset = 0},
        {.location = 9, .dimension = 1, .integer = true, .offset = 12},
        {.location = 10, .dimension = 4, .integer = false, .offset = 16},
        {.location = 11, .dimension = 3, .integer = false, .offset = 32},
        {.location = 12, .dimension = 4, .integer = false, .offset = 48}};
    // The counts of a culling reused from an earlier frame are read back once (the passes have long
    // finished); those of this frame's passes only when the read-back mode asks for them.
    if (culled && !_readbackCurrent) {
        IndirectArgumentsReadback();
    }
    const bool skipEmpty = _readbackCurrent;
    // Records of known counts and many triangles are drawn in runs of consecutive instances: the same
    // instances in the same order, as draws the device can queue one batch at a time.
    _chunkArguments.clear();
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // per record: first run, number of runs
    for (const auto& group : _proceduralGroups) {
        if (!group || !group->_vertexDataBuffer) {
            continue;  // as the draws below
        }
        for (const bool transparent : {false, true}) {
            std::pair<std::size_t, std::size_t> drawn{0, 0};
            if (skipEmpty) {
                const auto a = static_cast<std::size_t>(
                    CalculateIndirectArgumentIndex(group->Identifier, transparent, false));
                const std::uint32_t* record = &_indirectArgumentsReadback[a];
                const std::int64_t perInstance = std::max<std::int64_t>(1, record[0] / 3);
                const auto perRun = static_cast<std::uint32_t>(
                    std::clamp<std::int64_t>(_chunkTriangles / perInstance, 1, 1 << 30));
                if (record[1] > perRun) {
                    drawn.first = _chunkArguments.size() / 5;
                    for (std::uint32_t first = 0; first < record[1]; first += perRun) {
                        _chunkArguments.insert(_chunkArguments.end(),
                                               {record[0], std::min(perRun, record[1] - first), record[2],
                                                record[3], record[4] + first});
                        ++drawn.second;
                    }
                }
            }
            runs.push_back(drawn);
        }
    }
    if (!_chunkArguments.empty() && _chunkArguments != _sentChunkArguments) {
        if (!_chunkArgumentsBuffer || !_chunkArgumentsBuffer->isValid() ||
            _chunkArgumentsBuffer->count() != _chunkArguments.capacity()) {
            if (_chunkArgumentsBuffer) {
                _chunkArgumentsBuffer->Release();
            }
            _chunkArgumentsBuffer = std::make_shared<engine::StructuredBuffer>(
                _chunkArguments.capacity(), 4, engine::StructuredBufferType::IndirectArguments);
        }
        _chunkArgumentsBuffer->SetData(_chunkArguments);
        _sentChunkArguments = _chunkArguments;
    }
    const math::types::Bounds everywhere({0, 0, 0}, {1000000.0F, 1000000.0F, 1000000.0F});
    std::size_t recordNumber = 0;
    for (const auto& group : _proceduralGroups) {
        if (!group || !group->_vertexDataBuffer) {
            continue;
        }
        if (const engine::VertexBindingHandle binding = group->_dummyMesh->Prepare(device)) {
            device.SetInstanceStream(binding, copies, _instanceCopiesStart, InstanceCopySize,
                                     kInstanceAttributes);
        }
        for (const bool transparent : {false, true}) {
            const auto [firstRun, runCount] = runs[recordNumber++];
            const std::int32_t a = CalculateIndirectArgumentIndex(group->Identifier, transparent, false);
            if (skipEmpty && _indirectArgumentsReadback[static_cast<std::size_t>(a) + 1] == 0) {
                continue;
            }
            // Queued draws keep their property set until the camera draws them, so each draw gets its
            // own copy of the shared values with its vertex buffer.
            auto properties = std::make_shared<engine::MaterialPropertyBlock>(*_materialProperties);
            properties->SetBuffer("_VertexData", group->_vertexDataBuffer);
            const auto& material = transparent ? _transparentMaterial : _opaqueMaterial;
            // With known counts the device hears how many triangles each draw makes.
            if (runCount == 0) {
                // Counts not read back yet: all of the group's instances may be in view.
                std::int64_t triangles = 0;
                if (skipEmpty) {
                    triangles = TrianglesOf(&_indirectArgumentsReadback[static_cast<std::size_t>(a)]);
                } else {
                    std::int64_t instances = 0;
                    for (const std::int32_t id : group->_meshGroups) {
                        const auto& meshGroup = _meshGroups[static_cast<std::size_t>(id)];
                        instances += meshGroup ? meshGroup->_activeMeshCount : 0;
                    }
                    triangles = instances * (group->_indicesCount / 3);
                }
                engine::Graphics::DrawMeshInstancedIndirect(
                    group->_dummyMesh, 0, material, everywhere, _indirectArgumentsBuffer,
                    static_cast<std::size_t>(a) * 4, properties, true, true, _layer, &camera, triangles);
            }
            for (std::size_t run = firstRun; run < firstRun + runCount; ++run) {
                engine::Graphics::DrawMeshInstancedIndirect(
                    group->_dummyMesh, 0, material, everywhere, _chunkArgumentsBuffer, run * 5 * 4,
                    properties, true, true, _layer, &camera, TrianglesOf(&_chunkArguments[run * 5]));
            }
        }
    }
}

}  // namespace qzr::model::render
