#pragma once

// What every concrete shape has in common: its placement (rotation and translation, kept as given), the
// member-wise copy behind Clone, and the answers for the features it lacks.

#include <memory>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

enum class ShapeFeatures : unsigned {
    None = 0,
    Circles = 1U << 0U,
    Edges = 1U << 1U,
    CornerPoints = 1U << 2U,
    Mesh = 1U << 3U,
    All = Circles | Edges | CornerPoints | Mesh,
};

constexpr ShapeFeatures operator|(ShapeFeatures a, ShapeFeatures b) {
    return static_cast<ShapeFeatures>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// The base of a concrete shape `Derived` with the given features. Derived overrides the members of the
// features it has; the members of the others fail with base::NotSupportedError when enumerated (the mesh
// when asked for), with a message that begins with Derived::kHasNo ("A box has no"). A shape that has
// every feature needs no kHasNo.
template <class Derived, ShapeFeatures Features>
class PlacedShapeDefinition : public ShapeDefinition {
public:
    bool SupportsCircles() const override { return Has(ShapeFeatures::Circles); }
    bool SupportsEdges() const override { return Has(ShapeFeatures::Edges); }
    bool SupportsCornerPoints() const override { return Has(ShapeFeatures::CornerPoints); }
    bool SupportsMeshGeneration() const override { return Has(ShapeFeatures::Mesh); }

    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<Circle3D> GetCircles() const override { return Lacking<Circle3D>(HasNo("circles")); }
    Sequence<Polygon3D> GetEdges() const override { return Lacking<Polygon3D>(HasNo("edges")); }
    Sequence<Vector3D> GetCornerPoints() const override { return Lacking<Vector3D>(HasNo("corner points")); }
    PseudoMesh GetMesh(int /*quality*/) const override { throw base::NotSupportedError(HasNo("mesh")); }

protected:
    PlacedShapeDefinition() = default;
    PlacedShapeDefinition(const PlacedShapeDefinition&) = default;
    PlacedShapeDefinition& operator=(const PlacedShapeDefinition&) = default;

    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

    Vector3D _rotation;
    Vector3D _translation;

private:
    static constexpr bool Has(ShapeFeatures feature) {
        return (static_cast<unsigned>(Features) & static_cast<unsigned>(feature)) != 0U;
    }

    static std::string HasNo(std::string_view what) {
        if constexpr (Features != ShapeFeatures::All) {
            std::string message(Derived::kHasNo);
            message += ' ';
            message += what;
            return message;
        } else {
            return std::string(what);  // never asked: such a shape overrides every member
        }
    }

    // Fails on enumeration, not on the call, as the sequences of the shapes that have the feature would.
    template <class T>
    static Sequence<T> Lacking(std::string message) {
        throw base::NotSupportedError(message);
        co_return;
    }
};

}  // namespace qzr::math
