#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ids/IndexIdentifier.h"
#include "core/messages/Event.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "math/types/Vector4.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/MeshTransform.h"

namespace qzr::engine {
class Camera;
class ComputeProgram;
class Material;
class MaterialPropertyBlock;
class Mesh;
class StructuredBuffer;
}  // namespace qzr::engine

namespace qzr::model::render {

class IRenderModeController;
class GraphicsClipping;
class IViewCamera;

class ShapeRenderer;
using ShapeRendererIdentifier = core::IndexIdentifier<ShapeRenderer>;

namespace shapes {

// The shape renderer's records (in a namespace of their own beside the combiner's vertex records) are
// copied byte for byte into GPU buffers that the shape programs read: 32-bit fields
// in declaration order, no padding. Their sizes are checked where they are declared.

// One placed, coloured occurrence of a mesh, as the CPU writes it.
struct MeshInstanceData {
    static constexpr std::size_t Size = 72;

    streaming::MeshTransform Transform;
    math::types::Color Color{0.0F, 0.0F, 0.0F, 0.0F};
    float LodMinDistanceInclusive = 0.0F;
    float LodMaxDistanceExclusive = 0.0F;
    std::int32_t IsValid = 0;
    std::uint32_t GroupId = 0;

    // The colour as 8-bit channels (rounded half to even) and back (divided by 255).
    math::types::Color32 CurrentColor() const;
    void SetCurrentColor(const math::types::Color32& color);
    bool CurrentIsValid() const { return IsValid == 1; }
    void SetCurrentIsValid(bool value) { IsValid = value ? 1 : 0; }
};

// Entry k of the list of visible instances that the GPU builds each frame: the slot it draws.
struct MeshUsageData {
    std::uint32_t MeshIndex = 0;
};

struct MeshSlotData {
    static constexpr std::size_t Size = 76;

    MeshUsageData MeshUsage;
    MeshInstanceData MeshInstance;
};

// Per slot, written and read by the GPU only: whether the slot is drawn, and the draw-argument record it
// counts in.
struct GroupUsageData {
    static constexpr std::size_t Size = 8;

    std::int32_t IsValid = 0;
    std::uint32_t IndirectArgumentsIndex = 0;
};

struct ShaderBounds {
    static constexpr std::size_t Size = 24;

    math::types::Vector3 Center;
    math::types::Vector3 Extents;
};

struct MeshGroupData {
    static constexpr std::size_t Size = 32;

    ShaderBounds Bounds;
    std::uint32_t VerticesStartIndex = 0;
    std::uint32_t ProceduralGroupId = 0;
};

struct VertexData {
    static constexpr std::size_t Size = 24;

    math::types::Vector3 Position;
    math::types::Vector3 Normal;
};

static_assert(sizeof(MeshInstanceData) == MeshInstanceData::Size);
static_assert(sizeof(MeshSlotData) == MeshSlotData::Size);
static_assert(sizeof(GroupUsageData) == GroupUsageData::Size);
static_assert(sizeof(ShaderBounds) == ShaderBounds::Size);
static_assert(sizeof(MeshGroupData) == MeshGroupData::Size);
static_assert(sizeof(VertexData) == VertexData::Size);

// The planes the select kernels cull against: entries 0 to 5 the camera frustum, 6 to 11 the planes used
// for shadow casters. A plane is (normal, distance) with the normal pointing inwards; its sign vector holds
// the signs of the normal's components.
struct FrustumPlaneData {
    std::vector<math::types::Vector4> FrustumPlaneNormalsWithDistance = std::vector<math::types::Vector4>(12);
    std::vector<math::types::Vector4> FrustumPlaneSigns = std::vector<math::types::Vector4>(12);

