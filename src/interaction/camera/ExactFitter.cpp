#include "interaction/camera/ExactFitter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "interaction/camera/CameraController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"

namespace qzr::interaction {

using math::types::Bounds;
using math::types::Vector2;
using math::types::Vector3;

namespace {

constexpr float kDegToRad = 3.14159265358979F / 180.0F;
constexpr float kRestDistance = 0.01F;
constexpr int kMaxIterations = 16;

}  // namespace

std::array<Vector3, 8> ExactFitter::Corners(const Bounds& box) {
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        corners[static_cast<std::size_t>(i)] = {box.center.x + ((i & 1) ? box.extents.x : -box.extents.x),
                                                box.center.y + ((i & 2) ? box.extents.y : -box.extents.y),
                                                box.center.z + ((i & 4) ? box.extents.z : -box.extents.z)};
    }
    return corners;
}

float ExactFitter::MoveBy(const Vector3& offset) {
    _camera.SetPosition(_camera.Position() + offset);
    return offset.magnitude();
}

template <class Step>
float ExactFitter::IterateWhileCameraMovingOrLimitReached(Step step) {
    float total = 0.0F;
    for (int i = 0; i < kMaxIterations; ++i) {
        const float moved = step();
        total += moved;
        if (moved <= kRestDistance) {
            break;
        }
    }
    return total;
}

ExactFitter::BoundsEdgePoints ExactFitter::FindViewEdgePoints(const Bounds& box) const {
    const engine::Camera& camera = *_camera.CameraComponent();
    BoundsEdgePoints e;
    bool first = true;
    for (const Vector3& corner : Corners(box)) {
        const Vector3 p3 = camera.WorldToScreenPoint(corner);
        const Vector2 p{p3.x, p3.y};
        if (first) {
            e.Top = e.Bottom = e.Left = e.Right = corner;
            e.TopScreen = e.BottomScreen = e.LeftScreen = e.RightScreen = p;
            first = false;
            continue;
        }
        if (p.y > e.TopScreen.y) {
            e.Top = corner;
            e.TopScreen = p;
        }
        if (p.y < e.BottomScreen.y) {
            e.Bottom = corner;
            e.BottomScreen = p;
        }
        if (p.x > e.RightScreen.x) {
            e.Right = corner;
            e.RightScreen = p;
        }
        if (p.x < e.LeftScreen.x) {
            e.Left = corner;
            e.LeftScreen = p;
        }
    }
    return e;
}

float ExactFitter::FitExactHorizontal(const Bounds& box) {
    const engine::Camera& camera = *_camera.CameraComponent();
    const BoundsEdgePoints e = FindViewEdgePoints(box);
    const int half = camera.pixelWidth() / 2;
    const float x = e.LeftScreen.x + ((half - e.LeftScreen.x) + (half - e.RightScreen.x)) / 2.0F;
    const math::types::Ray ray = camera.ScreenPointToRay({x, e.LeftScreen.y, 0.0F});
    const float d = Vector3::Distance(ray.origin(), e.Left);
    return MoveBy(e.Left - (ray.origin() + ray.direction().normalized() * d));
}

float ExactFitter::FitExactVertical(const Bounds& box) {
    const engine::Camera& camera = *_camera.CameraComponent();
    const BoundsEdgePoints e = FindViewEdgePoints(box);
    const int half = camera.pixelHeight() / 2;
    const float y = e.BottomScreen.y + ((half - e.BottomScreen.y) + (half - e.TopScreen.y)) / 2.0F;
    const math::types::Ray ray = camera.ScreenPointToRay({e.BottomScreen.x, y, 0.0F});
    const float d = Vector3::Distance(ray.origin(), e.Bottom);
    return MoveBy(e.Bottom - (ray.origin() + ray.direction().normalized() * d));
}

float ExactFitter::FitExactZoom(const Bounds& box) {
    const engine::Camera& camera = *_camera.CameraComponent();
    const BoundsEdgePoints e = FindViewEdgePoints(box);
    const auto w = static_cast<float>(camera.pixelWidth());
    const auto h = static_cast<float>(camera.pixelHeight());
    float margin = e.LeftScreen.x;
    float size = w;
    Vector2 screen = e.LeftScreen;
    Vector3 corner = e.Left;
    auto consider = [&](float m, float s, const Vector2& sp, const Vector3& c) {
        if (m < margin) {
            margin = m;
            size = s;
            screen = sp;
            corner = c;
        }
    };
    consider(w - e.RightScreen.x, w, e.RightScreen, e.Right);
    consider(e.BottomScreen.y, h, e.BottomScreen, e.Bottom);
    consider(h - e.TopScreen.y, h, e.TopScreen, e.Top);
    const math::types::Ray ray = camera.ScreenPointToRay({screen.x, screen.y, 0.0F});
    const float d = Vector3::Distance(ray.origin(), corner);
    float step = 2.0F * (margin / size) * d;
    if (step > 0.0F) {
        // The step brings the chosen corner to its edge. Where another corner lies nearer the camera at
        // about the same place on the screen (a flat box seen almost edge-on, whose top and bottom margins
        // are equal after centring), that corner would leave the view first, or even end up behind the
        // camera, where its projection means nothing and the next steps run away. Going in stops where
        // the first corner reaches an edge.
        step = std::min(step, ForwardRoom(box));
    }
    return MoveBy(_camera.Forward() * step);
}

