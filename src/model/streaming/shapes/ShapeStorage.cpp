#include "model/streaming/shapes/ShapeStorage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"
#include "model/streaming/shapes/ShapeFactory.h"

namespace qzr::model::streaming {

// --- Cleanup listener ------------------------------------------------------------------------------

MeshStorageCleanupListener::MeshStorageCleanupListener(std::shared_ptr<MeshStorage> meshStorage)
    : _meshStorage(std::move(meshStorage)) {
    _token = _meshStorage->OnMeshRemoved.Subscribe([this](core::CacheEntry entry) { OnMeshRemoved(entry); });
}

MeshStorageCleanupListener::~MeshStorageCleanupListener() {
    _meshStorage->OnMeshRemoved.Unsubscribe(_token);
}

void MeshStorageCleanupListener::OnMeshRemoved(core::CacheEntry cacheEntry) {
    std::lock_guard lock(_synclock);
    _meshesToRemove.push(cacheEntry);
}

void MeshStorageCleanupListener::CleanupUnusedMeshes() {
    std::lock_guard lock(_synclock);
    while (!_meshesToRemove.empty()) {
        const core::CacheEntry entry = _meshesToRemove.front();
        _meshesToRemove.pop();
        RemoveCacheEntry(entry);
    }
}

// --- Broker ----------------------------------------------------------------------------------------

namespace {

std::unique_ptr<core::ObjectPool<std::unique_ptr<IShapeNormalizer>>> MakePool(math::ShapeType type) {
    return std::make_unique<core::ObjectPool<std::unique_ptr<IShapeNormalizer>>>(
        ShapeBroker::MaxPooledNormalizers, [](std::unique_ptr<IShapeNormalizer>& n) { n->Reset(); },
        [type] { return CreateShapeNormalizer(type); });
}

}  // namespace

ShapeBroker::ShapeBroker() {
    using math::ShapeType;
    for (ShapeType type :
         {ShapeType::Box, ShapeType::Cone, ShapeType::Cylinder, ShapeType::EccentricCircularCone,
          ShapeType::ExtrudedSolid, ShapeType::HexagonalSolid, ShapeType::RectangularTorus,
          ShapeType::RotationalSolid, ShapeType::Sphere, ShapeType::Torus, ShapeType::TransitionElement,
          ShapeType::TriangularSolid, ShapeType::EccentricRectangularPrism, ShapeType::SphericalSegment,
          ShapeType::Line}) {
        _shapeShapersMap.emplace(type, MakePool(type));
    }
    // Every other class, ply shapes among them.
    _fallback = MakePool(ShapeType::Unknown);
}

NormalizedShapeTransform ShapeBroker::GetNormalizedShapeTransform(const math::ShapeDefinition& shape) {
    auto it = _shapeShapersMap.find(shape.ShapeType());
    Pool& pool = it != _shapeShapersMap.end() ? *it->second : *_fallback;
    auto normalizer = pool.New();
    struct GiveBack {
        Pool& pool;
        std::unique_ptr<IShapeNormalizer>& normalizer;
        ~GiveBack() { pool.Store(std::move(normalizer)); }
    } giveBack{pool, normalizer};
    return normalizer->NormalizeShape(shape);
}

std::shared_ptr<MeshStorage::Mesh> ShapeBroker::CreateMeshResult(const math::ShapeDefinition& normalizedShape,
                                                                 int quality, MeshStorage& storage) const {
    return ShapeFactory::CreateMeshStorageResult(normalizedShape, quality, storage);
}

// --- Key comparison --------------------------------------------------------------------------------

namespace {

using math::Circle2D;
using math::ShapeDefinition;
using math::ShapeType;
using math::Vector2D;
using math::Vector3D;
using Cmp = ShapeStorageKeyComparer;

int CompareVector(const Vector2D& a, const Vector2D& b) {
    if (int c = Cmp::Compare(a.X, b.X))
        return c;
    return Cmp::Compare(a.Y, b.Y);
}
int CompareVector(const Vector3D& a, const Vector3D& b) {
    if (int c = Cmp::Compare(a.X, b.X))
        return c;
    if (int c = Cmp::Compare(a.Y, b.Y))
        return c;
    return Cmp::Compare(a.Z, b.Z);
}
int CompareVector(const Circle2D& a, const Circle2D& b) {
    if (int c = CompareVector(a.Position, b.Position))
        return c;
    return Cmp::Compare(a.Radius, b.Radius);
}
template <typename T>
int CompareList(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (int c = CompareVector(a[i], b[i]))
            return c;
    }
    return 0;
}
// A missing list sorts after a present one.
template <typename T>
int CompareList(const std::optional<std::vector<T>>& a, const std::optional<std::vector<T>>& b) {
    if (!a.has_value() || !b.has_value()) {
        return a.has_value() == b.has_value() ? 0 : (a.has_value() ? -1 : 1);
    }
    return CompareList(*a, *b);
}
int CompareInt(std::int32_t a, std::int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The first difference of the listed doubles decides.
template <typename T, typename... Fields>
int CompareFields(const T& a, const T& b, Fields... fields) {
    int result = 0;
    ((result == 0 ? (result = Cmp::Compare(a.*fields, b.*fields)) : 0), ...);
    return result;
}

template <typename T>
int CompareTyped(const ShapeDefinition& x, const ShapeDefinition& y) {
    const auto& a = static_cast<const T&>(x);
    const auto& b = static_cast<const T&>(y);
    int c = 0;
    if constexpr (std::is_same_v<T, math::BoxShapeDefinition> ||
                  std::is_same_v<T, math::TriangularSolidShapeDefinition>) {
        c = CompareFields(a, b, &T::Length1, &T::Length2, &T::Length3);
    } else if constexpr (std::is_same_v<T, math::ConeShapeDefinition>) {
        c = CompareFields(a, b, &T::Length, &T::Diameter1, &T::Diameter2);
    } else if constexpr (std::is_same_v<T, math::CylinderShapeDefinition>) {
        c = CompareFields(a, b, &T::Diameter, &T::Length);
    } else if constexpr (std::is_same_v<T, math::EccentricCircularConeShapeDefinition>) {
        c = CompareFields(a, b, &T::Angle1, &T::Angle2, &T::AspectRatio1, &T::AspectRatio2, &T::Length1,
                          &T::Length2, &T::Length3, &T::Diameter1, &T::Diameter2);
    } else if constexpr (std::is_same_v<T, math::EccentricRectangularPrismShapeDefinition>) {
        c = CompareFields(a, b, &T::Angle1, &T::Angle2, &T::Length1, &T::Length2, &T::Length3, &T::Length4,
                          &T::Length5, &T::Length6, &T::Length7);
    } else if constexpr (std::is_same_v<T, math::EccentricTransitionElementShapeDefinition>) {
        c = CompareFields(a, b, &T::Length1, &T::Length2, &T::Length3, &T::Length4, &T::Length5, &T::Diameter,
                          &T::Angle1, &T::Angle2);
    } else if constexpr (std::is_same_v<T, math::ExtrudedSolidShapeDefinition>) {
        c = CompareFields(a, b, &T::Length);
        if (c == 0)
            c = CompareInt(a.BSplineDegree, b.BSplineDegree);
        if (c == 0)
            c = CompareList(a.Vertices, b.Vertices);
        if (c == 0)
            c = CompareList(a.CircularHoles, b.CircularHoles);
    } else if constexpr (std::is_same_v<T, math::HexagonalSolidShapeDefinition> ||
                         std::is_same_v<T, math::OctagonalSolidShapeDefinition>) {
        c = CompareFields(a, b, &T::Length1, &T::Length4);
    } else if constexpr (std::is_same_v<T, math::RectangularTorusShapeDefinition>) {
        c = CompareFields(a, b, &T::Radius, &T::Angle, &T::Length1, &T::Length2);
    } else if constexpr (std::is_same_v<T, math::SphericalSegmentShapeDefinition>) {
        c = CompareFields(a, b, &T::Diameter, &T::Angle1, &T::Angle2, &T::Angle3, &T::Radius);
    } else if constexpr (std::is_same_v<T, math::SphereShapeDefinition>) {
        c = CompareFields(a, b, &T::Diameter);
    } else if constexpr (std::is_same_v<T, math::TorusShapeDefinition>) {
        c = CompareFields(a, b, &T::Radius, &T::Angle, &T::Diameter);
    } else if constexpr (std::is_same_v<T, math::TransitionElementShapeDefinition>) {
        c = CompareFields(a, b, &T::Length1, &T::Length2, &T::Length3, &T::Diameter);
    } else if constexpr (std::is_same_v<T, math::TruncatedRectangularPrismShapeDefinition>) {
        c = CompareFields(a, b, &T::Length1, &T::Length2, &T::Length3, &T::Length4, &T::Length5);
    } else if constexpr (std::is_same_v<T, math::LineShapeDefinition>) {
        c = CompareList(a.Vertices, b.Vertices);
    } else if constexpr (std::is_same_v<T, math::RotationalSolidShapeDefinition>) {
        c = CompareFields(a, b, &T::Angle);
        if (c == 0)
            c = CompareInt(a.BSplineDegree, b.BSplineDegree);
        if (c == 0)
            c = CompareList(a.Vertices, b.Vertices);
    }
    if (c == 0)
        c = CompareVector(a.Rotation(), b.Rotation());
    if (c == 0)
        c = CompareVector(a.Translation(), b.Translation());
    return c;
}

using CompareFunction = int (*)(const ShapeDefinition&, const ShapeDefinition&);

template <typename T>
std::pair<ShapeType, CompareFunction> Entry(ShapeType type) {
    return {type, &CompareTyped<T>};
}

const std::map<ShapeType, CompareFunction>& ShapeCompareFunctions() {
    static const std::map<ShapeType, CompareFunction> functions = {
        Entry<math::BoxShapeDefinition>(ShapeType::Box),
        Entry<math::ConeShapeDefinition>(ShapeType::Cone),
        Entry<math::CylinderShapeDefinition>(ShapeType::Cylinder),
        Entry<math::EccentricCircularConeShapeDefinition>(ShapeType::EccentricCircularCone),
        Entry<math::EccentricRectangularPrismShapeDefinition>(ShapeType::EccentricRectangularPrism),
        Entry<math::EccentricTransitionElementShapeDefinition>(ShapeType::EccentricTransitionElement),
        Entry<math::ExtrudedSolidShapeDefinition>(ShapeType::ExtrudedSolid),
        Entry<math::HexagonalSolidShapeDefinition>(ShapeType::HexagonalSolid),
        Entry<math::OctagonalSolidShapeDefinition>(ShapeType::OctagonalSolid),
        Entry<math::RectangularTorusShapeDefinition>(ShapeType::RectangularTorus),
        Entry<math::SphericalSegmentShapeDefinition>(ShapeType::SphericalSegment),
        Entry<math::SphereShapeDefinition>(ShapeType::Sphere),
        Entry<math::TorusShapeDefinition>(ShapeType::Torus),
        Entry<math::TransitionElementShapeDefinition>(ShapeType::TransitionElement),
        Entry<math::TriangularSolidShapeDefinition>(ShapeType::TriangularSolid),
        Entry<math::TruncatedRectangularPrismShapeDefinition>(ShapeType::TruncatedRectangularPrism),
        Entry<math::LineShapeDefinition>(ShapeType::Line),
        Entry<math::RotationalSolidShapeDefinition>(ShapeType::RotationalSolid),
    };
    return functions;
}

}  // namespace

int ShapeStorageKeyComparer::Compare(double a, double b) {
    if (std::abs(a - b) < CompareEpsilon) {
        return 0;
    }
    // NaN sorts below every number; two NaNs are equal.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) ? 0 : (std::isnan(a) ? -1 : 1);
    }
    return a < b ? -1 : 1;
}

