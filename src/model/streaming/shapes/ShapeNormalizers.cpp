#include "model/streaming/shapes/ShapeNormalizers.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"

namespace qzr::model::streaming {

namespace {

using math::Vector2D;
using math::Vector3D;
using math::types::Vector3;

constexpr std::int32_t CanonicalAspect = 1;
const Vector3D Zero{};

class BoxShapeNormalizer final : public ShapeNormalizer<math::BoxShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Length1, _shape->Length2, _shape->Length3); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::BoxShapeDefinition>(CanonicalAspect, 1.0, 1.0, 1.0, Zero, Zero);
    }
};

class ConeShapeNormalizer final : public ShapeNormalizer<math::ConeShapeDefinition> {
    void PrepareCalculations() override {
        SetScaleAndInverse(IsZero(_shape->Diameter1) ? _shape->Diameter2 : _shape->Diameter1, _scale,
                           _inverseScale);
    }
    Vector3 GetScale() override { return Single(_shape->Length, _scale, _scale); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::ConeShapeDefinition>(CanonicalAspect, _shape->Diameter1 * _inverseScale,
                                                           _shape->Diameter2 * _inverseScale, 1.0, Zero,
                                                           Zero);
    }
    double _scale = 0.0;
    double _inverseScale = 0.0;
};

class CylinderShapeNormalizer final : public ShapeNormalizer<math::CylinderShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Length, _shape->Diameter, _shape->Diameter); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::CylinderShapeDefinition>(CanonicalAspect, 1.0, 1.0, Zero, Zero);
    }
};

class EccentricCircularConeNormalizer final
    : public ShapeNormalizer<math::EccentricCircularConeShapeDefinition> {
    void PrepareCalculations() override {
        const auto& s = *_shape;
        const double dMax = std::max(s.Diameter1, s.Diameter2);
        const double eMax = std::max(s.Diameter1 * s.AspectRatio1, s.Diameter2 * s.AspectRatio2);
        const double all = std::max({dMax, eMax, s.Length1});
        if (IsZero(s.Length2) && IsZero(s.Length3) && IsZero(s.Angle1) && IsZero(s.Angle2)) {
            SetScaleAndInverse(s.Length1, _scaleX, _inverseScaleX);
            SetScaleAndInverse(dMax, _scaleY, _inverseScaleY);
            SetScaleAndInverse(eMax, _scaleZ, _inverseScaleZ);
        } else {
            SetScaleAndInverse(all, _scaleX, _inverseScaleX);
            SetScaleAndInverse(all, _scaleY, _inverseScaleY);
            SetScaleAndInverse(all, _scaleZ, _inverseScaleZ);
        }
        _diameter1 = s.Diameter1 * _inverseScaleY;
        _diameter2 = s.Diameter2 * _inverseScaleY;
        const double divisor1 = _diameter1 * _scaleZ;
        const double divisor2 = _diameter2 * _scaleZ;
        _aspectRatio1 = IsZero(divisor1) ? 0.0 : s.Diameter1 * s.AspectRatio1 / divisor1;
        _aspectRatio2 = IsZero(divisor2) ? 0.0 : s.Diameter2 * s.AspectRatio2 / divisor2;
    }
    Vector3 GetScale() override { return Single(_scaleX, _scaleZ, _scaleY); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        const auto& s = *_shape;
        return std::make_shared<math::EccentricCircularConeShapeDefinition>(
            CanonicalAspect, s.Angle1, s.Angle2, _diameter1, _diameter2, _aspectRatio1, _aspectRatio2,
            s.Length1 * _inverseScaleX, s.Length2 * _inverseScaleY, s.Length3 * _inverseScaleZ, Zero, Zero);
    }
    double _inverseScaleX = 0, _inverseScaleY = 0, _inverseScaleZ = 0;
    double _scaleX = 0, _scaleY = 0, _scaleZ = 0;
    double _aspectRatio1 = 0, _aspectRatio2 = 0, _diameter1 = 0, _diameter2 = 0;
};

