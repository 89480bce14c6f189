/*
 * Merges placed and coloured mesh parts into one vertex and one index buffer, opaque triangles
 * ahead of transparent ones, and shows them through a single scene object. Adding, removing or
 * recolouring a part only updates the part table and marks what is pending. A routine then has a
 * worker fill a pooled geometry, which the commit uploads and hands back to the pool. A
 * recolouring that moves no part between opaque and transparent rewrites just those parts'
 * vertices, at the ranges remembered from the last full upload.
 */
#include "model/render/MeshWrapper.h"

#include <utility>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/GlobalObjectPool.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/RenderController.h"
#include "model/render/TextureState.h"
#include "model/streaming/NumberCompressor.h"

namespace qzr::model::render {

namespace {

using GeometryPointer = std::shared_ptr<MeshWrapperTemporaryGeometry>;

constexpr std::size_t kCapacity = MeshWrapper::MaxVertices;

// Decides which vertex list a build fills: the extended one with texture coordinates, or the plain
// one. A wrapper without a texture configuration takes the plain one.
bool HasUvProjection(const std::optional<TextureConfiguration>& configuration) {
    return configuration && configuration->ProjectionType == TextureProjectionType::Uv;
}

}  // namespace

const MeshWrapperComparerUsedVertices MeshWrapperComparerUsedVertices::Instance{};

MeshWrapperTemporaryGeometry::MeshWrapperTemporaryGeometry() {
    // The textured vertices get their room from the first build that writes them (ReserveFor): most
    // wrappers have none, and a pooled geometry would otherwise hold 1.8 MB that is never used.
    Vertices.reserve(kCapacity);
    OpaqueIndices.reserve(kCapacity);
    TransparentIndices.reserve(kCapacity);
}

// Reserving again on a reused geometry costs nothing, because a cleared vector keeps its capacity.
void MeshWrapperTemporaryGeometry::ReserveFor(bool textured) {
    if (textured) {
        ExtendedVertices.reserve(kCapacity);
    }
}

// Handed to the pool as its reset callback. ColoursOnly has to go back to false here:
// BuildGeometry does not set it, so a stale true would make the commit treat a full build as a
// recolouring in place.
void MeshWrapperTemporaryGeometry::Clear() {
    Ranges.clear();
    ColoursOnly = false;
    Vertices.clear();
    OpaqueIndices.clear();
    TransparentIndices.clear();
    ExtendedVertices.clear();
    Bounds = {};
}

const std::vector<engine::VertexAttributeDescriptor>& MeshWrapperTemporaryGeometry::VertexLayout() {
    using engine::VertexAttribute;
    using engine::VertexAttributeFormat;
    // Describes VertexData byte for byte, in member order: 12 bytes of position, 4 of normal and 4
    // of colour make its 20. The fourth normal component covers the Ignored byte. A change to the
    // struct has to be repeated here.
    static const std::vector<engine::VertexAttributeDescriptor> layout = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        {VertexAttribute::Normal, VertexAttributeFormat::SNorm8, 4, 0},
        {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 0},
    };
    return layout;
}

const std::vector<engine::VertexAttributeDescriptor>& MeshWrapperTemporaryGeometry::VertexUvLayout() {
    using engine::VertexAttribute;
    using engine::VertexAttributeFormat;
    static const std::vector<engine::VertexAttributeDescriptor> layout = [] {
        auto withUv = VertexLayout();
        // Appended last because Uv is the last member of VertexUvData; its two floats bring the 20
        // bytes to 28.
        withUv.push_back({VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0});
        return withUv;
    }();
    return layout;
}