    // Writes six planes, given as (normal, distance), into entries offset to offset + 5.
    void UpdatePlaneData(const std::array<math::types::Vector4, 6>& planes, std::size_t offset);
};

}  // namespace shapes

// Draws the meshes of procedural parts as GPU instances instead of merging them into large meshes. Each
// occurrence of a mesh is a 76-byte slot; all occurrences of one mesh object share its vertices (a mesh
// group); all mesh groups with the same index count share one vertex buffer and are drawn with two
// indirect instanced draws a frame, opaque and transparent (a procedural group). Every frame compute
// programs cull the slots against the camera frustum, their distance bands and the clipping boxes of
// `GraphicsClipping`, write the draw counts and copy each visible instance's placement and colour in draw
// order, which the draws read once an instance.
//
// Whether the device can do this is tested once, when the component wakes, by running the programs on a
// known set of instances; where it cannot, `IsSupported` stays false and the mesh controller hands every
// part to the mesh combiner. Edits change the CPU tables only; they reach the GPU together at most once a
// second. Main thread only.
class ShapeRenderer : public engine::Component {
public:
    struct FullMeshIdentifier {
        std::int32_t GroupIdentifier = 0;
        std::int32_t MeshIdentifier = 0;
    };

    class MeshGroup {
    public:
        MeshGroup(std::int32_t groupIdentifier, std::shared_ptr<streaming::MeshStorage::Mesh> mesh)
            : GroupIdentifier(groupIdentifier), Mesh(std::move(mesh)) {}
        bool IsEmpty() const { return _activeMeshCount == 0; }

        std::int32_t GroupIdentifier;
        std::shared_ptr<streaming::MeshStorage::Mesh> Mesh;
        std::int32_t _activeMeshCount = 0;
        std::int32_t _indicesCount = 0;
    };

    class ProceduralGroup {
    public:
        ProceduralGroup(std::int32_t identifier, std::int32_t indicesCount);
        ~ProceduralGroup();
        std::size_t MeshGroupCount() const { return _meshGroups.size(); }
        // Lays the vertices of every mesh group out unindexed, one after the other, writes each group's
        // start into its record and uploads the list. The drawing mesh then names, for each index, the
        // first index that stands for the same vertex in every mesh of the group, so that the device
        // shades a vertex the meshes share once an instance instead of once a corner.
        void UpdateBuffer(std::vector<shapes::MeshGroupData>& meshGroupData,
                          const std::vector<std::unique_ptr<MeshGroup>>& groups);
        void Release();
        // The drawing mesh's index list.
        const std::vector<std::int32_t>& DrawingIndices() const { return _drawingIndices; }

        std::int32_t Identifier;
        std::int32_t _indicesCount;
        // Ordered by mesh group identifier, so that the layout does not depend on pointer values.
        std::set<std::int32_t> _meshGroups;
        std::vector<shapes::VertexData> _vertexData;
        std::shared_ptr<engine::StructuredBuffer> _vertexDataBuffer;
        std::shared_ptr<engine::Mesh> _dummyMesh;

    private:
        void MakeDrawingMesh(std::vector<std::int32_t> indices);

        std::vector<std::int32_t> _drawingIndices;
    };

    // Whether the draw counts are read back from the GPU in every frame's compute passes, or only when they
    // are asked for (the draws are issued either way; a record the GPU counted empty draws nothing).
    enum class DrawCountsReadBack { EveryFrame, OnRequest };

    // The culling passes copy each visible instance's placement, mesh group and colour behind the slots
    // in the slot buffer, in the order of the draws, for the draw programs to read once an instance.
    static constexpr std::size_t InstanceCopySize = 64;

    static constexpr double _timeBetweenUpdates = 1.0;
    static constexpr std::int32_t _indirectArgumentElementsCount = 7;
    static constexpr std::int32_t _meshGroupDrawModesCount = 2;

    // `camera`: the 3D view's camera, handed in by the installer (null without one); `clipping`: the
    // clipping boxes of the 3D view, which the selection of shapes to draw leaves out. Both outlive the
    // component.
    ShapeRenderer(IViewCamera* camera, const GraphicsClipping& clipping);
    ~ShapeRenderer() override;

    static std::int32_t CalculateIndirectArgumentIndex(std::int32_t groupIdentifier, bool transparent,
                                                       bool inBytes);

    ShapeRendererIdentifier AddMesh(const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh,
                                    const streaming::MeshTransform& meshTransform,
                                    const math::types::Color32& color, float lodMinDistanceInclusive,
                                    float lodMaxDistanceExclusive);
    void RemoveMesh(ShapeRendererIdentifier identifier);
    void SetColor(ShapeRendererIdentifier identifier, const math::types::Color32& color);
    void SetLod(ShapeRendererIdentifier identifier, float lodMinDistanceInclusive,
                float lodMaxDistanceExclusive);

