#pragma once

#include <cmath>
#include <memory>

#include "base/Errors.h"

#include "math/algebra/Vector3D.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/types/Vector3.h"

namespace qzr::model::streaming {

// A parametric shape reduced to a canonical definition of unit size without placement, and the scale
// that restores the requested size. Equal canonical shapes share one mesh.
struct NormalizedShapeTransform {
    std::shared_ptr<const math::ShapeDefinition> NormalizedShape;
    // Every component is at least 0.001.
    math::types::Vector3 Scale;
};

class IShapeNormalizer {
public:
    virtual ~IShapeNormalizer() = default;
    // The shape must be of the normaliser's class.
    virtual NormalizedShapeTransform NormalizeShape(const math::ShapeDefinition& shape) = 0;
    virtual void Reset() = 0;
};

// The common frame of every normaliser: prepare, build the canonical definition, then the scale.
// Not thread-safe: a caller takes a normaliser for itself from a pool.
template <typename T>
class ShapeNormalizer : public IShapeNormalizer {
public:
    NormalizedShapeTransform NormalizeShape(const math::ShapeDefinition& shape) override {
        _shape = dynamic_cast<const T*>(&shape);
        if (_shape == nullptr) {
            throw base::ArgumentError("The shape is not of the class this normaliser reduces");
        }
        PrepareCalculations();
        NormalizedShapeTransform result;
        result.NormalizedShape = Normalize();
        result.Scale = EnsureMinimumScale(GetScale());
        return result;
    }
    void Reset() override {
        _shape = nullptr;
        InternalReset();
    }

    static constexpr double ZeroTolerance = 0.001;
    static bool IsZero(double value) { return !(std::abs(value) > ZeroTolerance); }
    // Zero for a zero (or non-finite) scale, so that canonical fields stay finite.
    static double CalculateInverseScale(double scale) {
        return IsZero(scale) || !std::isfinite(scale) ? 0.0 : 1.0 / scale;
    }
    static math::Vector3D CalculateInverseScale(const math::Vector3D& scale) {
        return {CalculateInverseScale(scale.X), CalculateInverseScale(scale.Y),
                CalculateInverseScale(scale.Z)};
    }
    static void SetScaleAndInverse(double scale, double& scaleTarget, double& inverseScaleTarget) {
        inverseScaleTarget = CalculateInverseScale(scale);
        scaleTarget = scale;
    }
    // Negative factors become positive, zero and NaN ones 0.001.
    static math::types::Vector3 EnsureMinimumScale(const math::types::Vector3& scale) {
        auto fix = [](float v) {
            const float a = std::abs(v);
            return a > 0.001F ? a : 0.001F;
        };
        return {fix(scale.x), fix(scale.y), fix(scale.z)};
    }

protected:
    virtual void InternalReset() {}
    virtual void PrepareCalculations() {}
    virtual math::types::Vector3 GetScale() = 0;
    virtual std::shared_ptr<const math::ShapeDefinition> Normalize() = 0;

    static math::types::Vector3 Single(double x, double y, double z) {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    const T* _shape = nullptr;
};

// A ply shape is a ready mesh: it keeps its own definition, placement included, at scale 1. The broker
// does not use it, so ply shapes go to the fallback and never share a mesh.
class PlyShapeNormalizer final : public ShapeNormalizer<math::PlyShapeDefinition> {
protected:
    math::types::Vector3 GetScale() override { return {1.0F, 1.0F, 1.0F}; }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override;
};

// A new normaliser for the shape's class; the fallback for classes without one of their own keeps the
// shape's fields and only drops its placement, so such shapes share nothing.
std::unique_ptr<IShapeNormalizer> CreateShapeNormalizer(math::ShapeType shapeType);

}  // namespace qzr::model::streaming
