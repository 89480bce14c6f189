#include "model/streaming/MeshStorage.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::model::streaming {

namespace {

template <typename T>
MeshStorage::List<T> OrEmpty(const std::shared_ptr<shared::ISynchronizeableList<T>>& group) {
    if (group != nullptr) {
        return group;
    }
    return shared::DummySynchronizeableList<T>::Instance();
}

}  // namespace

std::shared_ptr<MeshStorage::Mesh> MeshStorage::Mesh::Create(MeshStorage& storage) {
    // The mesh and its count in one allocation: decoding makes one mesh a part.
    struct Made final : Mesh {
        explicit Made(std::shared_ptr<MeshStorage> owner) : Mesh(std::move(owner)) {}
    };
    std::shared_ptr<Mesh> mesh = std::make_shared<Made>(storage.shared_from_this());
    storage.Register(mesh);
    return mesh;
}

MeshStorage::Mesh::Mesh(std::shared_ptr<MeshStorage> storage)
    : _id(core::CacheEntry::Generate()), _storage(std::move(storage)) {}

MeshStorage::Mesh::~Mesh() {
    // The last holder may let go anywhere, in any thread; a failing listener must not end the program.
    try {
        _storage->RemoveMesh(_id);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Mesh removal listener failed: ") + error.what());
    }
}

MeshStorage::List<math::types::Vector3> MeshStorage::Mesh::Vertices() const {
    return OrEmpty(_vertices);
}
MeshStorage::List<std::int32_t> MeshStorage::Mesh::Indices() const {
    return OrEmpty(_indices);
}
MeshStorage::List<NumberCompressor::CompressedNormal> MeshStorage::Mesh::Normals() const {
    if (_deriveNormals != nullptr && _normalsState.load(std::memory_order_acquire) != NormalsDerived) {
        DeriveNormalsOnce();
    }
    return OrEmpty(_normals);
}
MeshStorage::List<math::types::Color32> MeshStorage::Mesh::Colors() const {
    return OrEmpty(_colors);
}
MeshStorage::List<math::types::Vector2> MeshStorage::Mesh::Uvs() const {
    return OrEmpty(_uvs);
}

void MeshStorage::Mesh::SetVertices(std::span<const math::types::Vector3> items, std::size_t count) {
    CheckNormalsNotDerived();
    _vertices = _storage->_vertices.CreateGroup(items, count);
    // From the caller's items, which are the group's: no lock and no reads through the list.
    RecalculateBounds(items);
}
void MeshStorage::Mesh::SetIndices(std::span<const std::int32_t> items, std::size_t count) {
    CheckNormalsNotDerived();
    _indices = _storage->_indices.CreateGroup(items, count);
}
void MeshStorage::Mesh::SetNormals(std::span<const NumberCompressor::CompressedNormal> items,
                                   std::size_t count) {
    _normals = _storage->_normals.CreateGroup(items, count);
    _deriveNormals = nullptr;
}
void MeshStorage::Mesh::WriteNormals(
    std::size_t count, const std::function<void(std::span<NumberCompressor::CompressedNormal>)>& write) {
    _normals = _storage->_normals.WriteGroup(count, write);
    _deriveNormals = nullptr;
}

void MeshStorage::Mesh::WriteVertices(
    std::size_t count,
    const std::function<std::optional<math::types::Bounds>(std::span<math::types::Vector3>)>& write) {
    CheckNormalsNotDerived();
    std::optional<math::types::Bounds> bounds;
    _vertices = _storage->_vertices.WriteGroup(
        count, [&](std::span<math::types::Vector3> place) { bounds = write(place); });
    _bounds = bounds;
}
void MeshStorage::Mesh::WriteIndices(std::size_t count,
                                     const std::function<void(std::span<std::int32_t>)>& write) {
    CheckNormalsNotDerived();
    _indices = _storage->_indices.WriteGroup(count, write);
}

void MeshStorage::Mesh::DeriveNormalsWhenRead(NormalsFunction derive) {
    if (derive == nullptr) {
        throw base::ArgumentNullError("derive");
    }
    const auto count = static_cast<std::size_t>(Vertices()->Count());
    if (count == 0) {
        _normals.reset();
        _deriveNormals = nullptr;
        return;
    }
    // The group is made now, in the decoding thread, so that the first reader only fills it in.
    _normals = _storage->_normals.ReserveGroup(count);
    _deriveNormals = derive;
}