void MeshWrapperTemporaryGeometry::RegisterPool() {
    // The initialiser of a local static runs once, even with several threads calling. Later calls
    // therefore do nothing, even if the pool has gone in the meantime, which is why Take checks
    // again.
    static const bool registered = [] {
        if (!core::GlobalObjectPool::HasRegisteredPool<GeometryPointer>()) {
            core::GlobalObjectPool::RegisterObjectPool<GeometryPointer>(
                20, [](GeometryPointer& geometry) { geometry->Clear(); },
                [] { return std::make_shared<MeshWrapperTemporaryGeometry>(); });
        }
        return true;
    }();
    (void)registered;
}

GeometryPointer MeshWrapperTemporaryGeometry::Take() {
    if (!core::GlobalObjectPool::HasRegisteredPool<GeometryPointer>()) {
        RegisterPool();
        if (!core::GlobalObjectPool::HasRegisteredPool<GeometryPointer>()) {
            // The pools were cleared after the first registration (tests do): register again.
            core::GlobalObjectPool::RegisterObjectPool<GeometryPointer>(
                20, [](GeometryPointer& geometry) { geometry->Clear(); },
                [] { return std::make_shared<MeshWrapperTemporaryGeometry>(); });
        }
    }
    return core::GlobalObjectPool::New<GeometryPointer>();
}

void MeshWrapperTemporaryGeometry::Return(GeometryPointer geometry) {
    if (geometry) {
        core::GlobalObjectPool::Store<GeometryPointer>(std::move(geometry));
    }
}

MeshWrapper::MeshWrapper(std::shared_ptr<const CombinerResources> resources,
                         std::optional<render::TextureConfiguration> textureConfiguration)
    : _resources(std::move(resources)), _textureConfiguration(std::move(textureConfiguration)) {
    // One material for each possible sub-mesh, opaque and transparent. The scene object itself is
    // not made here but in the first commit.
    _tempMaterials.reserve(2);
    _subMeshes.reserve(64);
}

MeshWrapper::~MeshWrapper() {
    // A build still running reads _subMeshes, so it has to end before any member goes away.
    _jobs.StopAndWait();
    Dispose();
}

void MeshWrapper::AddMesh(const ChangeRequest& request) {
    if (_subMeshes.contains(request.MeshIdentifier)) {
        throw base::ArgumentError("An item with the same key has already been added.");
    }
    _subMeshes.emplace(request.MeshIdentifier,
                       MeshPart{request.MeshIdentifier, request.MeshData, request.Color});
    // Overrides a pending OnlyColors: a new part shifts the vertex layout, so rewriting colours in
    // place is no longer enough.
    _updateType = UpdateType::All;
    // A part without a mesh is kept in the table but takes no vertices, and the build passes over
    // it.
    if (request.MeshData.Mesh) {
        _usedVertices += request.MeshData.Mesh->Vertices()->Count();
    }
}

void MeshWrapper::RemoveMesh(CombinedMeshIdentifier meshIdentifier) {
    auto found = _subMeshes.find(meshIdentifier);
    if (found == _subMeshes.end()) {
        throw base::KeyNotFoundError("The given key was not present in the dictionary.");
    }
    if (found->second.MeshData.Mesh) {
        // Subtracts the count the mesh has now, so the total stays right only while a mesh keeps
        // its vertex count between AddMesh and RemoveMesh.
        _usedVertices -= found->second.MeshData.Mesh->Vertices()->Count();
    }
    _subMeshes.erase(found);
    _updateType = UpdateType::All;
}

bool MeshWrapper::SetMeshColor(CombinedMeshIdentifier meshIdentifier, const math::types::Color32& color) {
    auto found = _subMeshes.find(meshIdentifier);
    if (found == _subMeshes.end()) {
        throw base::KeyNotFoundError("The given key was not present in the dictionary.");
    }
    if (found->second.Color == color) {
        return false;
    }
    found->second.Color = color;
    // Remembered even when a full rebuild is already pending; the commit empties the set in either
    // case.
    _recoloured.insert(meshIdentifier);
    // Raises the pending state only from Nothing. A pending All must stay, or the added and
    // removed parts would miss their rebuild.
    if (_updateType == UpdateType::Nothing) {
        _updateType = UpdateType::OnlyColors;
    }
    return true;
}

