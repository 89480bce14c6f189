#pragma once

// 2D lines A·x + B·y + C = 0 and segments. Bad input is reported to the diagnostic trace, never raised.

#include "math/algebra/Vector2D.h"

namespace qzr::math {

class Line2D {
public:
    struct ConstantValue {
        static constexpr double SmallValue = 0.00001;
        static constexpr double BigValue = 99999.0;
    };

    double A = 0.0;
    double B = 0.0;
    double C = 0.0;

    Line2D() = default;
    // The line through both vertices; when they are exactly equal the trace gets "The input points are the
    // same" and the line stays (0, 0, 0).
    Line2D(const Vector2D& vertex1, const Vector2D& vertex2);
    virtual ~Line2D() = default;

    // The line through `vertex` at `angleInRad` to the X axis (vertical within SmallValue of π/2). An angle
    // above 2π is reported to the trace and leaves A, B, C unchanged.
    void Initialize(double angleInRad, const Vector2D& vertex);
};

class LineSegment2D : public Line2D {
public:
    LineSegment2D(const Vector2D& startVertex, const Vector2D& endVertex);

    const Vector2D& StartVertex() const { return _startVertex; }
    const Vector2D& EndVertex() const { return _endVertex; }

    double GetLineSegmentLength() const;
    double GetXmin() const;
    double GetXmax() const;
    double GetYmin() const;
    double GetYmax() const;
    // Whether `vertex` lies on the segment: within SmallValue of its line (measured relative to the squared
    // length) and inside the segment's bounding box, or exactly at an end.
    bool InLine(const Vector2D& vertex) const;
    // Exact test, no tolerance.
    static bool Collinear(const Vector2D& lastVertex, const Vector2D& middleVertex,
                          const Vector2D& nextVertex);

private:
    Vector2D _startVertex;
    Vector2D _endVertex;
};

}  // namespace qzr::math