    bool IsSupported() const { return _isSupported; }
    bool HasPendingChanges() const;
    std::int64_t UniqueTriangles() const { return _uniqueTriangles; }
    std::int64_t TotalTriangles() const { return _totalTriangles; }
    std::int32_t InstancesCount() const;
    std::int32_t MeshGroupsCount() const;
    std::int32_t ProceduralGroupsCount() const;

    // Sends the pending edits to the GPU now (the per-frame update does it at most once a second).
    void UpdateBuffers();
    // The culling passes over the uploaded slots; false when there is nothing to draw.
    bool ExecuteComputeShaders(bool shadowsActive, const math::types::Vector3& cameraPosition);
    // The main camera's frame: cull, then queue two indirect draws per procedural group for this camera.
    void RenderIntoCamera(engine::Camera& camera);

    DrawCountsReadBack drawCountsReadBack() const { return _drawCountsReadBack; }
    void setDrawCountsReadBack(DrawCountsReadBack mode) { _drawCountsReadBack = mode; }
    // Once the counts of the last culling are known (read back), a record of more triangles than this is
    // drawn as several draws of consecutive runs of its instances, of about this many triangles each, so
    // that the device queues no more than a batch of them at a time (see GraphicsDevice::BatchTriangles).
    std::int64_t chunkTriangles() const { return _chunkTriangles; }
    void setChunkTriangles(std::int64_t triangles) { _chunkTriangles = std::max<std::int64_t>(1, triangles); }
    // How many draws of runs the last picture made (none: every record was drawn whole).
    std::size_t lastChunkedDraws() const { return _chunkArguments.size() / 5; }
    // The draw arguments as the last compute passes left them (read from the GPU now unless the passes
    // already read them).
    const std::vector<std::uint32_t>& IndirectArgumentsReadback();
    // The GPU's count of visible instances after the last compute passes.
    std::uint32_t ReadNextMeshIndex();
    // The slots as the GPU holds them (the visible-instance list in their MeshUsage halves).
    std::vector<shapes::MeshSlotData> ReadMeshSlots();

    // The CPU tables, for tests and statistics.
    const std::vector<shapes::MeshSlotData>& MeshSlots() const { return _meshSlots; }
    const std::vector<shapes::MeshGroupData>& MeshGroupDataList() const { return _meshGroupData; }
    const std::vector<std::uint32_t>& IndirectArguments() const { return _indirectArguments; }
    const ProceduralGroup* GetProceduralGroup(std::int32_t identifier) const;
    std::optional<FullMeshIdentifier> Lookup(ShapeRendererIdentifier identifier) const;
    shapes::FrustumPlaneData& FrustumPlanes() { return _frustumPlanes; }

    // Lets the editing operations run on a device that failed the support test, so that the bookkeeping can
    // be checked without a GPU. The support test clears the same switch while it runs.
    void DisableSupportValidation() { _supportValidationEnabled = false; }

    // Runs the support test: the capability checks, then the driver validation. Logs its findings.
    void UpdateSupportState();
    bool ValidateDriver();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    IViewCamera* _camera;
    const GraphicsClipping& _clipping;
    void ValidateIsSupported() const;
    void MarkMeshDefinitionsChanged();
    const FullMeshIdentifier& Resolve(ShapeRendererIdentifier identifier) const;
    ShapeRendererIdentifier CreateIdentifier();
    std::int32_t CreateMeshIdentifier();
    MeshGroup& CreateMeshGroup(const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh,
                               std::int32_t indicesCount);
    ProceduralGroup& CreateProceduralGroup(std::int32_t indicesCount);
    void RemoveMeshGroup(MeshGroup& group);
    void RemoveProceduralGroup(ProceduralGroup& group, std::int32_t indicesCount);
    void UpdateDrawArguments(const ProceduralGroup& group);
    void CleanupDrawArguments(std::int32_t groupIdentifier);
    void UpdateMeshGroupData(const MeshGroup& group, std::int32_t proceduralGroupId);
    void InitializeResources();
    void ReleaseResources();
    bool RunValidation(streaming::MeshStorage& storage);