float ExactFitter::ForwardRoom(const Bounds& box) const {
    const engine::Camera& camera = *_camera.CameraComponent();
    float room = INFINITY;
    for (const Vector3& corner : Corners(box)) {
        const Vector3 viewport = camera.WorldToViewportPoint(corner);
        const float depth = viewport.z;
        if (camera.orthographic()) {
            room = std::min(room, depth - _camera.NearClipPlane());
            continue;
        }
        // A corner at depth z and normalised device offset n reaches the edge at depth z·|n|.
        const float offset = std::max(std::abs(2.0F * viewport.x - 1.0F), std::abs(2.0F * viewport.y - 1.0F));
        room = std::min(room, depth * (1.0F - offset));
    }
    return std::max(room, 0.0F);
}

bool ExactFitter::PlaceAtRest(const Bounds& box) {
    const engine::Camera& camera = *_camera.CameraComponent();
    if (camera.orthographic() || camera.pixelWidth() <= 0 || camera.pixelHeight() <= 0) {
        return false;
    }
    const double tv = std::tan(static_cast<double>(_camera.VerticalFov()) * kDegToRad / 2.0);
    const double th = tv * camera.pixelWidth() / camera.pixelHeight();
    if (!(tv > 0.0) || !std::isfinite(tv)) {
        return false;
    }
    // Corners in the camera's frame around its present place; the camera moves by a along Right, b along
    // Up and c along Forward. A corner (x, y, z) is inside the view when |x − a| ≤ th·(z − c) and
    // |y − b| ≤ tv·(z − c). Across the view, the corners allow c ≤ (min(x + th·z) − max(x − th·z)) / 2th,
    // reached with a halfway between the two; up and down likewise. The nearer limit wins and fills its
    // pair of edges; along the other direction the box is centred between the two extreme corners.
    const Vector3 origin = _camera.Position();
    const Vector3 right = _camera.Right();
    const Vector3 up = _camera.Up();
    const Vector3 forward = _camera.Forward();
    struct Local {
        double x, y, z;
    };
    std::array<Local, 8> local;
    double leftMost = -INFINITY, rightMost = INFINITY, lowMost = -INFINITY, highMost = INFINITY;
    const auto corners = Corners(box);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3 offset = corners[i] - origin;
        local[i] = {Vector3::Dot(offset, right), Vector3::Dot(offset, up), Vector3::Dot(offset, forward)};
        leftMost = std::max(leftMost, local[i].x - th * local[i].z);
        rightMost = std::min(rightMost, local[i].x + th * local[i].z);
        lowMost = std::max(lowMost, local[i].y - tv * local[i].z);
        highMost = std::min(highMost, local[i].y + tv * local[i].z);
    }
    const double across = (rightMost - leftMost) / (2.0 * th);
    const double upright = (highMost - lowMost) / (2.0 * tv);
    const double c = std::min(across, upright);
    double a = (leftMost + rightMost) / 2.0;
    double b = (lowMost + highMost) / 2.0;
    // Centres the slack direction: the screen offsets of the extreme corners become opposite. Their sum
    // falls as the camera moves towards positive offsets, so halving the allowed range finds the place.
    auto centre = [&](double low, double high, auto coordinate, double tangent) {
        auto sum = [&](double shift) {
            double most = -INFINITY, least = INFINITY;
            for (const Local& corner : local) {
                const double s = (coordinate(corner) - shift) / (tangent * (corner.z - c));
                most = std::max(most, s);
                least = std::min(least, s);
            }
            return most + least;
        };
        for (int i = 0; i < 100 && high - low > 1e-9 * (1.0 + std::abs(low)); ++i) {
            const double middle = (low + high) / 2.0;
            (sum(middle) > 0.0 ? low : high) = middle;
        }
        return (low + high) / 2.0;
    };
    if (across < upright) {
        b = centre(
            lowMost + tv * c, highMost - tv * c, [](const Local& l) { return l.y; }, tv);
    } else if (upright < across) {
        a = centre(
            leftMost + th * c, rightMost - th * c, [](const Local& l) { return l.x; }, th);
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
        return false;
    }
    _camera.SetPosition(origin + right * static_cast<float>(a) + up * static_cast<float>(b) +
                        forward * static_cast<float>(c));
    return true;
}

