#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ids/UniqueIdentifier.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/JobScope.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/device/GraphicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/render/TextureConfiguration.h"
#include "model/streaming/MeshWithTransform.h"

namespace qzr::engine {
class Material;
class Mesh;
}  // namespace qzr::engine

namespace qzr::model::render {

class MeshCombiner;
using CombinedMeshIdentifier = core::UniqueIdentifier<MeshCombiner>;

// The vertex of a combined mesh without texture coordinates: 20 bytes.
#pragma pack(push, 1)
struct VertexData {
    math::types::Vector3 Position;
    std::int8_t NormalX = 0;
    std::int8_t NormalY = 0;
    std::int8_t NormalZ = 0;
    std::int8_t Ignored = 0;
    math::types::Color32 Color;
};
// With texture coordinate 0: 28 bytes.
struct VertexUvData {
    math::types::Vector3 Position;
    std::int8_t NormalX = 0;
    std::int8_t NormalY = 0;
    std::int8_t NormalZ = 0;
    std::int8_t Ignored = 0;
    math::types::Color32 Color;
    math::types::Vector2 Uv;
};
#pragma pack(pop)
static_assert(sizeof(VertexData) == 20);
static_assert(sizeof(VertexUvData) == 28);

// What the combiner sets up once and every wrapper reads: the layer, the container object and the six
// materials (opaque and transparent for untextured, cube-projected, sphere-projected and UV-textured
// wrappers).
struct CombinerResources {
    std::int32_t Layer = 0;
    engine::SceneObject* Container = nullptr;
    std::shared_ptr<engine::Material> OpaqueMaterial;
    std::shared_ptr<engine::Material> TransparentMaterial;
    std::shared_ptr<engine::Material> OpaqueSphericalProjectionMaterial;
    std::shared_ptr<engine::Material> TransparentMaterialProjectionMaterial;
    std::shared_ptr<engine::Material> OpaqueSphericalTextureMaterial;
    std::shared_ptr<engine::Material> TransparentSphericalTextureMaterial;
    std::shared_ptr<engine::Material> OpaqueTexturedMaterial;
    std::shared_ptr<engine::Material> TransparentTexturedMaterial;
};

// Where one part's vertices sit in its wrapper's vertex buffer.
struct MeshPartRange {
    CombinedMeshIdentifier MeshIdentifier;
    std::int32_t First = 0;
    std::int32_t Count = 0;
    bool Transparent = false;
};

// The vertices and triangles of one wrapper as a worker builds them; pooled, and sized so that a build
// never grows it.
struct MeshWrapperTemporaryGeometry {
    MeshWrapperTemporaryGeometry();

    std::vector<VertexData> Vertices;
    std::vector<std::uint16_t> OpaqueIndices;
    std::vector<std::uint16_t> TransparentIndices;
    std::vector<VertexUvData> ExtendedVertices;
    math::types::Bounds Bounds;
    // The parts built, in vertex order; for a colour change in place, the recoloured parts whose vertices
    // the lists hold, one after the other.
    std::vector<MeshPartRange> Ranges;
    bool ColoursOnly = false;

    // The upload options of every commit (15): the build checked its indices and computed the bounds.
    static constexpr engine::MeshUpdateFlags MeshUpdateFlags =
        engine::MeshUpdateFlags::DontValidateIndices | engine::MeshUpdateFlags::DontResetBoneBounds |
        engine::MeshUpdateFlags::DontNotifyMeshUsers | engine::MeshUpdateFlags::DontRecalculateBounds;

    std::int32_t SubMeshCount() const {
        return (OpaqueIndices.empty() ? 0 : 1) + (TransparentIndices.empty() ? 0 : 1);
    }
    void Clear();
    // Makes room for a build's vertices, the textured list only when the build writes textured ones.
    void ReserveFor(bool textured);

    static const std::vector<engine::VertexAttributeDescriptor>& VertexLayout();
    static const std::vector<engine::VertexAttributeDescriptor>& VertexUvLayout();
    // Registers the pool (at most 20 kept) once per process.
    static void RegisterPool();
    static std::shared_ptr<MeshWrapperTemporaryGeometry> Take();
    static void Return(std::shared_ptr<MeshWrapperTemporaryGeometry> geometry);
};

// One request of the combiner's queue.
struct ChangeRequest {
    enum class RequestType : std::uint8_t {
        Undefined = 0,
        RemoveMesh = 1,
        SetMeshData = 2,
        SetColor = 3,
        SetTexture = 4
    };

    RequestType Type = RequestType::Undefined;
    streaming::MeshWithTransform MeshData;
    CombinedMeshIdentifier MeshIdentifier;
    math::types::Color32 Color;
    std::optional<render::TextureConfiguration> TextureConfiguration;
};

struct MeshPart {
    CombinedMeshIdentifier MeshIdentifier;
    streaming::MeshWithTransform MeshData;
    math::types::Color32 Color;
};

// One combined render mesh: the triangles of many model parts, at most 65000 vertices, in an opaque and a
// transparent sub-mesh. The parts are kept; every change rebuilds the buffers from them on a worker, and
// the result is uploaded on the main thread. Owned and driven by the mesh combiner.
class MeshWrapper {
public:
    enum class UpdateType : std::uint8_t { Nothing = 0, OnlyColors = 1, All = 2 };