class EccentricRectangularPrismNormalizer final
    : public ShapeNormalizer<math::EccentricRectangularPrismShapeDefinition> {
    void PrepareCalculations() override {
        const auto& s = *_shape;
        const double a = std::max(s.Length1, s.Length3);
        const double b = std::max(s.Length2, s.Length4);
        const double all = std::max({a, b, s.Length5});
        if (IsZero(s.Length6) && IsZero(s.Length7) && IsZero(s.Angle1) && IsZero(s.Angle2)) {
            SetScaleAndInverse(s.Length5, _scaleX, _inverseScaleX);
            SetScaleAndInverse(a, _scaleY, _inverseScaleY);
            SetScaleAndInverse(b, _scaleZ, _inverseScaleZ);
        } else {
            SetScaleAndInverse(all, _scaleX, _inverseScaleX);
            SetScaleAndInverse(all, _scaleY, _inverseScaleY);
            SetScaleAndInverse(all, _scaleZ, _inverseScaleZ);
        }
    }
    Vector3 GetScale() override { return Single(_scaleX, _scaleZ, _scaleY); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        const auto& s = *_shape;
        return std::make_shared<math::EccentricRectangularPrismShapeDefinition>(
            CanonicalAspect, s.Angle1, s.Angle2, s.Length1 * _inverseScaleY, s.Length2 * _inverseScaleZ,
            s.Length3 * _inverseScaleY, s.Length4 * _inverseScaleZ, s.Length5 * _inverseScaleX,
            s.Length6 * _inverseScaleY, s.Length7 * _inverseScaleZ, Zero, Zero);
    }
    double _inverseScaleX = 0, _inverseScaleY = 0, _inverseScaleZ = 0;
    double _scaleX = 0, _scaleY = 0, _scaleZ = 0;
};

class ExtrudedSolidShapeNormalizer final : public ShapeNormalizer<math::ExtrudedSolidShapeDefinition> {
    void PrepareCalculations() override {
        const auto& s = *_shape;
        const bool holes = s.CircularHoles.has_value() && !s.CircularHoles->empty();
        double width = 1.0;
        double height = 1.0;
        if (!holes) {
            if (s.Vertices.empty()) {
                throw base::ArgumentOutOfRangeError("An extruded solid without a profile has no size");
            }
            double minX = s.Vertices[0].X, maxX = minX, minY = s.Vertices[0].Y, maxY = minY;
            for (const auto& v : s.Vertices) {
                minX = std::min(minX, v.X);
                maxX = std::max(maxX, v.X);
                minY = std::min(minY, v.Y);
                maxY = std::max(maxY, v.Y);
            }
            width = maxX - minX;
            height = maxY - minY;
        }
        _scale = Vector3D(s.Length, height, width);
        _inverseScale = CalculateInverseScale(_scale);
    }
    Vector3 GetScale() override { return Single(_scale.X, _scale.Y, _scale.Z); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        const auto& s = *_shape;
        const bool holes = s.CircularHoles.has_value() && !s.CircularHoles->empty();
        std::vector<Vector2D> vertices;
        if (holes) {
            vertices = s.Vertices;
        } else {
            vertices.reserve(s.Vertices.size());
            for (const auto& v : s.Vertices) {
                vertices.emplace_back(v.X * _inverseScale.Z, v.Y * _inverseScale.Y);
            }
        }
        return std::make_shared<math::ExtrudedSolidShapeDefinition>(
            CanonicalAspect, 1, 1.0, std::move(vertices), s.CircularHoles, Zero, Zero);
    }
    Vector3D _scale;
    Vector3D _inverseScale;
};

class HexagonalSolidNormalizer final : public ShapeNormalizer<math::HexagonalSolidShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Length1, _shape->Length4, _shape->Length4); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::HexagonalSolidShapeDefinition>(CanonicalAspect, 1.0, 1.0, Zero, Zero);
    }
};

