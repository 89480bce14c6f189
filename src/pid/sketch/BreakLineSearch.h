#pragma once

// Which paths of a sheet line a break line takes over. A line element is drawn as several paths; paths
// that touch form runs, and runs follow one another across small gaps. Breaking at a clicked path takes
// its whole run and every run that continues from the run's far end (the end away from the click), across
// at most ten gaps of at most 20 units one after another; the runs before its near end stay with the
// element. No path is cut: the break always falls between whole paths.
//
// Paths are given by their points in view coordinates, in drawing order, and named by their index.

#include <cstddef>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::pid::sketch {

using math::types::Vector2;

class BreakLineSearch {
public:
    using Path = std::vector<Vector2>;
    // A run of connected paths: indices into the path list, in the order they were found.
    using Segment = std::vector<std::size_t>;

    // The largest gap, in view units, across which the line is followed.
    static constexpr float _allowedEdgePointDistanceToAddSegmentCondition = 20.0F;
    // The most gaps followed one after another from one free end.
    static constexpr int _maxRecursionDepthToResolveAdditionalSegments = 10;
    // Points this close in both coordinates are one point.
    static constexpr float Tolerance = 1e-4F;

    // Fewer than two points, or all within the tolerance of each other: a path without ends.
    static bool IsEmptyPath(const Path& path);
    // Some point of the one lies within the tolerance of some point of the other.
    static bool PointIntersects(const Path& a, const Path& b);
    // The runs, in the order of their first paths: each path joins the first run that holds it (or a new
    // one), which then takes every later path that touches it. A path may stand in several runs.
    static std::vector<Segment> DetermineSegments(const std::vector<Path>& paths);
    // The end points of the run's paths that occur once among them (the others are joints), in order.
    static std::vector<Vector2> ResolvEdgepointsOfSegment(const Segment& segment,
                                                          const std::vector<Path>& paths);
    // The point nearest to `point`, the first of equally near ones; (0, 0) for no points.
    static Vector2 ResolveClosestEdgePoint(const std::vector<Vector2>& points, Vector2 point);
    // The paths of the runs that continue from the points across gaps, each path once, by index.
    static std::vector<std::size_t> ResolveAdditionalSegments(const std::vector<Vector2>& points,
                                                              const std::vector<Segment>& segments,
                                                              const std::vector<Path>& paths);
    // The paths a break at `clicked` (clicked at `clickPoint`) takes, by index in ascending order; empty
    // when no run holds the clicked path. `relevant` receives the runs that hold any of them, in order.
    static std::vector<std::size_t> ResolveBreakLinePaths(const std::vector<Segment>& segments,
                                                          const std::vector<Path>& paths, std::size_t clicked,
                                                          Vector2 clickPoint,
                                                          std::vector<std::size_t>* relevant = nullptr);
};

}  // namespace qzr::pid::sketch
