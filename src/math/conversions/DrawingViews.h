#pragma once

// The standard directions drawings are made from (the four compass elevations, plan views from above and
// below and eight isometric views), and straight drawing lines split into equal segments that are each
// visible or hidden.

#include <cstdint>
#include <string>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"

namespace qzr::math {

enum class ViewDirection : std::int32_t {
    FromNorth = 0,
    FromEast = 1,
    FromSouth = 2,
    FromWest = 3,
    FromTop = 4,
    FromBottom = 5,
    FromTopSouthWest = 6,
    FromTopSouthEast = 7,
    FromTopNorthWest = 8,
    FromTopNorthEast = 9,
    FromBottomSouthWest = 10,
    FromBottomSouthEast = 11,
    FromBottomNorthWest = 12,
    FromBottomNorthEast = 13
};

// A view direction as the drawing export turns engineering coordinates (a tilt about Y after a yaw
// about Z) and as the scene camera's Euler angles in degrees. A value outside the fourteen gives the
// identity and zero angles.
class CameraInfo {
public:
    // The elevation of the isometric views, in degrees.
    static constexpr double IsometricElevation = 35.264;

    explicit CameraInfo(ViewDirection viewDirection);

    Matrix4D Matrix;
    // Set by the user of the record.
    bool UseMatrix = false;
    Vector3D Depth;
    Vector3D SceneEuler;
};

// One piece of a drawing line, in drawing coordinates.
struct VhlLine {
    Vector2D StartPoint;
    Vector2D EndPoint;
    std::int32_t LineThickness = 0;
};

// A straight line of a drawing made of equal segments, each visible or hidden.
class VhlLineBlock {
public:
    // Runs shorter than this are dropped.
    static constexpr double MinimumLineLength = 0.0034;

    // Segment i runs from startPoint + i · segment to startPoint + (i + 1) · segment; hiddenLines[i]
    // tells whether it is hidden.
    VhlLineBlock(Vector2D startPoint, Vector2D segment, std::vector<bool> hiddenLines,
                 std::int32_t lineThickness, std::string name = {});

    // The visible runs in walking order; a block that yields none becomes hidden, and a hidden block
    // yields none.
    std::vector<VhlLine> Lines();

    const Vector2D StartPoint;
    const std::int32_t LineThickness;
    std::string Name;
    bool Hidden = false;

private:
    Vector2D _vector;
    std::vector<bool> _hiddenLines;
};

}  // namespace qzr::math