void MeshStorage::Mesh::DeriveNormalsOnce() const {
    // The first reader derives them; readers that come meanwhile say that they wait and sleep until it is
    // done. Only then is a sleeper woken: the usual first read, with nobody waiting, makes no system call.
    std::uint32_t state = _normalsState.load(std::memory_order_acquire);
    while (state != NormalsDerived) {
        if (state == NormalsToDerive) {
            if (!_normalsState.compare_exchange_weak(state, NormalsDeriving, std::memory_order_acquire)) {
                continue;
            }
            try {
                DeriveNormals();
            } catch (...) {
                // As nothing was derived, the next reader tries again; a waiting one may be it.
                _normalsState.store(NormalsToDerive, std::memory_order_release);
                _normalsState.notify_all();
                throw;
            }
            if (_normalsState.exchange(NormalsDerived, std::memory_order_acq_rel) == NormalsAwaited) {
                _normalsState.notify_all();
            }
            return;
        }
        if (state == NormalsDeriving &&
            !_normalsState.compare_exchange_weak(state, NormalsAwaited, std::memory_order_acquire)) {
            continue;
        }
        _normalsState.wait(NormalsAwaited, std::memory_order_acquire);
        state = _normalsState.load(std::memory_order_acquire);
    }
}

void MeshStorage::Mesh::DeriveNormals() const {
    // Working memory of the thread, kept for the next mesh unless a large mesh made it large.
    constexpr std::size_t kKeptScratch = std::size_t{1} << 18;
    thread_local std::vector<float> scratch;
    {
        const auto vertices = Vertices()->Synchronized();
        const auto indices = Indices()->Synchronized();
        _storage->_normals.WriteLater(*_normals, [&](std::span<NumberCompressor::CompressedNormal> place) {
            _deriveNormals(vertices.Span(), indices.Span(), scratch, place);
        });
    }
    if (scratch.capacity() > kKeptScratch) {
        std::vector<float>().swap(scratch);
    }
}

void MeshStorage::Mesh::CheckNormalsNotDerived() const {
    if (_deriveNormals != nullptr) {
        throw base::InvalidOperationError(
            "The normals of this mesh are derived from its vertices and indices");
    }
}
void MeshStorage::Mesh::SetColors(std::span<const math::types::Color32> items, std::size_t count) {
    _colors = _storage->_colors.CreateGroup(items, count);
}
void MeshStorage::Mesh::SetUvs(std::span<const math::types::Vector2> items, std::size_t count) {
    _uvs = _storage->_uvs.CreateGroup(items, count);
}

void MeshStorage::Mesh::RecalculateBounds(std::span<const math::types::Vector3> vertices) {
    if (vertices.empty()) {
        _bounds.reset();
        return;
    }
    constexpr float kMax = 3.4028235e38F;
    // Four lanes at a time: each vertex but the last is read as 16 bytes (its own 12 and the next
    // vertex's x, which lands in the unused fourth lane); a lane takes a value only when it is smaller
    // (larger), as std::min (std::max) does, so a NaN coordinate is passed over.
    using Float4 = float __attribute__((vector_size(16)));
    Float4 low = {kMax, kMax, kMax, kMax};
    Float4 high = {-kMax, -kMax, -kMax, -kMax};
    static_assert(sizeof(math::types::Vector3) == 12);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        Float4 p;
        std::memcpy(&p, bytes + 12 * i, sizeof p);
        low = p < low ? p : low;
        high = p > high ? p : high;
    }
    float minX = low[0], minY = low[1], minZ = low[2];
    float maxX = high[0], maxY = high[1], maxZ = high[2];
    for (const auto& vertex : vertices.last(1)) {
        minX = std::min(minX, vertex.x);
        minY = std::min(minY, vertex.y);
        minZ = std::min(minZ, vertex.z);
        maxX = std::max(maxX, vertex.x);
        maxY = std::max(maxY, vertex.y);
        maxZ = std::max(maxZ, vertex.z);
    }
    math::types::Bounds bounds;
    bounds.SetMinMax({minX, minY, minZ}, {maxX, maxY, maxZ});
    _bounds = bounds;
}

void MeshStorage::Register(const std::shared_ptr<Mesh>& mesh) {
    std::lock_guard lock(_synclock);
    _meshById[mesh->Id()] = mesh;
}

std::shared_ptr<MeshStorage::Mesh> MeshStorage::GetMeshById(core::CacheEntry id) const {
    std::lock_guard lock(_synclock);
    const auto found = _meshById.find(id);
    return found == _meshById.end() ? nullptr : found->second.lock();
}

void MeshStorage::RemoveMesh(core::CacheEntry id) {
    {
        std::lock_guard lock(_synclock);
        _meshById.erase(id);
    }
    OnMeshRemoved.Invoke(id);
}

}  // namespace qzr::model::streaming