std::vector<CombinedMeshIdentifier> MeshWrapper::GetMeshes() const {
    std::vector<CombinedMeshIdentifier> ids;
    ids.reserve(_subMeshes.size());
    for (const auto& [id, part] : _subMeshes) {
        ids.push_back(id);
    }
    return ids;
}

void MeshWrapper::GetMeshData(CombinedMeshIdentifier meshIdentifier, streaming::MeshWithTransform& meshData,
                              math::types::Color32& color) const {
    auto found = _subMeshes.find(meshIdentifier);
    if (found == _subMeshes.end()) {
        throw base::KeyNotFoundError("The given key was not present in the dictionary.");
    }
    meshData = found->second.MeshData;
    color = found->second.Color;
}

namespace {

// Appends the part's vertices, placed and coloured, and grows `bounds` (when given) to enclose them.
void AppendVertices(const MeshPart& part, bool uvMode, MeshWrapperTemporaryGeometry& geometry,
                    const shared::SynchronizedList<math::types::Vector3>& vertices,
                    const shared::SynchronizedList<streaming::NumberCompressor::CompressedNormal>& normals,
                    const shared::SynchronizedList<math::types::Vector2>& uvs, math::types::Bounds* bounds) {
    const streaming::MeshTransform& transform = part.MeshData.Transform;
    const math::types::Matrix4x4 matrix = transform.CreateMatrix();
    const math::types::Quaternion rotation = transform.Rotation;
    const bool identity = transform.IsIdentity();
    const std::int32_t n = vertices.Count();
    // Normals are used only when there is one per vertex; otherwise each vertex gets a zero normal
    // instead of a read past the list.
    const bool hasNormals = normals.Count() == n;
    for (std::int32_t i = 0; i < n; ++i) {
        math::types::Vector3 position = vertices[i];
        math::types::Vector3 normal = hasNormals ? normals[i].ToVector() : math::types::Vector3{};
        if (!identity) {
            position = matrix.MultiplyPoint3x4(position);
            // The normal gets the rotation alone, since a direction must not be moved by the
            // translation in the matrix.
            normal = rotation * normal;
        }
        if (bounds != nullptr) {
            // The first vertex starts the box. Growing a default box instead would pull the origin
            // into the bounds of a part that lies far from it.
            if (i == 0) {
                *bounds = math::types::Bounds(position, {});
            } else {
                bounds->Encapsulate(position);
            }
        }
        const auto nx = streaming::NumberCompressor::UnitFloatToSByte(normal.x);
        const auto ny = streaming::NumberCompressor::UnitFloatToSByte(normal.y);
        const auto nz = streaming::NumberCompressor::UnitFloatToSByte(normal.z);
        if (uvMode) {
            geometry.ExtendedVertices.push_back(VertexUvData{position, nx, ny, nz, 0, part.Color, uvs[i]});
        } else {
            geometry.Vertices.push_back(VertexData{position, nx, ny, nz, 0, part.Color});
        }
    }
}

}  // namespace

