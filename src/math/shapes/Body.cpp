#include "math/shapes/Body.h"

#include "base/Errors.h"
#include "math/algebra/Helper.h"

namespace qzr::math {

namespace {

#define QZR_BODY_COUNT_CELL(name) +1
// V and the named cells.
constexpr int kOwnCellCount = 1 QZR_BODY_CELLS(QZR_BODY_COUNT_CELL);
#undef QZR_BODY_COUNT_CELL

const std::string& ValueOf(const TreeCell* cell) {
    if (cell == nullptr) {
        throw base::ArgumentNullError("The body has no cell for this value");
    }
    return cell->NumericValue();
}

double NumberOf(const TreeCell* cell) {
    return Helper::DoubleParseInvariant(ValueOf(cell));
}

}  // namespace

Body::Body() : _ownCells(std::make_unique<TreeCell[]>(kOwnCellCount)) {
    int next = 0;
    V = &_ownCells[next++];
#define QZR_BODY_BIND_CELL(name) name = &_ownCells[next++];
    QZR_BODY_CELLS(QZR_BODY_BIND_CELL)
#undef QZR_BODY_BIND_CELL
}

Body::~Body() = default;

double Body::Angle1Maximum() const {
    return NumberOf(A1Max);
}
double Body::Angle1Minimum() const {
    return NumberOf(A1Min);
}
double Body::Length1Maximum() const {
    return NumberOf(L1Max);
}
double Body::Length1Minimum() const {
    return NumberOf(L1Min);
}
double Body::Angle1() const {
    return NumberOf(A1);
}
double Body::Angle2() const {
    return NumberOf(A2);
}
double Body::Angle3() const {
    return NumberOf(A3);
}
double Body::Diameter1() const {
    return NumberOf(D1);
}
double Body::Diameter2() const {
    return NumberOf(D2);
}
double Body::AspectRatio1() const {
    return NumberOf(Ar1);
}
double Body::AspectRatio2() const {
    return NumberOf(Ar2);
}
double Body::Length1() const {
    return NumberOf(L1);
}
double Body::Length2() const {
    return NumberOf(L2);
}
double Body::Length3() const {
    return NumberOf(L3);
}
double Body::Length4() const {
    return NumberOf(L4);
}
double Body::Length5() const {
    return NumberOf(L5);
}
double Body::Length6() const {
    return NumberOf(L6);
}
double Body::Length7() const {
    return NumberOf(L7);
}
double Body::Radius1() const {
    return NumberOf(R1);
}

std::string Body::Text() const {
    return ValueOf(T1);
}

std::int32_t Body::BSplineDegree1() const {
    if (BSplineDegree == nullptr) {
        return 1;
    }
    return Helper::IntParseInvariant(BSplineDegree->NumericValue());
}

bool Body::Visible() const {
    if (V == nullptr) {
        return true;
    }
    return Helper::DoubleParseInvariant(V->NumericValue()) != 0.0;
}

std::vector<Circle2D> Body::CircularHoles() const {
    std::vector<Circle2D> holes;
    if (CHoles.size() < 3) {
        return holes;
    }
    const std::size_t groups = CHoles.size() / 3;
    holes.reserve(groups);
    for (std::size_t k = 0; k < groups; ++k) {
        Circle2D hole;
        hole.Position = Vector2D(NumberOf(CHoles[3 * k + 1]), NumberOf(CHoles[3 * k + 2]));
        hole.Radius = NumberOf(CHoles[3 * k]) / 2.0;
        holes.push_back(hole);
    }
    return holes;
}

Vector3D Body::Translation() const {
    return {TransformationMatrix[12], TransformationMatrix[13], TransformationMatrix[14]};
}

Vector3D Body::Rotation() const {
    return TransformationMatrix.Angles();
}

void Body::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Color = types::Color32(r, g, b, a);
}

}  // namespace qzr::math