class LineShapeNormalizer final : public ShapeNormalizer<math::LineShapeDefinition> {
    void PrepareCalculations() override {
        const auto& vertices = _shape->Vertices;
        _scale = Vector3D(1.0, 1.0, 1.0);
        if (!vertices.empty()) {
            Vector3D lo = vertices[0];
            Vector3D hi = vertices[0];
            for (const auto& v : vertices) {
                lo = Vector3D(std::min(lo.X, v.X), std::min(lo.Y, v.Y), std::min(lo.Z, v.Z));
                hi = Vector3D(std::max(hi.X, v.X), std::max(hi.Y, v.Y), std::max(hi.Z, v.Z));
            }
            double extents[3] = {hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z};
            int replaced = 0;
            for (double& e : extents) {
                if (IsZero(e)) {
                    e = 1.0;
                    ++replaced;
                }
            }
            if (replaced == 2) {
                _scale = Vector3D(extents[0], extents[1], extents[2]);
            }
        }
        _inverseScale = CalculateInverseScale(_scale);
    }
    // Engineering to scene axes.
    Vector3 GetScale() override { return Single(_scale.X, _scale.Z, _scale.Y); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        std::vector<Vector3D> vertices;
        vertices.reserve(_shape->Vertices.size());
        for (const auto& v : _shape->Vertices) {
            vertices.emplace_back(v.X * _inverseScale.X, v.Y * _inverseScale.Y, v.Z * _inverseScale.Z);
        }
        return std::make_shared<math::LineShapeDefinition>(CanonicalAspect, std::move(vertices), Zero, Zero);
    }
    Vector3D _scale;
    Vector3D _inverseScale;
};

// Division by the radius goes through the inverse scale, so a zero radius gives finite canonical fields.
class RectangularTorusShapeNormalizer final : public ShapeNormalizer<math::RectangularTorusShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Radius, _shape->Length2, _shape->Radius); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::RectangularTorusShapeDefinition>(
            CanonicalAspect, _shape->Angle, _shape->Length1 * CalculateInverseScale(_shape->Radius), 1.0, 1.0,
            Zero, Zero);
    }
};

class RotationalSolidShapeNormalizer final : public ShapeNormalizer<math::RotationalSolidShapeDefinition> {
    void PrepareCalculations() override {
        const auto& vertices = _shape->Vertices;
        if (vertices.empty()) {
            throw base::ArgumentOutOfRangeError("A rotational solid without a profile has no size");
        }
        double minX = vertices[0].X, maxX = minX, radius = std::abs(vertices[0].Y);
        for (const auto& v : vertices) {
            minX = std::min(minX, v.X);
            maxX = std::max(maxX, v.X);
            radius = std::max(radius, std::abs(v.Y));
        }
        _preScale = Vector3D(maxX - minX, radius, radius);
        _inverseScale = CalculateInverseScale(_preScale);
    }
    Vector3 GetScale() override { return Single(_preScale.X, _preScale.Y, _preScale.Z); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        std::vector<Vector2D> vertices;
        vertices.reserve(_shape->Vertices.size());
        for (const auto& v : _shape->Vertices) {
            vertices.emplace_back(v.X * _inverseScale.X, v.Y * _inverseScale.Y);
        }
        return std::make_shared<math::RotationalSolidShapeDefinition>(
            CanonicalAspect, _shape->BSplineDegree, _shape->Angle, std::move(vertices), Zero, Zero);
    }
    Vector3D _preScale;
    Vector3D _inverseScale;
};

class SphereNormalizer final : public ShapeNormalizer<math::SphereShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Diameter, _shape->Diameter, _shape->Diameter); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::SphereShapeDefinition>(CanonicalAspect, 1.0, Zero, Zero);
    }
};

class SphericalSegmentNormalizer final : public ShapeNormalizer<math::SphericalSegmentShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Radius, _shape->Diameter, _shape->Diameter); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::SphericalSegmentShapeDefinition>(
            CanonicalAspect, _shape->Angle1, _shape->Angle2, _shape->Angle3, 1.0, 1.0, Zero, Zero);
    }
};

