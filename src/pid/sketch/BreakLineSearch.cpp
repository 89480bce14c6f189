/*
 * Works out which paths of a sheet line belong to the stretch that a click selects. Everything is
 * done with indices into the caller's list of paths. DetermineSegments groups touching paths, and
 * ResolveBreakLinePaths takes the clicked group, drops its free end nearest the click and walks
 * from the other ends across small gaps into further groups. Touching is judged with a tolerance,
 * but free ends are told apart by exact equality. Nothing is kept between calls, as the state of a
 * walk lives in a local Walk.
 */
#include "pid/sketch/BreakLineSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace qzr::pid::sketch {

namespace {

bool Same(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}

// Compares each axis on its own, limits included, so the accepted area is a square and a diagonal
// distance may exceed the tolerance.
bool Near(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) <= BreakLineSearch::Tolerance &&
           std::fabs(a.y - b.y) <= BreakLineSearch::Tolerance;
}

float Distance(Vector2 a, Vector2 b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Returns points.size() for an empty list, which callers must test before indexing. With equal
// distances the first point wins, because the comparison is strict.
std::size_t ClosestIndex(const std::vector<Vector2>& points, Vector2 point) {
    std::size_t best = points.size();
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = Distance(points[i], point);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Follows the line across gaps. A run entered by the same free end needs no second walk unless it is
// reached with more gaps left to follow: what a walk finds only grows with the gaps left, so the result is
// that of the plain walk while the work stays bounded by runs × ends × depth.
struct Walk {
    const std::vector<BreakLineSearch::Segment>& Segments;
    const std::vector<BreakLineSearch::Path>& Paths;
    // Free ends by segment, at the same index as in Segments.
    std::vector<std::vector<Vector2>> FreeEnds;
    // Maps a segment and the index of the free end it was entered by to the smallest depth at
    // which that happened.
    std::map<std::pair<std::size_t, std::size_t>, int> Entered;
    std::set<std::size_t> Found;

    void From(const std::vector<Vector2>& points, int depth) {
        // The depth counts the gaps already crossed; this limit ends the recursion.
        if (depth >= BreakLineSearch::_maxRecursionDepthToResolveAdditionalSegments) {
            return;
        }
        for (const Vector2 p : points) {
            for (std::size_t s = 0; s < Segments.size(); ++s) {
                // The test below also skips the segment just left: p is one of its own free ends.
                const std::vector<Vector2>& ends = FreeEnds[s];
                // Joined at p, not across a gap.
                if (std::any_of(ends.begin(), ends.end(), [&](Vector2 e) { return Same(e, p); })) {
                    continue;
                }
                const std::size_t closest = ClosestIndex(ends, p);
                // A segment without free ends, such as a closed ring, yields ends.size() and is
                // never entered. This test has to come before the distance, which indexes the
                // list.
                if (closest == ends.size() ||
                    Distance(ends[closest], p) >
                        BreakLineSearch::_allowedEdgePointDistanceToAddSegmentCondition) {
                    continue;
                }
                Found.insert(Segments[s].begin(), Segments[s].end());
                const auto key = std::make_pair(s, closest);
                const auto entered = Entered.find(key);
                // A smaller depth means more gaps left. An end entered at depth 1 is skipped when
                // reached again at depth 2, but walked anew at depth 0.
                if (entered != Entered.end() && entered->second <= depth) {
                    continue;
                }
                Entered[key] = depth;
                // Works on a copy because the full list is needed when the segment is entered
                // elsewhere. Without the entry end the walk goes on from the far ends only.
                std::vector<Vector2> others = ends;
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(closest));
                From(others, depth + 1);
            }
        }
    }
};

}  // namespace

bool BreakLineSearch::IsEmptyPath(const Path& path) {
    if (path.size() < 2) {
        return true;
    }
    // Compares with the first point, not with the neighbour, so a path that creeps away in tiny
    // steps isn't taken for empty.
    return std::all_of(path.begin(), path.end(), [&](Vector2 p) { return Near(p, path.front()); });
}

