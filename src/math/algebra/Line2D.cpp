#include "math/algebra/Line2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "math/algebra/DiagnosticTrace.h"
#include "math/text/NumberText.h"

namespace qzr::math {

Line2D::Line2D(const Vector2D& vertex1, const Vector2D& vertex2) {
    if (vertex1.Equals(vertex2)) {
        DiagnosticTrace::WriteLineWithStack("The input points are the same");
        return;
    }
    if (std::fabs(vertex1.X - vertex2.X) < ConstantValue::SmallValue) {
        Initialize(std::numbers::pi / 2.0, vertex1);
    } else if (std::fabs(vertex1.Y - vertex2.Y) < ConstantValue::SmallValue) {
        Initialize(0.0, vertex1);
    } else {
        Initialize(std::atan((vertex2.Y - vertex1.Y) / (vertex2.X - vertex1.X)), vertex1);
    }
}

void Line2D::Initialize(double angleInRad, const Vector2D& vertex) {
    if (angleInRad > 2.0 * std::numbers::pi) {
        DiagnosticTrace::WriteLineWithStack(std::string("The input line angle") + " " +
                                            FormatDouble(angleInRad, "G15") +
                                            " is wrong. It should be between 0-2*PI.");
        return;
    }
    if (std::fabs(angleInRad - std::numbers::pi / 2.0) < ConstantValue::SmallValue) {
        A = 1.0;
        B = 0.0;
        C = -vertex.X;
        return;
    }
    const double t = std::tan(angleInRad);
    A = -t;
    B = 1.0;
    C = vertex.X * t - vertex.Y;
}

LineSegment2D::LineSegment2D(const Vector2D& startVertex, const Vector2D& endVertex)
    : Line2D(startVertex, endVertex), _startVertex(startVertex), _endVertex(endVertex) {}

double LineSegment2D::GetLineSegmentLength() const {
    return (_endVertex - _startVertex).Magnitude();
}
double LineSegment2D::GetXmin() const {
    return std::min(_startVertex.X, _endVertex.X);
}
double LineSegment2D::GetXmax() const {
    return std::max(_startVertex.X, _endVertex.X);
}
double LineSegment2D::GetYmin() const {
    return std::min(_startVertex.Y, _endVertex.Y);
}
double LineSegment2D::GetYmax() const {
    return std::max(_startVertex.Y, _endVertex.Y);
}

bool LineSegment2D::InLine(const Vector2D& vertex) const {
    const double length = GetLineSegmentLength();
    const double k = ((_endVertex.X - _startVertex.X) * (_startVertex.Y - vertex.Y) -
                      (_endVertex.Y - _startVertex.Y) * (_startVertex.X - vertex.X)) /
                     (length * length);
    if (std::fabs(k) >= ConstantValue::SmallValue) {
        return false;
    }
    if (vertex.Equals(_startVertex) || vertex.Equals(_endVertex)) {
        return true;
    }
    return vertex.X >= GetXmin() && vertex.X <= GetXmax() && vertex.Y >= GetYmin() && vertex.Y <= GetYmax();
}

bool LineSegment2D::Collinear(const Vector2D& lastVertex, const Vector2D& middleVertex,
                              const Vector2D& nextVertex) {
    return (middleVertex.X - lastVertex.X) * (nextVertex.Y - lastVertex.Y) ==
           (middleVertex.Y - lastVertex.Y) * (nextVertex.X - lastVertex.X);
}

}  // namespace qzr::math
