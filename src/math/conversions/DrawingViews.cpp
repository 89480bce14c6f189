#include "math/conversions/DrawingViews.h"

#include <numbers>
#include <utility>

#include "math/algebra/Helper.h"

namespace qzr::math {

namespace {

struct DirectionRow {
    Vector3D SceneEuler;
    double Tilt;
    double Yaw;
};

DirectionRow RowOf(ViewDirection direction) {
    constexpr double e = CameraInfo::IsometricElevation;
    switch (direction) {
        case ViewDirection::FromNorth:
            return {{0, 180, 0}, 0, 270};
        case ViewDirection::FromEast:
            return {{0, 270, 0}, 0, 0};
        case ViewDirection::FromSouth:
            return {{0, 0, 0}, 0, 90};
        case ViewDirection::FromWest:
            return {{0, 90, 0}, 0, 180};
        case ViewDirection::FromTop:
            return {{90, 0, 0}, 90, 90};
        case ViewDirection::FromBottom:
            return {{270, 0, 0}, -90, -90};
        case ViewDirection::FromTopSouthWest:
            return {{e, 45, 0}, e, 135};
        case ViewDirection::FromTopSouthEast:
            return {{e, 315, 0}, e, 45};
        case ViewDirection::FromTopNorthWest:
            return {{e, 135, 0}, e, 225};
        case ViewDirection::FromTopNorthEast:
            return {{e, 225, 0}, e, 315};
        case ViewDirection::FromBottomSouthWest:
            return {{-e, 45, 0}, -e, 135};
        case ViewDirection::FromBottomSouthEast:
            return {{-e, 315, 0}, -e, 45};
        case ViewDirection::FromBottomNorthWest:
            return {{-e, 135, 0}, -e, 225};
        case ViewDirection::FromBottomNorthEast:
            return {{-e, 225, 0}, -e, 315};
    }
    return {{0, 0, 0}, 0, 0};
}

}  // namespace

CameraInfo::CameraInfo(ViewDirection viewDirection) {
    const DirectionRow row = RowOf(viewDirection);
    // The angles are kept as multiples of pi and divided by 180.
    const double tilt = row.Tilt * std::numbers::pi / 180.0;
    const double yaw = row.Yaw * std::numbers::pi / 180.0;
    Matrix =
        Helper::GetTransformationMatrix({0, tilt, 0}, {}) * Helper::GetTransformationMatrix({0, 0, yaw}, {});
    SceneEuler = row.SceneEuler;
}

VhlLineBlock::VhlLineBlock(Vector2D startPoint, Vector2D segment, std::vector<bool> hiddenLines,
                           std::int32_t lineThickness, std::string name)
    : StartPoint(startPoint),
      LineThickness(lineThickness),
      Name(std::move(name)),
      _vector(segment),
      _hiddenLines(std::move(hiddenLines)) {}

std::vector<VhlLine> VhlLineBlock::Lines() {
    std::vector<VhlLine> lines;
    if (Hidden) {
        return lines;
    }
    auto point = [&](std::size_t i) { return StartPoint + _vector * static_cast<double>(i); };
    auto close = [&](std::size_t begin, std::size_t end) {
        const Vector2D from = point(begin);
        const Vector2D to = point(end);
        if ((to - from).Magnitude() > MinimumLineLength) {
            lines.push_back({from, to, LineThickness});
        }
    };
    bool inRun = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < _hiddenLines.size(); ++i) {
        if (!_hiddenLines[i] && !inRun) {
            inRun = true;
            begin = i;
        } else if (_hiddenLines[i] && inRun) {
            inRun = false;
            close(begin, i);
        }
    }
    if (inRun) {
        close(begin, _hiddenLines.size());
    }
    if (lines.empty()) {
        Hidden = true;
    }
    return lines;
}

}  // namespace qzr::math