// Lays the parts out one after the other in the map's iteration order, which is unspecified, so
// Ranges records where each one landed. A part with bad data is left out with a warning and the
// others are still built.
void MeshWrapper::BuildGeometry(MeshWrapperTemporaryGeometry& geometry) const {
    const bool uvMode = HasUvProjection(_textureConfiguration);
    geometry.ReserveFor(uvMode);
    bool hasBounds = false;
    for (const auto& [id, part] : _subMeshes) {
        const auto& mesh = part.MeshData.Mesh;
        if (!mesh) {
            continue;
        }
        // Only full alpha counts as opaque; a part with alpha 254 already goes to the transparent
        // sub-mesh.
        std::vector<std::uint16_t>& target =
            part.Color.a == 255 ? geometry.OpaqueIndices : geometry.TransparentIndices;

        // The normals' list first: a decoded mesh derives them on first read, from its vertices and indices.
        const auto normalList = mesh->Normals();
        // The views hold the storage's read locks until the part is done, also when it fails.
        auto vertices = mesh->Vertices()->Synchronized();
        auto indices = mesh->Indices()->Synchronized();
        auto uvs = mesh->Uvs()->Synchronized();
        auto normals = normalList->Synchronized();
        const std::int32_t n = vertices.Count();
        // The index of this part's first vertex in the combined list. It is 64 bits wide so that
        // adding a large index below cannot overflow before the limit check.
        const std::int64_t b =
            static_cast<std::int64_t>(uvMode ? geometry.ExtendedVertices.size() : geometry.Vertices.size());
        const std::size_t s = target.size();
        // AppendVertices reads one texture coordinate per vertex in this mode, so a shorter list
        // would be read past its end.
        if (uvMode && uvs.Count() != n) {
            core::Logger().LogWarning("Ignoring mesh with invalid UV data");
            continue;
        }
        bool valid = true;
        for (const std::int32_t v : indices) {
            // After a part of 4 vertices, index 2 of the next part becomes 6. Keeping the sum
            // below 65000 also makes it fit the 16-bit index type.
            if (v < 0 || v >= n || b + v >= MaxVertices) {
                valid = false;
                break;
            }
            target.push_back(static_cast<std::uint16_t>(b + v));
        }
        if (!valid) {
            // Drops the indices this part had already added. Its vertices are appended only after
            // the check, so nothing else has to be undone and the next part starts at the same
            // base.
            target.resize(s);
            core::Logger().LogWarning("Ignoring mesh with invalid index data");
            continue;
        }
        math::types::Bounds partBounds;
        AppendVertices(part, uvMode, geometry, vertices, normals, uvs, &partBounds);
        geometry.Ranges.push_back({id, static_cast<std::int32_t>(b), n, part.Color.a != 255});
        // An empty part keeps its range of zero vertices but must not touch the bounds, as its box
        // was never set from a vertex.
        if (n == 0) {
            continue;
        }
        if (!hasBounds) {
            geometry.Bounds = partBounds;
            hasBounds = true;
        } else {
            geometry.Bounds.Encapsulate(partBounds);
        }
    }
    if (!hasBounds) {
        geometry.Bounds = {};
    }
}

// True when the uploaded buffers still fit the parts apart from colours. That takes an existing
// engine mesh, no added or removed part, and no recoloured part crossing the line between opaque
// and transparent: going from alpha 255 to 128 would need its indices in the other run.
bool MeshWrapper::CanRecolourInPlace() const {
    if (_updateType != UpdateType::OnlyColors || !_isInitalized || !_mesh) {
        return false;
    }
    for (const CombinedMeshIdentifier id : _recoloured) {
        auto range = _partRanges.find(id);
        auto part = _subMeshes.find(id);
        if (range == _partRanges.end() || part == _subMeshes.end()) {
            continue;  // a part left out of the build has no vertices to recolour
        }
        if ((part->second.Color.a != 255) != range->second.Transparent) {
            return false;  // its triangles change sub-mesh: a full rebuild
        }
    }
    return true;
}