bool ShapeStorageKeyComparer::HasComparer(math::ShapeType type) {
    return ShapeCompareFunctions().contains(type);
}

int ShapeStorageKeyComparer::Compare(const ShapeStorageKey& x, const ShapeStorageKey& y) const {
    const auto typeX = static_cast<int>(x.Shape->ShapeType());
    const auto typeY = static_cast<int>(y.Shape->ShapeType());
    if (typeX != typeY) {
        return typeX < typeY ? -1 : 1;
    }
    if (x.Quality != y.Quality) {
        return x.Quality < y.Quality ? -1 : 1;
    }
    const auto& functions = ShapeCompareFunctions();
    auto it = functions.find(x.Shape->ShapeType());
    if (it == functions.end()) {
        const auto& shape = *x.Shape;
        std::string name = core::TypeName(typeid(shape));
        name = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
        core::Logger().LogWarning("Missing ShapeDefinition comparer for " + name);
        // No two such shapes are one key, yet the order must stay strict: a key is only itself.
        const std::less<const math::ShapeDefinition*> before;
        if (before(x.Shape.get(), y.Shape.get())) {
            return -1;
        }
        return before(y.Shape.get(), x.Shape.get()) ? 1 : 0;
    }
    return it->second(*x.Shape, *y.Shape);
}

