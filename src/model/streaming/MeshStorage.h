#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/ids/CacheEntry.h"
#include "core/messages/ConcurrentEvent.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/streaming/NumberCompressor.h"
#include "shared/collections/GroupedList.h"
#include "shared/collections/ISynchronizeableList.h"

namespace qzr::model::streaming {

// The vertex data of every mesh kept outside the engine, in five shared grouped lists (one per
// attribute) so that many small meshes live in a few large blocks. A mesh can be found by its cache
// identifier while something holds it; when the last holder lets go, the storage forgets it and
// announces the identifier, so that caches keyed by it drop their entries.
//
// The storage must be owned by a std::shared_ptr: every mesh keeps its storage alive.
class MeshStorage : public std::enable_shared_from_this<MeshStorage> {
public:
    template <typename T>
    using List = std::shared_ptr<const shared::ISynchronizeableList<T>>;

    class Mesh {
    public:
        // Registers the new mesh in `storage` under a fresh identifier.
        static std::shared_ptr<Mesh> Create(MeshStorage& storage);
        ~Mesh();
        Mesh(const Mesh&) = delete;
        Mesh& operator=(const Mesh&) = delete;

        core::CacheEntry Id() const { return _id; }
        const std::shared_ptr<MeshStorage>& Storage() const { return _storage; }

        // None when the mesh has no vertex.
        const std::optional<math::types::Bounds>& Bounds() const { return _bounds; }
        void SetBounds(const std::optional<math::types::Bounds>& bounds) { _bounds = bounds; }

        // An attribute that was never set reads as the shared empty list.
        List<math::types::Vector3> Vertices() const;
        List<std::int32_t> Indices() const;
        List<NumberCompressor::CompressedNormal> Normals() const;
        List<math::types::Color32> Colors() const;
        List<math::types::Vector2> Uvs() const;

        // Each makes a new group of exactly `count` items (a mismatch is an ArgumentError and keeps the
        // previous group); SetVertices then recomputes the bounds.
        void SetVertices(std::span<const math::types::Vector3> items, std::size_t count);
        void SetIndices(std::span<const std::int32_t> items, std::size_t count);
        void SetNormals(std::span<const NumberCompressor::CompressedNormal> items, std::size_t count);
        void SetColors(std::span<const math::types::Color32> items, std::size_t count);
        void SetUvs(std::span<const math::types::Vector2> items, std::size_t count);
        void SetVertices(std::span<const math::types::Vector3> items) { SetVertices(items, items.size()); }
        void SetIndices(std::span<const std::int32_t> items) { SetIndices(items, items.size()); }
        void SetNormals(std::span<const NumberCompressor::CompressedNormal> items) {
            SetNormals(items, items.size());
        }
        void SetColors(std::span<const math::types::Color32> items) { SetColors(items, items.size()); }
        void SetUvs(std::span<const math::types::Vector2> items) { SetUvs(items, items.size()); }
        // A new group of `count` normals that `write` computes straight into their place. It runs while
        // the storage's normals are locked for writing: it must be short and must not touch this storage.
        void WriteNormals(std::size_t count,
                          const std::function<void(std::span<NumberCompressor::CompressedNormal>)>& write);
        // As WriteNormals, for vertices: `write` also returns their bounds, the ones SetVertices would find
        // (none for no vertex).
        void WriteVertices(
            std::size_t count,
            const std::function<std::optional<math::types::Bounds>(std::span<math::types::Vector3>)>& write);
        // As WriteNormals, for indices.
        void WriteIndices(std::size_t count, const std::function<void(std::span<std::int32_t>)>& write);

        // Computes one normal a vertex from the vertices and the triangle list (whose indices lie inside
        // the vertices) into `result`; `scratch` is working memory the caller keeps between calls.
        using NormalsFunction = void (*)(std::span<const math::types::Vector3> vertices,
                                         std::span<const std::int32_t> indices, std::vector<float>& scratch,
                                         std::span<NumberCompressor::CompressedNormal> result);
        // Gives the mesh one normal a vertex that `derive` computes from its vertices and indices when the
        // normals are first read, on the thread that reads them first, straight into their place in the
        // storage; readers meanwhile wait for them. So decoding a mesh does not pay for normals that are
        // made only once something draws, combines or exports it. The vertices and indices must be set, and
        // the indices checked, before; they cannot be set again afterwards.
        void DeriveNormalsWhenRead(NormalsFunction derive);

        bool HasVertexColors() const { return Colors()->Count() > 0; }

    private:
        explicit Mesh(std::shared_ptr<MeshStorage> storage);
        void RecalculateBounds(std::span<const math::types::Vector3> vertices);
        void DeriveNormalsOnce() const;
        void DeriveNormals() const;
        void CheckNormalsNotDerived() const;

        core::CacheEntry _id;
        std::shared_ptr<MeshStorage> _storage;
        std::optional<math::types::Bounds> _bounds;
        std::shared_ptr<shared::ISynchronizeableList<math::types::Vector3>> _vertices;
        std::shared_ptr<shared::ISynchronizeableList<std::int32_t>> _indices;
        std::shared_ptr<shared::ISynchronizeableList<NumberCompressor::CompressedNormal>> _normals;
        std::shared_ptr<shared::ISynchronizeableList<math::types::Color32>> _colors;
        std::shared_ptr<shared::ISynchronizeableList<math::types::Vector2>> _uvs;
        // Set (before the mesh is shared) when the normals are derived on first read; they are derived once.
        NormalsFunction _deriveNormals = nullptr;
        // Whether they have been: not yet, being derived (and whether a reader waits for them), or done.
        enum NormalsState : std::uint32_t {
            NormalsToDerive,
            NormalsDeriving,
            NormalsAwaited,
            NormalsDerived
        };
        mutable std::atomic<std::uint32_t> _normalsState{NormalsToDerive};
    };

    MeshStorage() = default;
    MeshStorage(const MeshStorage&) = delete;
    MeshStorage& operator=(const MeshStorage&) = delete;

    // Raised after a reclaimed mesh has been forgotten, on the thread that let go of it last.
    core::ConcurrentEvent<core::CacheEntry> OnMeshRemoved;

    // The live mesh registered under `id`, or null.
    std::shared_ptr<Mesh> GetMeshById(core::CacheEntry id) const;
    // Forgets `id` (an unknown one too) and then raises OnMeshRemoved outside the lock, so a listener
    // may call back into the storage.
    void RemoveMesh(core::CacheEntry id);

private:
    void Register(const std::shared_ptr<Mesh>& mesh);

    shared::GroupedList<std::int32_t> _indices;
    shared::GroupedList<math::types::Vector3> _vertices;
    shared::GroupedList<NumberCompressor::CompressedNormal> _normals;
    shared::GroupedList<math::types::Color32> _colors;
    shared::GroupedList<math::types::Vector2> _uvs;
    std::unordered_map<core::CacheEntry, std::weak_ptr<Mesh>> _meshById;
    mutable std::mutex _synclock;
};

}  // namespace qzr::model::streaming