class TorusShapeNormalizer final : public ShapeNormalizer<math::TorusShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Radius, _shape->Radius, _shape->Radius); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::TorusShapeDefinition>(
            CanonicalAspect, _shape->Angle, _shape->Diameter * CalculateInverseScale(_shape->Radius), 1.0,
            Zero, Zero);
    }
};

class TransitionElementShapeNormalizer final
    : public ShapeNormalizer<math::TransitionElementShapeDefinition> {
    Vector3 GetScale() override { return Single(_shape->Length3, _shape->Diameter, _shape->Diameter); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        const double inverse = CalculateInverseScale(_shape->Diameter);
        return std::make_shared<math::TransitionElementShapeDefinition>(
            CanonicalAspect, 1.0, _shape->Length1 * inverse, _shape->Length2 * inverse, 1.0, Zero, Zero);
    }
};

class TriangularSolidNormalizer final : public ShapeNormalizer<math::TriangularSolidShapeDefinition> {
public:
    static constexpr double NormalZ = 0.8660254037844386;

private:
    void PrepareCalculations() override {
        const double half = _shape->Length2 / 2.0;
        _z = std::sqrt(_shape->Length1 * _shape->Length1 - half * half);
    }
    Vector3 GetScale() override { return Single(_shape->Length3, _shape->Length2, _z / NormalZ); }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override {
        return std::make_shared<math::TriangularSolidShapeDefinition>(CanonicalAspect, 1.0, 1.0, 1.0, Zero,
                                                                      Zero);
    }
    double _z = 0.0;
};

// Every other class: the shape as it stands without its placement, at its own size.
class UnknownShapeNormalizer final : public ShapeNormalizer<math::ShapeDefinition> {
    Vector3 GetScale() override { return {1.0F, 1.0F, 1.0F}; }
    std::shared_ptr<const math::ShapeDefinition> Normalize() override { return _shape->Clone(Zero, Zero); }
};

}  // namespace

std::shared_ptr<const math::ShapeDefinition> PlyShapeNormalizer::Normalize() {
    // The definition as it stands; its mesh is shared, not copied.
    return _shape->Clone(_shape->Rotation(), _shape->Translation());
}

std::unique_ptr<IShapeNormalizer> CreateShapeNormalizer(math::ShapeType shapeType) {
    using math::ShapeType;
    switch (shapeType) {
        case ShapeType::Box:
            return std::make_unique<BoxShapeNormalizer>();
        case ShapeType::Cone:
            return std::make_unique<ConeShapeNormalizer>();
        case ShapeType::Cylinder:
            return std::make_unique<CylinderShapeNormalizer>();
        case ShapeType::EccentricCircularCone:
            return std::make_unique<EccentricCircularConeNormalizer>();
        case ShapeType::ExtrudedSolid:
            return std::make_unique<ExtrudedSolidShapeNormalizer>();
        case ShapeType::HexagonalSolid:
            return std::make_unique<HexagonalSolidNormalizer>();
        case ShapeType::RectangularTorus:
            return std::make_unique<RectangularTorusShapeNormalizer>();
        case ShapeType::RotationalSolid:
            return std::make_unique<RotationalSolidShapeNormalizer>();
        case ShapeType::Sphere:
            return std::make_unique<SphereNormalizer>();
        case ShapeType::Torus:
            return std::make_unique<TorusShapeNormalizer>();
        case ShapeType::TransitionElement:
            return std::make_unique<TransitionElementShapeNormalizer>();
        case ShapeType::TriangularSolid:
            return std::make_unique<TriangularSolidNormalizer>();
        case ShapeType::EccentricRectangularPrism:
            return std::make_unique<EccentricRectangularPrismNormalizer>();
        case ShapeType::SphericalSegment:
            return std::make_unique<SphericalSegmentNormalizer>();
        case ShapeType::Line:
            return std::make_unique<LineShapeNormalizer>();
        default:
            return std::make_unique<UnknownShapeNormalizer>();
    }
}

}  // namespace qzr::model::streaming
