/*
 * Keeps a table of shape instances and gets them ready for indirect drawing on the GPU. AddMesh
 * gives an instance a slot, puts it in the group of its mesh, and puts that group with the meshes
 * of the same index count, which share one drawing mesh. Edits change only the lists in memory and
 * raise flags; Update calls UpdateBuffers at intervals to upload what the flags name. Freed
 * indices go into queues and are handed out again, so live entries keep their places in every
 * table. Awake must run first, as it settles whether shapes are supported and hooks into the
 * camera's pre-cull event.
 */
#include "model/render/ShapeRenderer.h"

#include "core/services/InitializationObserver.h"
#include "model/render/IRenderModeController.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/render/ComputeProgram.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/StructuredBuffer.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"

namespace qzr::model::render {

using namespace shapes;  // NOLINT(google-build-using-namespace)

namespace {

using math::types::Color32;
using streaming::MeshStorage;

// Values outside 0 to 1 are clamped before scaling, so the cast cannot overflow a byte. A channel
// of 0.5 gives 127.5, which rounds to the even 128.
std::uint8_t ToByte(float channel) {
    const float scaled = std::clamp(channel, 0.0F, 1.0F) * 255.0F;
    return static_cast<std::uint8_t>(std::nearbyint(scaled));  // the default rounding mode: halves to even
}

// Takes the oldest freed index of a pool, or none.
std::optional<std::int32_t> TakeFreed(std::deque<std::int32_t>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    const std::int32_t index = queue.front();
    queue.pop_front();
    return index;
}

std::int32_t IndexCountOf(const MeshStorage::Mesh& mesh) {
    return mesh.Indices()->Count();
}

// Whether every index of a mesh that `own` describes (see below) may be drawn as the index `shared` names.
bool SharesAsDrawn(const std::vector<std::int32_t>& shared, const std::vector<std::int32_t>& own) {
    // `own` must be at least as long as `shared`; UpdateBuffer compares the sizes before it calls.
    // With `shared` 0 1 2 2 1 5 and `own` 0 1 2 3 1 5 the check fails at the fourth index, because
    // own[2] is 2 and own[3] is 3.
    for (std::size_t i = 0; i < shared.size(); ++i) {
        if (own[static_cast<std::size_t>(shared[i])] != own[i]) {
            return false;
        }
    }
    return true;
}

// `shared` and `own` name, for each index, the first index of the same entry (in the meshes seen so far, in
// one more mesh); afterwards `shared` names the first index that stands for the same entry in both.
void RefineSharedIndices(std::vector<std::int32_t>& shared, const std::vector<std::int32_t>& own) {
    std::unordered_map<std::uint64_t, std::int32_t> first;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        // The pair of first uses is packed into one 64-bit key, so two indices stay shared only if
        // they match in both lists. From `shared` 0 1 2 2 1 5 and `own` 0 1 2 2 4 5, the fifth
        // index gets the key (1, 4), found nowhere earlier, and the result is 0 1 2 2 4 5.
        const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(shared[i])) << 32U) |
                                  static_cast<std::uint32_t>(own[i]);
        // try_emplace leaves an existing entry alone, so the lowest index with the key goes on
        // standing for it.
        shared[i] = first.try_emplace(key, static_cast<std::int32_t>(i)).first->second;
    }
}

// Buffers follow a list's reserved room, so they are made anew only when the list outgrows it.
void AllocateBuffer(std::shared_ptr<engine::StructuredBuffer>& buffer, std::size_t count, std::size_t stride,
                    engine::StructuredBufferType type = engine::StructuredBufferType::Structured) {
    // A list with no reserved room still gets a buffer of one element, so callers have a buffer to
    // fill and bind.
    count = std::max<std::size_t>(count, 1);
    // Only the count is compared, so a given buffer must be asked for with the same stride and
    // type each time.
    if (buffer && buffer->isValid() && buffer->count() == count) {
        return;
    }
    if (buffer) {
        buffer->Release();
    }
    buffer = std::make_shared<engine::StructuredBuffer>(count, stride, type);
}

// Resetting the pointer after Release makes a second call do nothing, which matters because both
// OnDestroy and the destructor come through here.
void CleanupBuffer(std::shared_ptr<engine::StructuredBuffer>& buffer) {
    if (buffer) {
        buffer->Release();
        buffer.reset();
    }
}

}  // namespace