    static constexpr std::int32_t MaxVertices = 65000;

    MeshWrapper(std::shared_ptr<const CombinerResources> resources,
                std::optional<render::TextureConfiguration> textureConfiguration);
    ~MeshWrapper();
    MeshWrapper(const MeshWrapper&) = delete;
    MeshWrapper& operator=(const MeshWrapper&) = delete;

    // An identifier held already fails with base::ArgumentError.
    void AddMesh(const ChangeRequest& request);
    // An identifier not held fails with base::KeyNotFoundError, leaving the wrapper unchanged.
    void RemoveMesh(CombinedMeshIdentifier meshIdentifier);
    // False (and nothing changes) when the part has that colour already.
    bool SetMeshColor(CombinedMeshIdentifier meshIdentifier, const math::types::Color32& color);
    std::vector<CombinedMeshIdentifier> GetMeshes() const;
    void GetMeshData(CombinedMeshIdentifier meshIdentifier, streaming::MeshWithTransform& meshData,
                     math::types::Color32& color) const;

    std::int32_t UsedVertices() const { return _usedVertices; }
    std::int32_t FreeVertices() const { return MaxVertices - _usedVertices; }
    bool IsEmpty() const { return _subMeshes.empty(); }
    UpdateType PendingUpdate() const { return _updateType; }
    bool IsCommitPrepared() const { return _isCommitPrepared; }
    const std::optional<render::TextureConfiguration>& TextureConfiguration() const {
        return _textureConfiguration;
    }

    // Builds the new buffers on a worker; the routine ends when the build is done.
    core::Routine PrepareCommitChanges();
    // Uploads the prepared build (main thread).
    void CommitChanges();
    // Releases the engine objects and the prepared build.
    void Dispose();
    void UpdateRendererTexture();

    // The engine objects, for tests and for the picking code; null before the first commit.
    engine::SceneObject* SceneObject() const { return _sceneObject.Get(); }
    const std::shared_ptr<engine::Mesh>& EngineMesh() const { return _mesh; }
    engine::MeshRenderer* Renderer() const { return _renderer.Get(); }

    // The build itself (worker thread); public so that benchmarks can time it alone.
    void BuildGeometry(MeshWrapperTemporaryGeometry& geometry) const;

private:
    bool CanRecolourInPlace() const;
    void BuildColourChanges(MeshWrapperTemporaryGeometry& geometry) const;
    void AddSubMesh(std::vector<engine::SubMeshDescriptor>& subMeshes, engine::SubMeshDescriptor& descriptor,
                    std::int32_t& start, std::int32_t count, bool transparent);

    std::shared_ptr<const CombinerResources> _resources;
    // The engine objects may go with the scene before the wrapper does.
    engine::Ref<engine::SceneObject> _sceneObject;
    std::shared_ptr<engine::Mesh> _mesh;
    engine::Ref<engine::MeshFilter> _meshFilter;
    engine::Ref<engine::MeshRenderer> _renderer;
    std::vector<std::shared_ptr<engine::Material>> _tempMaterials;
    std::unordered_map<CombinedMeshIdentifier, MeshPart> _subMeshes;
    std::int32_t _usedVertices = 0;
    // From the last full build: where each part's vertices are, and the parts recoloured since.
    std::unordered_map<CombinedMeshIdentifier, MeshPartRange> _partRanges;
    std::unordered_set<CombinedMeshIdentifier> _recoloured;
    bool _isInitalized = false;
    bool _isCommitPrepared = false;
    std::shared_ptr<MeshWrapperTemporaryGeometry> _preparedChanges;
    UpdateType _updateType = UpdateType::Nothing;
    std::optional<render::TextureConfiguration> _textureConfiguration;
    core::Event<>::Token _textureToken = 0;
    // The build on a worker reads the parts; the wrapper waits for it before it goes away.
    std::shared_ptr<core::AsyncJob> _buildJob;
    // The build job reads the wrapper's parts: a wrapper that goes skips a queued build and waits for a
    // running one.
    core::JobScope _jobs;
};

// A wrapper whose commit the combiner prepares, with its running preparation routine.
struct MeshWrapperWithCommitPreparation {
    MeshWrapper* Mesh = nullptr;
    core::Routine CommitPreparation;
    // The preparation took its last step.
    bool Ended = false;
};

// Orders wrappers by used vertices, fewest first.
struct MeshWrapperComparerUsedVertices {
    static const MeshWrapperComparerUsedVertices Instance;
    bool operator()(const MeshWrapper* a, const MeshWrapper* b) const {
        return a->UsedVertices() < b->UsedVertices();
    }
};

}  // namespace qzr::model::render