float ExactFitter::ExactFit(const Bounds& box) {
    const float d0 = Vector3::Distance(_camera.Position(), box.center);
    const float r = std::max(_camera.NearClipPlane() + 0.01F, 3.0F * box.extents.magnitude());
    const float t = std::tan(_camera.VerticalFov() * kDegToRad / 2.0F);
    _camera.SetPosition(box.center - _camera.Forward() * (0.5F * r / t));
    // Centring and zooming one after the other settle slowly, or not at all, on a box seen almost edge-on,
    // whose near corners swing across the screen with every move and whose far corners barely move: a
    // perspective camera goes straight to the place where the steps would rest. The steps remain for an
    // orthographic camera.
    const bool placed = PlaceAtRest(box);
    for (int i = 0; !placed && i < kMaxIterations; ++i) {
        const Vector3 before = _camera.Position();
        IterateWhileCameraMovingOrLimitReached([&] { return FitExactHorizontal(box); });
        IterateWhileCameraMovingOrLimitReached([&] { return FitExactVertical(box); });
        IterateWhileCameraMovingOrLimitReached([&] { return FitExactZoom(box); });
        if (Vector3::Distance(before, _camera.Position()) <= kRestDistance) {
            break;
        }
    }
    const Vector3 forward = _camera.Forward();
    const Vector3 nearPoint = _camera.Position() + forward * _camera.NearClipPlane();
    bool inFront = false;
    bool behind = false;
    float largest = -INFINITY;
    for (const Vector3& corner : Corners(box)) {
        const float side = Vector3::Dot(forward, corner - nearPoint);
        inFront = inFront || side > 0.0F;
        behind = behind || side < 0.0F;
        largest = std::max(largest, Vector3::Dot(forward, nearPoint - corner));
    }
    if (inFront && behind) {
        _camera.SetPosition(_camera.Position() - forward * largest);
    }
    const float d1 = Vector3::Distance(_camera.Position(), box.center);
    _camera.SetTarget(box.center);
    return d1 == 0.0F ? 0.0F : std::abs(d1 - std::abs(d0)) / std::abs(d1);
}

// ---- the fitting operations of the movement controllers

float CameraController::Fit(const Bounds& box) {
    return ExactFitter(MainCamera()).ExactFit(box);
}

math::types::Rect CameraController::CalculateBoundsRectOnProjectPlane(const Bounds& box) const {
    IMainCameraInterface& camera = MainCamera();
    const Vector3 right = camera.Right();
    const Vector3 up = camera.Up();
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const Vector3& corner : ExactFitter::Corners(box)) {
        const Vector3 offset = corner - box.center;
        const float x = Vector3::Dot(Vector3::ProjectOnPlane(offset, up), right);
        const float y = Vector3::Dot(Vector3::ProjectOnPlane(offset, right), up);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

float CameraController::GetMaxCornerCenterForwardDistance(const Bounds& box) const {
    const Vector3 forward = MainCamera().Forward();
    float largest = -INFINITY;
    for (const Vector3& corner : ExactFitter::Corners(box)) {
        largest = std::max(largest, Vector3::Dot(forward, corner - box.center));
    }
    return largest;
}

float CameraController::FitToObjectCenter(const Bounds& box) {
    IMainCameraInterface& camera = MainCamera();
    const float d0 = Vector3::Distance(camera.Position(), box.center);
    const float t = std::tan(camera.VerticalFov() * kDegToRad / 2.0F);
    const float a = camera.AspectRatio();
    const math::types::Rect rect = CalculateBoundsRectOnProjectPlane(box);
    float k = d0 * 2.0F * t;
    if (rect.height > 0.0F && rect.width / rect.height > a) {
        k = rect.width > 0.0F ? k * a / rect.width : k;
    } else if (rect.height > 0.0F) {
        k = k / rect.height;
    }
    const float c = GetMaxCornerCenterForwardDistance(box);
    const Vector3 direction = camera.Position().normalized();
    float s = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        const float component = std::abs(direction[axis]);
        if (component != 0.0F) {
            s = std::min(s, box.extents[axis] / component);
        }
    }
    if (!std::isfinite(s)) {
        s = 0.0F;
    }
    const float m = std::max(camera.NearClipPlane() + 0.01F, k != 0.0F ? std::abs((d0 + s - c) / k) : 0.0F);
    const float D = std::abs(c + m);
    camera.SetPosition(box.center - camera.Forward() * D);
    camera.SetTarget(box.center);
    return D == 0.0F ? 0.0F : std::abs(D - std::abs(d0)) / D;
}

}  // namespace qzr::interaction