math::types::Color32 MeshInstanceData::CurrentColor() const {
    return {ToByte(Color.r), ToByte(Color.g), ToByte(Color.b), ToByte(Color.a)};
}

// Dividing by 255 is undone exactly by CurrentColor: a byte of 128 is stored as about 0.50196 and
// rounds back to 128. SetColor relies on this round trip to recognise an unchanged colour.
void MeshInstanceData::SetCurrentColor(const math::types::Color32& color) {
    Color = {static_cast<float>(color.r) / 255.0F, static_cast<float>(color.g) / 255.0F,
             static_cast<float>(color.b) / 255.0F, static_cast<float>(color.a) / 255.0F};
}

// Writes six entries from `offset` on, so several frustums can lie one after another, the second
// at offset 6. Both arrays must have room up to offset + 5.
void FrustumPlaneData::UpdatePlaneData(const std::array<math::types::Vector4, 6>& planes,
                                       std::size_t offset) {
    // Zero counts as positive, so a sign is 1 or -1 and does not cancel a product. A normal of (0,
    // -0.6, 0.8) gives (1, -1, 1).
    auto sign = [](float value) { return value >= 0.0F ? 1.0F : -1.0F; };
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const math::types::Vector4& plane = planes[i];
        FrustumPlaneNormalsWithDistance[offset + i] = plane;
        FrustumPlaneSigns[offset + i] = {sign(plane.x), sign(plane.y), sign(plane.z), 0.0F};
    }
}

ShapeRenderer::ProceduralGroup::ProceduralGroup(std::int32_t identifier, std::int32_t indicesCount)
    : Identifier(identifier), _indicesCount(indicesCount) {
    // Until the meshes are known, the drawing mesh supplies the index sequence 0 .. n-1; the vertex program
    // fetches the real vertices from the group's buffer by that index.
    std::vector<std::int32_t> indices(static_cast<std::size_t>(std::max(indicesCount, 0)));
    std::iota(indices.begin(), indices.end(), 0);
    MakeDrawingMesh(std::move(indices));
}

// Builds the mesh that is drawn for every member of the group. It has one vertex per index, all at
// the origin, since only the index numbers matter to the vertex program.
void ShapeRenderer::ProceduralGroup::MakeDrawingMesh(std::vector<std::int32_t> indices) {
    _dummyMesh = std::make_shared<engine::Mesh>();
    _dummyMesh->setName("ShapeRenderer group " + std::to_string(_indicesCount));
    _dummyMesh->SetVertices(std::vector<math::types::Vector3>(static_cast<std::size_t>(_indicesCount)));
    // The format is widened before the triangles are set, because larger indices do not fit in 16
    // bits. A group of 65535 indices ends at index 65534 and keeps the narrow format.
    if (_indicesCount > 65535) {
        _dummyMesh->setIndexFormat(engine::IndexFormat::UInt32);
    }
    _dummyMesh->SetTriangles(indices);
    _dummyMesh->UploadMeshData(true);
    // Kept so that UpdateBuffer can tell whether a new sequence differs from the one already in
    // the mesh. The move comes last because SetTriangles still reads the list.
    _drawingIndices = std::move(indices);
}

ShapeRenderer::ProceduralGroup::~ProceduralGroup() {
    Release();
}

void ShapeRenderer::ProceduralGroup::Release() {
    CleanupBuffer(_vertexDataBuffer);
    _dummyMesh.reset();
}