// --- Storage ---------------------------------------------------------------------------------------

ShapeStorage::ShapeStorage(std::shared_ptr<MeshStorage> meshStorage)
    : MeshStorageCleanupListener(std::move(meshStorage)), _shapeMapping(ShapeStorageKeyComparer()) {}

MeshStorageResult ShapeStorage::GetMeshStorageResult(const math::ShapeDefinition& shapeDefinition,
                                                     int quality) {
    CleanupUnusedMeshes();
    NormalizedShapeTransform transform = _broker.GetNormalizedShapeTransform(shapeDefinition);
    const ShapeStorageKey key{quality, transform.NormalizedShape};
    std::shared_ptr<MeshStorage::Mesh> mesh;
    {
        std::lock_guard lock(_synclock);
        if (auto it = _shapeMapping.find(key); it != _shapeMapping.end()) {
            mesh = _meshStorage->GetMeshById(it->second);
        }
    }
    if (mesh == nullptr) {
        mesh = _broker.CreateMeshResult(*transform.NormalizedShape, quality, *_meshStorage);
        std::lock_guard lock(_synclock);
        if (!_shapeMapping.contains(key)) {
            _shapeMapping.emplace(key, mesh->Id());
            _cacheEntryMapping.emplace(mesh->Id(), key);
        }
    }
    return {std::move(mesh), transform.Scale};
}

