#pragma once

// The shapes of symbol items that mark a place rather than describe geometry: connectors, points, handles
// and similar. They draw a fixed mesh but have no circles, edges, corner points or command line; asking
// for those fails with base::NotImplementedError.

#include <span>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The parts of a marker merged into one placed mesh: the vertices of each part in order, each with `color`,
// then the triangles of each part shifted past the vertices of the parts before it. Each vertex's normal
// is its own unplaced position (the direction from the marker's origin, not unit length) unless
// `keepNormals` takes the parts' normals.
PseudoMesh MergeMarkerParts(std::span<const PseudoMesh> parts, const Matrix4D& m, const types::Color32& color,
                            bool keepNormals = false);

template <class Derived, ShapeFeatures Features = ShapeFeatures::Mesh>
class MarkerShapeDefinition : public PlacedShapeDefinition<Derived, Features> {
public:
    Sequence<std::string> CommandString() const override {
        return NotImplemented<std::string>("command line");
    }
    Sequence<Circle3D> GetCircles() const override { return NotImplemented<Circle3D>("circles"); }
    Sequence<Polygon3D> GetEdges() const override { return NotImplemented<Polygon3D>("edges"); }
    Sequence<Vector3D> GetCornerPoints() const override { return NotImplemented<Vector3D>("corner points"); }

protected:
    MarkerShapeDefinition() = default;

    template <class T>
    static Sequence<T> NotImplemented(std::string_view what) {
        std::string message(Derived::kHasNo);
        message += ' ';
        message += what;
        throw base::NotImplementedError(message);
        co_return;
    }
};

// A marker whose size follows the symbol's global scale.
template <class Derived>
class ScaledMarkerShapeDefinition : public MarkerShapeDefinition<Derived> {
public:
    double GlobalScale = 0.0;

protected:
    ScaledMarkerShapeDefinition() = default;
    explicit ScaledMarkerShapeDefinition(const Body& body) {
        this->Name = body.Name;
        this->Path = body.Path;
        GlobalScale = body.GlobalScale;
        this->Aspect = body.Aspect;
        this->Color = body.Color;
        this->SetRotation(body.Rotation());
        this->SetTranslation(body.Translation());
    }
};

}  // namespace qzr::math