// Writes the recoloured parts' vertices back to back and copies their ranges in the same order;
// the commit relies on that order to find each part's bytes. Positions and normals are written
// again too, because colour is interleaved with them in the vertex.
void MeshWrapper::BuildColourChanges(MeshWrapperTemporaryGeometry& geometry) const {
    const bool uvMode = HasUvProjection(_textureConfiguration);
    geometry.ReserveFor(uvMode);
    for (const CombinedMeshIdentifier id : _recoloured) {
        auto range = _partRanges.find(id);
        auto part = _subMeshes.find(id);
        if (range == _partRanges.end() || part == _subMeshes.end() || !part->second.MeshData.Mesh) {
            continue;
        }
        const auto& mesh = part->second.MeshData.Mesh;
        const auto normalList = mesh->Normals();  // derived first, as in BuildGeometry
        auto vertices = mesh->Vertices()->Synchronized();
        auto uvs = mesh->Uvs()->Synchronized();
        auto normals = normalList->Synchronized();
        // The range in the uploaded buffer has a fixed size, so a mesh whose vertex count now
        // differs cannot be written into it.
        if (vertices.Count() != range->second.Count) {
            continue;
        }
        AppendVertices(part->second, uvMode, geometry, vertices, normals, uvs, nullptr);
        geometry.Ranges.push_back(range->second);
    }
    // Tells CommitChanges to patch the existing mesh instead of making a new one.
    geometry.ColoursOnly = true;
}

core::Routine MeshWrapper::PrepareCommitChanges() {
    if (_updateType == UpdateType::Nothing) {
        co_return;
    }
    // A second build would replace a prepared one that was never uploaded and returned to the
    // pool.
    if (_isCommitPrepared) {
        throw base::InvalidOperationError(
            "Meshwrapper needs to commit pending changes before preparing the next");
    }
    GeometryPointer geometry = MeshWrapperTemporaryGeometry::Take();
    // A colour change that keeps every part on its side of the opaque and transparent split rewrites only
    // the recoloured parts' vertices in place; anything else rebuilds the wrapper.
    const bool inPlace = CanRecolourInPlace();
    // The job captures the geometry by shared pointer, so the buffers live as long as the job
    // does, even if the routine is dropped before it finishes.
    _buildJob = _jobs.Start([this, geometry, inPlace] {
        if (inPlace) {
            BuildColourChanges(*geometry);
        } else {
            BuildGeometry(*geometry);
        }
    });
    // Gives control back to whoever drives the routine between checks, so the calling thread is
    // not blocked by the build.
    while (!_buildJob->IsDone()) {
        co_yield nullptr;
    }
    _buildJob.reset();
    // Published only after the worker is done, so CommitChanges cannot see a half-filled geometry.
    _preparedChanges = geometry;
    _isCommitPrepared = true;
}

// Adds one sub-mesh and its material together, so both lists keep the same order and the renderer
// can pair them by position. An empty run adds neither, and start moves on only past runs that
// were added.
void MeshWrapper::AddSubMesh(std::vector<engine::SubMeshDescriptor>& subMeshes,
                             engine::SubMeshDescriptor& descriptor, std::int32_t& start, std::int32_t count,
                             bool transparent) {
    if (count < 1) {
        return;
    }
    const CombinerResources& r = *_resources;
    std::shared_ptr<engine::Material> material;
    if (!_textureConfiguration) {
        material = transparent ? r.TransparentMaterial : r.OpaqueMaterial;
    } else if (_textureConfiguration->ProjectionType == TextureProjectionType::Cube) {
        material =
            transparent ? r.TransparentMaterialProjectionMaterial : r.OpaqueSphericalProjectionMaterial;
    } else if (_textureConfiguration->ProjectionType == TextureProjectionType::Spherical) {
        material = transparent ? r.TransparentSphericalTextureMaterial : r.OpaqueSphericalTextureMaterial;
    } else if (_textureConfiguration->ProjectionType == TextureProjectionType::Uv) {
        material = transparent ? r.TransparentTexturedMaterial : r.OpaqueTexturedMaterial;
    } else {
        // Other projections have no material of their own; they are drawn like untextured parts.
        material = transparent ? r.TransparentMaterial : r.OpaqueMaterial;
    }
    _tempMaterials.push_back(std::move(material));
    descriptor.indexStart = start;
    descriptor.indexCount = count;
    subMeshes.push_back(descriptor);
    start += count;
}