math::types::Vector3 ShapeStorage::GetNormalizedShapeScale(const math::ShapeDefinition& shapeDefinition) {
    return _broker.GetNormalizedShapeTransform(shapeDefinition).Scale;
}

std::size_t ShapeStorage::Count() const {
    std::lock_guard lock(_synclock);
    return _shapeMapping.size();
}

void ShapeStorage::RemoveCacheEntry(core::CacheEntry cacheEntry) {
    auto it = _cacheEntryMapping.find(cacheEntry);
    if (it == _cacheEntryMapping.end()) {
        return;
    }
    // Erase the exact entry: a tolerant find could meet a neighbouring key.
    for (auto entry = _shapeMapping.begin(); entry != _shapeMapping.end(); ++entry) {
        if (entry->second == cacheEntry) {
            _shapeMapping.erase(entry);
            break;
        }
    }
    _cacheEntryMapping.erase(it);
}

void ShapeStorage::LogShapeStatistics() {
    std::vector<std::pair<math::ShapeType, int>> counts;
    {
        std::lock_guard lock(_synclock);
        for (const auto& [key, entry] : _shapeMapping) {
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [&](const auto& c) { return c.first == key.Shape->ShapeType(); });
            if (it == counts.end()) {
                counts.emplace_back(key.Shape->ShapeType(), 1);
            } else {
                ++it->second;
            }
        }
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [type, count] : counts) {
        core::Logger().Log(std::to_string(static_cast<int>(type)) + ": " + std::to_string(count));
    }
}

}  // namespace qzr::model::streaming