// Looks at the listed points only: two lines that cross between their points don't count as
// touching.
bool BreakLineSearch::PointIntersects(const Path& a, const Path& b) {
    for (const Vector2 p : a) {
        for (const Vector2 q : b) {
            if (Near(p, q)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<BreakLineSearch::Segment> BreakLineSearch::DetermineSegments(const std::vector<Path>& paths) {
    std::vector<Segment> segments;
    const auto holds = [](const Segment& s, std::size_t i) {
        return std::find(s.begin(), s.end(), i) != s.end();
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t at = segments.size();
        for (std::size_t s = 0; s < segments.size(); ++s) {
            if (holds(segments[s], i)) {
                at = s;
                break;
            }
        }
        if (at == segments.size()) {
            segments.push_back({i});
        }
        // Path i pulls in the later paths that touch it, and these pull in theirs when their turn
        // comes: a chain 0-1-2 grows from {0, 1} to {0, 1, 2}. Groups aren't merged, so with 0 and
        // 1 apart and 2 touching both the result is {0, 2} and {1, 2}.
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (!holds(segments[at], j) && PointIntersects(paths[i], paths[j])) {
                segments[at].push_back(j);
            }
        }
    }
    return segments;
}

std::vector<Vector2> BreakLineSearch::ResolvEdgepointsOfSegment(const Segment& segment,
                                                                const std::vector<Path>& paths) {
    std::vector<Vector2> ends;
    for (const std::size_t i : segment) {
        const Path& path = paths[i];
        if (!IsEmptyPath(path)) {
            ends.push_back(path.front());
            ends.push_back(path.back());
        }
    }
    std::vector<Vector2> free;
    for (const Vector2 e : ends) {
        // Each end finds itself, so a count of 1 means no other path ends there. Paths (0,0)-(5,0)
        // and (5,0)-(9,0) leave (0,0) and (9,0); a closed path leaves none.
        if (std::count_if(ends.begin(), ends.end(), [&](Vector2 o) { return Same(o, e); }) == 1) {
            free.push_back(e);
        }
    }
    return free;
}

Vector2 BreakLineSearch::ResolveClosestEdgePoint(const std::vector<Vector2>& points, Vector2 point) {
    const std::size_t i = ClosestIndex(points, point);
    // An empty list gives the origin, which looks like a real point. ResolveBreakLinePaths
    // therefore uses ClosestIndex, which tells the two apart.
    return i < points.size() ? points[i] : Vector2{0, 0};
}

std::vector<std::size_t> BreakLineSearch::ResolveAdditionalSegments(const std::vector<Vector2>& points,
                                                                    const std::vector<Segment>& segments,
                                                                    const std::vector<Path>& paths) {
    Walk walk{segments, paths, {}, {}, {}};
    for (const Segment& s : segments) {
        // Worked out once, in segment order, since the walk indexes this list by segment.
        walk.FreeEnds.push_back(ResolvEdgepointsOfSegment(s, paths));
    }
    walk.From(points, 0);
    return {walk.Found.begin(), walk.Found.end()};
}

std::vector<std::size_t> BreakLineSearch::ResolveBreakLinePaths(const std::vector<Segment>& segments,
                                                                const std::vector<Path>& paths,
                                                                std::size_t clicked, Vector2 clickPoint,
                                                                std::vector<std::size_t>* relevant) {
    const auto start = std::find_if(segments.begin(), segments.end(), [&](const Segment& s) {
        return std::find(s.begin(), s.end(), clicked) != s.end();
    });
    // A path in no segment gives an empty result and leaves `relevant` as it was.
    if (start == segments.end()) {
        return {};
    }
    std::vector<Vector2> ends = ResolvEdgepointsOfSegment(*start, paths);
    // Dropping the end nearest the click gives the direction: with ends at x = 0 and x = 10 and a
    // click at x = 2, the walk goes on from 10 only.
    const std::size_t nearest = ClosestIndex(ends, clickPoint);
    if (nearest < ends.size()) {
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(nearest));
    }
    // The clicked segment is taken whole, even where the walk finds nothing more. The set removes
    // duplicates and sorts the result.
    std::set<std::size_t> taken(start->begin(), start->end());
    for (const std::size_t i : ResolveAdditionalSegments(ends, segments, paths)) {
        taken.insert(i);
    }
    if (relevant != nullptr) {
        relevant->clear();
        for (std::size_t s = 0; s < segments.size(); ++s) {
            // One taken path is enough to make a segment relevant; the output holds indices into
            // `segments`, not path indices.
            if (std::any_of(segments[s].begin(), segments[s].end(),
                            [&](std::size_t i) { return taken.contains(i); })) {
                relevant->push_back(s);
            }
        }
    }
    return {taken.begin(), taken.end()};
}

}  // namespace qzr::pid::sketch