// Does nothing without a pending change, and throws when the change has not been prepared. The
// pending state is cleared only at the end of each path, so a commit that throws can be prepared
// and tried again.
void MeshWrapper::CommitChanges() {
    if (_updateType == UpdateType::Nothing) {
        return;
    }
    if (!_isCommitPrepared) {
        throw base::InvalidOperationError("MeshWrapper needs to prepare changes before committing");
    }
    // Returns the geometry to the pool and drops the prepared flag on each way out, including an
    // exception from an engine call.
    struct Finally {
        MeshWrapper* self;
        ~Finally() {
            MeshWrapperTemporaryGeometry::Return(std::move(self->_preparedChanges));
            self->_preparedChanges.reset();
            self->_isCommitPrepared = false;
        }
    } finally{this};

    MeshWrapperTemporaryGeometry& prepared = *_preparedChanges;
    if (prepared.ColoursOnly && _mesh) {
        const bool uvMode = !prepared.ExtendedVertices.empty();
        const std::size_t stride = uvMode ? sizeof(VertexUvData) : sizeof(VertexData);
        const auto* bytes = uvMode ? reinterpret_cast<const std::uint8_t*>(prepared.ExtendedVertices.data())
                                   : reinterpret_cast<const std::uint8_t*>(prepared.Vertices.data());
        // The source bytes lie back to back while the targets are scattered. With 20-byte
        // vertices, ranges of 4 at vertex 100 and 10 at vertex 0 copy bytes 0 to 79 to offset
        // 2000, then bytes 80 to 279 to offset 0.
        std::size_t cursor = 0;
        for (const MeshPartRange& range : prepared.Ranges) {
            const std::size_t length = static_cast<std::size_t>(range.Count) * stride;
            _mesh->UpdateVertexBytes(std::span<const std::uint8_t>(bytes + cursor, length),
                                     static_cast<std::size_t>(range.First) * stride);
            cursor += length;
        }
        _recoloured.clear();
        _updateType = UpdateType::Nothing;
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
        return;
    }
    // The scene object, filter and renderer are made once and kept over later commits; only the
    // mesh is replaced. After Dispose, the next commit makes them anew.
    if (_isInitalized) {
        _mesh.reset();
    } else {
        _sceneObject = engine::SceneObject::Create("MeshWrapper", _resources->Container);
        _sceneObject->setLayer(_resources->Layer);
        _meshFilter = _sceneObject->AddComponent<engine::MeshFilter>();
        _renderer = _sceneObject->AddComponent<engine::MeshRenderer>();
        if (_textureConfiguration && _textureConfiguration->State) {
            _textureToken =
                _textureConfiguration->State->OnTextureUpdated.Subscribe([this] { UpdateRendererTexture(); });
            // The subscription reports later changes only, so the current texture is applied by
            // hand once.
            UpdateRendererTexture();
        }
        _isInitalized = true;
    }

    MeshWrapperTemporaryGeometry& geometry = *_preparedChanges;
    auto mesh = std::make_shared<engine::Mesh>("MeshWrapper");
    const auto o = static_cast<std::int32_t>(geometry.OpaqueIndices.size());
    const auto t = static_cast<std::int32_t>(geometry.TransparentIndices.size());
    // Read from the filled list, not from the configuration, so a build without vertices is
    // uploaded with the plain layout.
    const bool uvMode = !geometry.ExtendedVertices.empty();
    const std::int32_t vertexCount =
        static_cast<std::int32_t>(uvMode ? geometry.ExtendedVertices.size() : geometry.Vertices.size());
    const std::span<const std::byte> vertexBytes =
        uvMode ? std::as_bytes(std::span<const VertexUvData>(geometry.ExtendedVertices))
               : std::as_bytes(std::span<const VertexData>(geometry.Vertices));
    _tempMaterials.clear();

    engine::SubMeshDescriptor descriptor;
    descriptor.bounds = geometry.Bounds;
    descriptor.topology = engine::MeshTopology::Triangles;
    descriptor.baseVertex = 0;
    descriptor.firstVertex = 0;
    descriptor.vertexCount = vertexCount;
    std::vector<engine::SubMeshDescriptor> subMeshes;
    // AddSubMesh advances this. With 300 opaque and 60 transparent indices the runs are 0 to 299
    // and 300 to 359; without opaque ones, the transparent run starts at 0. The opaque call comes
    // first to match the order of indexRuns below.
    std::int32_t start = 0;
    AddSubMesh(subMeshes, descriptor, start, o, false);
    AddSubMesh(subMeshes, descriptor, start, t, true);

    // The worker's lists go to the device as they are: one copy, made by the device.
    const std::span<const std::uint16_t> indexRuns[] = {geometry.OpaqueIndices, geometry.TransparentIndices};
    mesh->SetBuffersAndUpload(
        vertexCount,
        uvMode ? MeshWrapperTemporaryGeometry::VertexUvLayout()
               : MeshWrapperTemporaryGeometry::VertexLayout(),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(vertexBytes.data()),
                                      vertexBytes.size()),
        indexRuns, std::move(subMeshes), geometry.Bounds, MeshWrapperTemporaryGeometry::MeshUpdateFlags);
    _renderer->setSharedMaterials(_tempMaterials);
    _mesh = std::move(mesh);
    _meshFilter->setSharedMesh(_mesh);

    // Replaced as a whole, since a full build may have moved any part. The next recolouring in
    // place writes to these offsets, so they must describe the mesh just uploaded.
    _partRanges.clear();
    for (const MeshPartRange& range : geometry.Ranges) {
        _partRanges[range.MeshIdentifier] = range;
    }
    _recoloured.clear();
    _updateType = UpdateType::Nothing;
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
}

