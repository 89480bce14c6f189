#pragma once

#include "math/algebra/Vector2D.h"

namespace qzr::math {

// A plane triangle with one flag per corner. The flags tell which method cut the triangle (true: the
// leftmost-corner split, false: ear clipping); nothing reads them.
struct Triangle2D {
    Vector2D Point1;
    bool Edge1 = false;
    Vector2D Point2;
    bool Edge2 = false;
    Vector2D Point3;
    bool Edge3 = false;

    Triangle2D() = default;
    Triangle2D(double x1, double y1, bool e1, double x2, double y2, bool e2, double x3, double y3, bool e3)
        : Point1(x1, y1), Edge1(e1), Point2(x2, y2), Edge2(e2), Point3(x3, y3), Edge3(e3) {}
};

}  // namespace qzr::math