// Lays the corners of all member meshes one after another, one entry per index, and writes each
// mesh's start into `meshGroupData`. Two meshes of 6 indices start at 0 and 6. On the way it looks
// for an index sequence that lets repeated corners be shared in every member at once, as they all
// use the same drawing mesh.
void ShapeRenderer::ProceduralGroup::UpdateBuffer(std::vector<MeshGroupData>& meshGroupData,
                                                  const std::vector<std::unique_ptr<MeshGroup>>& groups) {
    _vertexData.clear();
    // Per index of the meshes laid out so far: the first index that stands for the same entry in each.
    std::vector<std::int32_t> drawing;
    std::vector<std::int32_t> firstUse;
    std::vector<std::int32_t> own;
    // Once set, no corner is shared and the drawing sequence is 0 .. n-1, which suits any mesh
    // because each index has its own entry.
    bool identity = false;
    constexpr int MaxRefinements = 8;
    int refinements = 0;
    for (const std::int32_t id : _meshGroups) {
        const MeshGroup& group = *groups[static_cast<std::size_t>(id)];
        const auto start = static_cast<std::uint32_t>(_vertexData.size());
        {
            // Vertices before indices: the one order of mesh locks in the program.
            auto vertices = group.Mesh->Vertices()->Synchronized();
            auto indices = group.Mesh->Indices()->Synchronized();
            auto normals = group.Mesh->Normals()->Synchronized();
            // The counts are taken under the locks, so the range checks below hold for the entries
            // being read.
            const std::int32_t vertexCount = vertices.Count();
            // Normals are used only when there is one for each vertex; otherwise the corners get a
            // zero normal.
            const bool hasNormals = normals.Count() == vertexCount;
            // The entries outside the vertices share the last place of the first uses.
            firstUse.assign(static_cast<std::size_t>(vertexCount) + 1, -1);
            own.clear();
            for (const std::int32_t index : indices) {
                // An index outside the vertices (a corrupt mesh) draws a degenerate point at the origin.
                const bool inside = index >= 0 && index < vertexCount;
                std::int32_t& first = firstUse[static_cast<std::size_t>(inside ? index : vertexCount)];
                // A negative value marks a vertex not met yet in this mesh. The indices 0 1 2 2 1
                // 3 give `own` 0 1 2 2 1 5, since vertex 3 is first used by the sixth index.
                if (first < 0) {
                    first = static_cast<std::int32_t>(own.size());
                }
                own.push_back(first);
                // A corner is stored even when it repeats an earlier one. The layout therefore
                // fits whichever drawing sequence is chosen after the loop.
                _vertexData.push_back(
                    VertexData{inside ? vertices[index] : math::types::Vector3{},
                               inside && hasNormals ? normals[index].ToVector() : math::types::Vector3{}});
            }
        }
        meshGroupData[static_cast<std::size_t>(id)].VerticesStartIndex = start;
        // With sharing given up, the remaining meshes still need their corners and start written,
        // but no comparison.
        if (identity) {
            continue;
        }
        // A mesh whose index count no longer equals the group's cannot be compared index by index,
        // so sharing is given up for the whole group.
        if (own.size() != static_cast<std::size_t>(_indicesCount)) {
            identity = true;
        } else if (drawing.empty()) {
            // The first mesh sets the sequence; later ones can only split what it shares.
            drawing = own;
        } else if (!SharesAsDrawn(drawing, own)) {
            // Each refinement costs a pass with a table; a group of many ways to share is drawn
            // corner by corner.
            identity = ++refinements > MaxRefinements;
            if (!identity) {
                RefineSharedIndices(drawing, own);
            }
        }
    }
    // The buffer is sized by the list's capacity, which clear() leaves as it was, so a group that
    // shrinks and grows again can keep its buffer.
    AllocateBuffer(_vertexDataBuffer, _vertexData.capacity(), VertexData::Size);
    _vertexDataBuffer->SetData(_vertexData);
    if (identity || drawing.empty()) {
        drawing.resize(static_cast<std::size_t>(std::max(_indicesCount, 0)));
        std::iota(drawing.begin(), drawing.end(), 0);
    }
    // The mesh is rebuilt only for a different sequence. Either way the sequence has _indicesCount
    // entries, so the index count in the draw arguments stays right.
    if (drawing != _drawingIndices) {
        MakeDrawingMesh(std::move(drawing));
    }
}

ShapeRenderer::ShapeRenderer(IViewCamera* camera, const GraphicsClipping& clipping)
    : _camera(camera), _clipping(clipping) {}

ShapeRenderer::~ShapeRenderer() {
    ReleaseResources();
}

// Each group owns one run of arguments per draw mode, the opaque run first. With 7 elements and 2
// modes, for example, the transparent run of group 2 starts at 2 * 7 * 2 + 7 = 35, or at byte 140.
std::int32_t ShapeRenderer::CalculateIndirectArgumentIndex(std::int32_t groupIdentifier, bool transparent,
                                                           bool inBytes) {
    const std::int32_t element = groupIdentifier * _indirectArgumentElementsCount * _meshGroupDrawModesCount +
                                 (transparent ? _indirectArgumentElementsCount : 0);
    return inBytes ? element * 4 : element;
}