    std::vector<std::optional<FullMeshIdentifier>> _identifierToGroup;
    std::vector<std::unique_ptr<MeshGroup>> _meshGroups;
    std::vector<shapes::MeshSlotData> _meshSlots;
    std::vector<std::uint32_t> _indirectArguments;
    std::vector<std::uint32_t> _indirectArgumentsReadback;
    std::vector<shapes::MeshGroupData> _meshGroupData;
    std::unordered_map<const streaming::MeshStorage::Mesh*, MeshGroup*> _meshToGroup;
    std::deque<std::int32_t> _unusedMeshIdentifiers;
    std::deque<std::int32_t> _unusedIdentifiers;
    std::deque<std::int32_t> _unusedMeshGroupIdentifiers;
    std::deque<std::int32_t> _unusedProceduralGroupIdentifiers;
    shapes::FrustumPlaneData _frustumPlanes;
    std::vector<std::unique_ptr<ProceduralGroup>> _proceduralGroups;
    std::unordered_map<std::int32_t, ProceduralGroup*> _indexCountToProceduralGroup;
    std::set<std::int32_t> _changedProceduralGroups;
    std::shared_ptr<engine::Material> _opaqueMaterial;
    std::shared_ptr<engine::Material> _transparentMaterial;
    // The height map's values go onto both materials whenever the render mode changes.
    IRenderModeController* _renderModeController = nullptr;
    core::Event<>::Token _renderModeToken = 0;
    void ApplyRenderMode();
    std::shared_ptr<engine::MaterialPropertyBlock> _materialProperties;
    std::shared_ptr<engine::StructuredBuffer> _meshSlotsBuffer;
    std::shared_ptr<engine::StructuredBuffer> _meshGroupsBuffer;
    std::shared_ptr<engine::StructuredBuffer> _groupUsagesBuffer;
    std::shared_ptr<engine::StructuredBuffer> _indirectArgumentsBuffer;
    std::shared_ptr<engine::StructuredBuffer> _nextMeshIndexBuffer;
    // The draw arguments of the runs (five words each) and what was last sent of them.
    std::vector<std::uint32_t> _chunkArguments;
    std::vector<std::uint32_t> _sentChunkArguments;
    std::shared_ptr<engine::StructuredBuffer> _chunkArgumentsBuffer;
    std::int64_t _chunkTriangles = engine::GraphicsDevice::BatchTriangles;
    std::shared_ptr<engine::ComputeProgram> _selectMeshesShader;
    std::shared_ptr<engine::ComputeProgram> _initializeShader;
    std::shared_ptr<engine::ComputeProgram> _updateIndirectArgumentsShader;
    std::int32_t _normalKernelIndex = -1;
    std::int32_t _shadowsKernelIndex = -1;
    std::int32_t _initializeKernelIndex = -1;
    std::int32_t _allocateIndirectArgumentsKernelIndex = -1;
    std::int32_t _updateIndirectArgumentsKernelIndex = -1;
    std::int32_t _nextMeshIdentifier = 0;
    bool _requireMeshDefinitionUpdate = false;
    bool _requireIndirectArgumentsUpdate = false;
    bool _requireMeshGroupDataUpdate = false;
    std::size_t _sentMeshDefinitionsCount = 0;
    std::size_t _sentIndirectArgumentsCount = 0;
    // Where the instance copies begin in the slot buffer, in bytes.
    std::size_t _instanceCopiesStart = 0;
    double _lastUpdateTime = 0.0;
    // Whether the mesh controller was streaming at the last update: the frame its pass ends uploads what
    // the pass added at once, since nothing more comes to gather with it.
    bool _streamingSeen = false;
    std::int32_t _layer = 0;
    bool _supportValidationEnabled = true;
    bool _isSupported = false;
    bool _readbackCurrent = false;
    DrawCountsReadBack _drawCountsReadBack = DrawCountsReadBack::OnRequest;
    // Whether the culling passes leave out what the program's clipping boxes cut away (off while the
    // support test checks its known set).
    bool _cullByClipping = true;
    std::int64_t _uniqueTriangles = 0;
    std::int64_t _totalTriangles = 0;
    // What the last culling passes of a camera's frame culled for: the frustum, the camera position, the
    // shadow planes and the clipping boxes, bit for bit. A camera that renders again with the same (the
    // parts of a picture drawn over several frames) draws from their results without running them again;
    // an upload or a direct run of the passes forgets it.
    std::optional<std::vector<float>> _culledFor;
    core::Event<engine::Camera&>::Token _preCullToken = 0;
    bool _subscribed = false;
};

}  // namespace qzr::model::render