// Can be called again without effect: the engine objects are released under _isInitalized and the
// geometry only when one is held. The parts stay in the table.
void MeshWrapper::Dispose() {
    if (_isInitalized) {
        if (_textureConfiguration && _textureConfiguration->State) {
            // The subscribed callback captures this, so it has to be gone before the wrapper is.
            _textureConfiguration->State->OnTextureUpdated.Unsubscribe(_textureToken);
        }
        if (engine::SceneObject* object = _sceneObject.Get()) {
            engine::Destroy(object);
        }
        _sceneObject.Reset();
        _renderer.Reset();
        _meshFilter.Reset();
        _mesh.reset();
        _isInitalized = false;
    }
    if (_preparedChanges) {
        MeshWrapperTemporaryGeometry::Return(std::move(_preparedChanges));
        _preparedChanges.reset();
        _isCommitPrepared = false;
    }
}

// Runs on the first commit and on each texture update. The texture goes into the renderer's
// property block and not into the material, because the materials are shared by the wrappers.
void MeshWrapper::UpdateRendererTexture() {
    if (!_renderer || !_textureConfiguration || !_textureConfiguration->State) {
        return;
    }
    engine::MaterialPropertyBlock overrides;
    // Starts from the block already set, so that overrides other than the ones written below are
    // kept.
    _renderer->GetPropertyBlock(overrides);
    const auto& state = *_textureConfiguration->State;
    if (_textureConfiguration->ProjectionType == TextureProjectionType::Cube) {
        overrides.SetTexture("_CubeProjectionTexture", state.ActiveTexture());
        overrides.SetMatrix("_ProjectionMatrix", _textureConfiguration->ProjectionMatrix);
    } else if (_textureConfiguration->ProjectionType == TextureProjectionType::Spherical) {
        overrides.SetTexture("_SphericalProjectionTexture", state.ActiveTexture());
        overrides.SetMatrix("_ProjectionMatrix", _textureConfiguration->ProjectionMatrix);
    } else if (_textureConfiguration->ProjectionType == TextureProjectionType::Uv) {
        overrides.SetTexture("_UvTexture", state.ActiveTexture());
    } else {
        return;
    }
    _renderer->SetPropertyBlock(overrides);
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
}

}  // namespace qzr::model::render