void ShapeRenderer::Awake() {
    UpdateSupportState();
    core::InstanceLocator::RegisterInstance<ShapeRenderer>(this, true);
    // The instance is registered either way, but without support it does not hook into the cameras
    // and so draws nothing through this event.
    if (_isSupported) {
        _preCullToken = RenderController::OnCameraPreCull().Subscribe(
            [this](engine::Camera& camera) { RenderIntoCamera(camera); });
        _subscribed = true;
    }
    core::InitializationObserver::Observe<IRenderModeController>(
        [this](IRenderModeController* controller) {
            _renderModeController = controller;
            _renderModeToken = controller->OnRenderModeUpdated().Subscribe([this] { ApplyRenderMode(); });
            // Applied at once, so the materials need not wait for the next change of mode.
            ApplyRenderMode();
        },
        lifetimeToken());
}

void ShapeRenderer::ApplyRenderMode() {
    if (_renderModeController == nullptr) {
        return;
    }
    for (const auto& material : {_opaqueMaterial, _transparentMaterial}) {
        if (material) {
            _renderModeController->UpdateMaterial(*material);
        }
    }
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

void ShapeRenderer::OnDestroy() {
    // The controller is held by a bare pointer and may be gone by now. It is used only if the
    // locator still names the same one; the comparison itself does not touch the object.
    if (_renderModeController != nullptr &&
        core::InstanceLocator::Resolve<IRenderModeController>() == _renderModeController) {
        _renderModeController->OnRenderModeUpdated().Unsubscribe(_renderModeToken);
    }
    _renderModeController = nullptr;
    if (_subscribed) {
        RenderController::OnCameraPreCull().Unsubscribe(_preCullToken);
        _subscribed = false;
    }
    core::InstanceLocator::UnregisterInstance<ShapeRenderer>(this);
    ReleaseResources();
}

// Can run twice, from OnDestroy and again from the destructor: the buffers are already reset then,
// and clearing the arguments again changes nothing.
void ShapeRenderer::ReleaseResources() {
    _culledFor.reset();
    _sentChunkArguments.clear();
    for (auto* buffer : {&_meshSlotsBuffer, &_indirectArgumentsBuffer, &_groupUsagesBuffer,
                         &_nextMeshIndexBuffer, &_meshGroupsBuffer, &_chunkArgumentsBuffer}) {
        CleanupBuffer(*buffer);
    }
    for (const auto& group : _proceduralGroups) {
        // Freed places in the table hold null until they are used again.
        if (group) {
            CleanupDrawArguments(group->Identifier);
            group->Release();
        }
    }
}

// Uploads pending edits at most once per _timeBetweenUpdates, except that the end of mesh
// streaming lets them through at once. _lastUpdateTime moves only on an upload, so the first edit
// after a quiet spell goes out without a wait.
void ShapeRenderer::Update() {
    streaming::ModelStats::SetShapeRendererWorking(HasPendingChanges());
    const double now = core::Time::RealtimeSinceStartup();
    const bool streaming = streaming::ModelStats::MeshControllerWorking();
    const bool passEnded = _streamingSeen && !streaming;
    // Stored before the early return, so the end of a streaming pass is noticed in one call only.
    _streamingSeen = streaming;
    if ((now - _lastUpdateTime < _timeBetweenUpdates && !passEnded) || !HasPendingChanges()) {
        return;
    }
    UpdateBuffers();
    _lastUpdateTime = now;
    // Reported again because the upload clears the flags; otherwise the work would look unfinished
    // until the next call.
    streaming::ModelStats::SetShapeRendererWorking(HasPendingChanges());
}

void ShapeRenderer::MarkMeshDefinitionsChanged() {
    _requireMeshDefinitionUpdate = true;
    // Announced at once, so that nobody takes the streaming for settled before the edit is uploaded.
    streaming::ModelStats::SetShapeRendererWorking(true);
}

// Each of these four marks is cleared by UpdateBuffers in the step that uploads its data. A new
// kind of change needs its own mark here, or Update will skip it.
bool ShapeRenderer::HasPendingChanges() const {
    return !_changedProceduralGroups.empty() || _requireMeshDefinitionUpdate ||
           _requireIndirectArgumentsUpdate || _requireMeshGroupDataUpdate;
}

// Freed places stay in the table, so they are subtracted: 10 places with 3 freed make 7 instances.
std::int32_t ShapeRenderer::InstancesCount() const {
    return static_cast<std::int32_t>(_identifierToGroup.size() - _unusedIdentifiers.size());
}
std::int32_t ShapeRenderer::MeshGroupsCount() const {
    return static_cast<std::int32_t>(_meshGroups.size() - _unusedMeshGroupIdentifiers.size());
}
std::int32_t ShapeRenderer::ProceduralGroupsCount() const {
    return static_cast<std::int32_t>(_proceduralGroups.size() - _unusedProceduralGroupIdentifiers.size());
}

const ShapeRenderer::ProceduralGroup* ShapeRenderer::GetProceduralGroup(std::int32_t identifier) const {
    if (identifier < 0 || static_cast<std::size_t>(identifier) >= _proceduralGroups.size()) {
        return nullptr;
    }
    return _proceduralGroups[static_cast<std::size_t>(identifier)].get();
}

// The mild counterpart of Resolve: an index out of range and a removed instance both give an empty
// result instead of an error.
std::optional<ShapeRenderer::FullMeshIdentifier> ShapeRenderer::Lookup(
    ShapeRendererIdentifier identifier) const {
    if (identifier.Index() < 0 || static_cast<std::size_t>(identifier.Index()) >= _identifierToGroup.size()) {
        return std::nullopt;
    }
    return _identifierToGroup[static_cast<std::size_t>(identifier.Index())];
}

void ShapeRenderer::ValidateIsSupported() const {
    if (_supportValidationEnabled && !_isSupported) {
        throw base::NotSupportedError("ShapeRender is not supported");
    }
}

// The reference points into _identifierToGroup, which AddMesh may move when it grows, so it must
// not be kept across such a call.
const ShapeRenderer::FullMeshIdentifier& ShapeRenderer::Resolve(ShapeRendererIdentifier identifier) const {
    if (identifier.Index() < 0 || static_cast<std::size_t>(identifier.Index()) >= _identifierToGroup.size()) {
        throw base::ArgumentOutOfRangeError("identifier");
    }
    const auto& entry = _identifierToGroup[static_cast<std::size_t>(identifier.Index())];
    if (!entry) {
        throw base::InvalidOperationError("The shape instance was removed");
    }
    return *entry;
}

// The oldest freed index is used before the table grows. An identifier must therefore not be kept
// after RemoveMesh, because its number may come to name another instance.
ShapeRendererIdentifier ShapeRenderer::CreateIdentifier() {
    if (auto freed = TakeFreed(_unusedIdentifiers)) {
        return ShapeRendererIdentifier(*freed);
    }
    _identifierToGroup.emplace_back();
    return ShapeRendererIdentifier(static_cast<std::int32_t>(_identifierToGroup.size() - 1));
}

std::int32_t ShapeRenderer::CreateMeshIdentifier() {
    if (auto freed = TakeFreed(_unusedMeshIdentifiers)) {
        return *freed;
    }
    return _nextMeshIdentifier++;
}

// Refuses bad input first, then finds or creates the mesh's group and fills a slot. The table
// entry is written last, once both the group and the slot are known.
ShapeRendererIdentifier ShapeRenderer::AddMesh(const std::shared_ptr<MeshStorage::Mesh>& mesh,
                                               const streaming::MeshTransform& meshTransform,
                                               const math::types::Color32& color,
                                               float lodMinDistanceInclusive, float lodMaxDistanceExclusive) {
    ValidateIsSupported();
    if (!mesh) {
        throw base::ArgumentNullError("mesh");
    }
    // Checked before anything changes, so that no half-registered mesh group is left behind.
    const std::int32_t indicesCount = IndexCountOf(*mesh);
    // UpdateMeshGroupData reads the bounds without asking again, so they must be known to exist
    // here.
    if (!mesh->Bounds()) {
        throw base::ArgumentError("The mesh has no bounds");
    }
    if (indicesCount <= 0) {
        throw base::ArgumentError("The mesh has no indices");
    }
    const ShapeRendererIdentifier identifier = CreateIdentifier();
    auto found = _meshToGroup.find(mesh.get());
    MeshGroup& group = found != _meshToGroup.end() ? *found->second : CreateMeshGroup(mesh, indicesCount);
    ++group._activeMeshCount;
    const std::int32_t slot = CreateMeshIdentifier();

    MeshInstanceData instance;
    instance.SetCurrentIsValid(true);
    instance.Transform = meshTransform;
    instance.SetCurrentColor(color);
    instance.GroupId = static_cast<std::uint32_t>(group.GroupIdentifier);
    instance.LodMinDistanceInclusive = lodMinDistanceInclusive;
    instance.LodMaxDistanceExclusive = lodMaxDistanceExclusive;
    // A reused slot gets new instance data and keeps its usage data. A new number must equal the
    // length of the list: with 5 slots it is 5, which is where push_back puts it.
    if (static_cast<std::size_t>(slot) < _meshSlots.size()) {
        _meshSlots[static_cast<std::size_t>(slot)].MeshInstance = instance;
    } else {
        _meshSlots.push_back(MeshSlotData{MeshUsageData{0}, instance});
    }
    // Counted per instance, while _uniqueTriangles counts once per mesh. A mesh of 300 indices
    // added three times gives 300 here and 100 there.
    _totalTriangles += group._indicesCount / 3;
    MarkMeshDefinitionsChanged();
    _identifierToGroup[static_cast<std::size_t>(identifier.Index())] =
        FullMeshIdentifier{group.GroupIdentifier, slot};
    return identifier;
}

ShapeRenderer::MeshGroup& ShapeRenderer::CreateMeshGroup(const std::shared_ptr<MeshStorage::Mesh>& mesh,
                                                         std::int32_t indicesCount) {
    std::int32_t id = 0;
    if (auto freed = TakeFreed(_unusedMeshGroupIdentifiers)) {
        id = *freed;
    } else {
        id = static_cast<std::int32_t>(_meshGroups.size());
        // Both lists grow together, because a group's number is its index in each of them.
        _meshGroups.emplace_back();
        _meshGroupData.emplace_back();
    }
    auto group = std::make_unique<MeshGroup>(id, mesh);
    // The count is stored rather than read from the mesh again, since RemoveMeshGroup uses it to
    // find the same procedural group and to take back the same number of triangles.
    group->_indicesCount = indicesCount;
    // Taken before the move; the group lives on the heap, so the reference stays good when the
    // list grows.
    MeshGroup& result = *group;
    _meshGroups[static_cast<std::size_t>(id)] = std::move(group);
    _meshToGroup[mesh.get()] = &result;
    _uniqueTriangles += indicesCount / 3;
    auto procedural = _indexCountToProceduralGroup.find(indicesCount);
    ProceduralGroup& target = procedural != _indexCountToProceduralGroup.end()
                                  ? *procedural->second
                                  : CreateProceduralGroup(indicesCount);
    target._meshGroups.insert(id);
    _changedProceduralGroups.insert(target.Identifier);
    UpdateMeshGroupData(result, target.Identifier);
    return result;
}

void ShapeRenderer::UpdateMeshGroupData(const MeshGroup& group, std::int32_t proceduralGroupId) {
    const math::types::Bounds& bounds = *group.Mesh->Bounds();
    MeshGroupData& data = _meshGroupData[static_cast<std::size_t>(group.GroupIdentifier)];
    data.Bounds = ShaderBounds{bounds.center, bounds.extents};
    // A placeholder until ProceduralGroup::UpdateBuffer writes the real start. CreateMeshGroup has
    // already marked the procedural group as changed, so that happens before this table is
    // uploaded.
    data.VerticesStartIndex = 0;
    data.ProceduralGroupId = static_cast<std::uint32_t>(proceduralGroupId);
    _requireMeshGroupDataUpdate = true;
}

ShapeRenderer::ProceduralGroup& ShapeRenderer::CreateProceduralGroup(std::int32_t indicesCount) {
    std::int32_t id = 0;
    if (auto freed = TakeFreed(_unusedProceduralGroupIdentifiers)) {
        id = *freed;
    } else {
        id = static_cast<std::int32_t>(_proceduralGroups.size());
        _proceduralGroups.emplace_back();
        const std::size_t values = _indirectArgumentElementsCount * _meshGroupDrawModesCount;
        // Room is added only for a new number; a reused one takes over the run that
        // CleanupDrawArguments set to zero.
        _indirectArguments.resize(_indirectArguments.size() + values, 0);
        _indirectArgumentsReadback.resize(_indirectArgumentsReadback.size() + values, 0);
    }
    auto group = std::make_unique<ProceduralGroup>(id, indicesCount);
    ProceduralGroup& result = *group;
    UpdateDrawArguments(result);
    _proceduralGroups[static_cast<std::size_t>(id)] = std::move(group);
    _indexCountToProceduralGroup[indicesCount] = &result;
    return result;
}

// Fills the opaque and the transparent run with the same values, in the usual order for indexed
// indirect draws: index count, instance count, first index, base vertex, first instance. With an
// instance count of zero, the arguments draw nothing as they stand.
void ShapeRenderer::UpdateDrawArguments(const ProceduralGroup& group) {
    const engine::SubMeshDescriptor& subMesh = group._dummyMesh->GetSubMesh(0);
    for (const bool transparent : {false, true}) {
        const auto at =
            static_cast<std::size_t>(CalculateIndirectArgumentIndex(group.Identifier, transparent, false));
        _indirectArguments[at + 0] = static_cast<std::uint32_t>(group._indicesCount);
        _indirectArguments[at + 1] = 0;
        _indirectArguments[at + 2] = static_cast<std::uint32_t>(subMesh.indexStart);
        _indirectArguments[at + 3] = static_cast<std::uint32_t>(subMesh.baseVertex);
        _indirectArguments[at + 4] = 0;
        _indirectArguments[at + 5] = 0;
        _indirectArguments[at + 6] = 0;
    }
    _requireIndirectArgumentsUpdate = true;
}

// Starting at the opaque run and clearing `values` entries covers both draw modes. Only the lists
// in memory change; a caller that needs the zeros uploaded raises _requireIndirectArgumentsUpdate
// itself, as RemoveProceduralGroup does.
void ShapeRenderer::CleanupDrawArguments(std::int32_t groupIdentifier) {
    const auto at = static_cast<std::size_t>(CalculateIndirectArgumentIndex(groupIdentifier, false, false));
    const std::size_t values = _indirectArgumentElementsCount * _meshGroupDrawModesCount;
    std::fill_n(_indirectArguments.begin() + static_cast<std::ptrdiff_t>(at), values, 0U);
    std::fill_n(_indirectArgumentsReadback.begin() + static_cast<std::ptrdiff_t>(at), values, 0U);
}

// Undoes AddMesh and passes emptied groups on to RemoveMeshGroup. An identifier that is out of
// range or already removed throws in Resolve before anything changes.
void ShapeRenderer::RemoveMesh(ShapeRendererIdentifier identifier) {
    ValidateIsSupported();
    const FullMeshIdentifier full = Resolve(identifier);
    MeshGroup& group = *_meshGroups[static_cast<std::size_t>(full.GroupIdentifier)];
    --group._activeMeshCount;
    // The slot stays in the list, marked invalid, because taking it out would shift the slots of
    // other instances.
    _meshSlots[static_cast<std::size_t>(full.MeshIdentifier)].MeshInstance.SetCurrentIsValid(false);
    _unusedMeshIdentifiers.push_back(full.MeshIdentifier);
    MarkMeshDefinitionsChanged();
    // Has to come before RemoveMeshGroup, which destroys the group this count is read from.
    _totalTriangles -= group._indicesCount / 3;
    if (group.IsEmpty()) {
        RemoveMeshGroup(group);
    }
    _identifierToGroup[static_cast<std::size_t>(identifier.Index())].reset();
    _unusedIdentifiers.push_back(identifier.Index());
}

void ShapeRenderer::RemoveMeshGroup(MeshGroup& group) {
    // Copied because the group is destroyed further down, while its number is still needed for the
    // queue.
    const std::int32_t id = group.GroupIdentifier;
    const std::int32_t indicesCount = group._indicesCount;
    _uniqueTriangles -= indicesCount / 3;
    ProceduralGroup& procedural = *_indexCountToProceduralGroup.at(indicesCount);
    procedural._meshGroups.erase(id);
    if (procedural.MeshGroupCount() > 0) {
        // The corners of the remaining meshes move up to close the gap, so their starts must be
        // worked out again.
        _changedProceduralGroups.insert(procedural.Identifier);
    } else {
        RemoveProceduralGroup(procedural, indicesCount);
    }
    _meshGroupData[static_cast<std::size_t>(id)] = MeshGroupData{};
    _requireMeshGroupDataUpdate = true;
    // The key is read from the group itself, so the entry goes before the group is reset.
    _meshToGroup.erase(group.Mesh.get());
    _meshGroups[static_cast<std::size_t>(id)].reset();
    _unusedMeshGroupIdentifiers.push_back(id);
}

void ShapeRenderer::RemoveProceduralGroup(ProceduralGroup& group, std::int32_t indicesCount) {
    const std::int32_t id = group.Identifier;
    group.Release();
    CleanupDrawArguments(id);
    _requireIndirectArgumentsUpdate = true;
    _indexCountToProceduralGroup.erase(indicesCount);
    // UpdateBuffers follows every number in this set without a null check, so a removed group must
    // not stay in it.
    _changedProceduralGroups.erase(id);
    _proceduralGroups[static_cast<std::size_t>(id)].reset();
    _unusedProceduralGroupIdentifiers.push_back(id);
}

void ShapeRenderer::SetColor(ShapeRendererIdentifier identifier, const math::types::Color32& color) {
    ValidateIsSupported();
    const FullMeshIdentifier& full = Resolve(identifier);
    MeshInstanceData& instance = _meshSlots[static_cast<std::size_t>(full.MeshIdentifier)].MeshInstance;
    // Compared as bytes, so setting the same colour again causes no upload.
    if (instance.CurrentColor() == color) {
        return;
    }
    instance.SetCurrentColor(color);
    MarkMeshDefinitionsChanged();
}

void ShapeRenderer::SetLod(ShapeRendererIdentifier identifier, float lodMinDistanceInclusive,
                           float lodMaxDistanceExclusive) {
    ValidateIsSupported();
    const FullMeshIdentifier& full = Resolve(identifier);
    MeshInstanceData& instance = _meshSlots[static_cast<std::size_t>(full.MeshIdentifier)].MeshInstance;
    // The limits are compared exactly, so repeating the same range marks nothing, while the
    // smallest difference causes an upload.
    if (instance.LodMinDistanceInclusive == lodMinDistanceInclusive &&
        instance.LodMaxDistanceExclusive == lodMaxDistanceExclusive) {
        return;
    }
    instance.LodMinDistanceInclusive = lodMinDistanceInclusive;
    instance.LodMaxDistanceExclusive = lodMaxDistanceExclusive;
    MarkMeshDefinitionsChanged();
}

// Uploads whatever is marked. The order matters: rebuilding the procedural groups writes new
// starts into _meshGroupData, so that table is sent last and carries them in the same call.
void ShapeRenderer::UpdateBuffers() {
    if (HasPendingChanges()) {
        // Whatever _culledFor stands for was worked out from the old contents, so it is dropped
        // before the buffers change.
        _culledFor.reset();
    }
    if (!_changedProceduralGroups.empty()) {
        for (const std::int32_t id : _changedProceduralGroups) {
            _proceduralGroups[static_cast<std::size_t>(id)]->UpdateBuffer(_meshGroupData, _meshGroups);
        }
        _changedProceduralGroups.clear();
        _requireMeshGroupDataUpdate = true;
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
    }
    if (_requireMeshDefinitionUpdate) {
        // Room for a copy of every slot behind the slots (see InstanceCopySize).
        const std::size_t capacity = _meshSlots.capacity();
        // The room for copies is rounded up to whole slots. With a capacity of 10, copies of 48
        // bytes and slots of 64, for example, 480 bytes need 8 more slots, 18 in all.
        AllocateBuffer(_meshSlotsBuffer,
                       capacity + (capacity * InstanceCopySize + MeshSlotData::Size - 1) / MeshSlotData::Size,
                       MeshSlotData::Size);
        // A byte offset behind the reserved slots, not behind the used ones, so it stays put until
        // the list outgrows its room. In the example above it is 640.
        _instanceCopiesStart = capacity * MeshSlotData::Size;
        AllocateBuffer(_groupUsagesBuffer, _meshSlots.capacity(), GroupUsageData::Size);
        _meshSlotsBuffer->SetData(_meshSlots);
        // Remembered apart from the list, which may already have grown by the time the buffer is
        // next used.
        _sentMeshDefinitionsCount = _meshSlots.size();
        _requireMeshDefinitionUpdate = false;
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
    }
    if (_requireIndirectArgumentsUpdate) {
        AllocateBuffer(_indirectArgumentsBuffer, _indirectArguments.capacity(), 4,
                       engine::StructuredBufferType::IndirectArguments);
        _indirectArgumentsBuffer->SetData(_indirectArguments);
        _sentIndirectArgumentsCount = _indirectArguments.size();
        _requireIndirectArgumentsUpdate = false;
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
    }
    // Also reached when only the procedural groups changed, since the first step raises this flag.
    if (_requireMeshGroupDataUpdate) {
        AllocateBuffer(_meshGroupsBuffer, _meshGroupData.capacity(), MeshGroupData::Size);
        _meshGroupsBuffer->SetData(_meshGroupData);
        _requireMeshGroupDataUpdate = false;
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
    }
}

}  // namespace qzr::model::render
