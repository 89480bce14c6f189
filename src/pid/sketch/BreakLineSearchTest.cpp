// Which paths of a sheet line a break takes: whole runs of touching paths, the clicked run and what follows
// its far end across gaps of at most 20 units and at most ten gaps one after another, checked on lines of
// runs and against a plain walk of every way on random small sheets.
#include "pid/sketch/BreakLineSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace qzr::pid::sketch {
namespace {

using Path = BreakLineSearch::Path;
using Indices = std::vector<std::size_t>;

// Runs along the x axis: each run is `pieces` paths of 10 units, the runs `gap` apart.
std::vector<Path> Line(int runs, int pieces, float gap) {
    std::vector<Path> paths;
    float x = 0;
    for (int r = 0; r < runs; ++r) {
        for (int p = 0; p < pieces; ++p) {
            paths.push_back({{x, 0}, {x + 10, 0}});
            x += 10;
        }
        x += gap;
    }
    return paths;
}

Indices Range(std::size_t from, std::size_t to) {
    Indices out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(i);
    }
    return out;
}

TEST(BreakLineSearchTest, RunsFreeEndsAndEmptyPaths) {
    // A T of three paths meeting at (10, 0), a separate path, and a path whose points all coincide.
    const std::vector<Path> paths{{{0, 0}, {10, 0}},
                                  {{10, 0}, {20, 0}},
                                  {{10, 0}, {10, 10}},
                                  {{50, 0}, {60, 0}},
                                  {{5, 5}, {5, 5.00005F}}};
    EXPECT_TRUE(BreakLineSearch::IsEmptyPath(paths[4]));
    EXPECT_TRUE(BreakLineSearch::IsEmptyPath({{1, 1}}));
    EXPECT_FALSE(BreakLineSearch::IsEmptyPath(paths[0]));
    EXPECT_TRUE(BreakLineSearch::PointIntersects(paths[0], {{10.00005F, -0.00005F}, {30, 30}}));
    EXPECT_FALSE(BreakLineSearch::PointIntersects(paths[0], {{10.0002F, 0}, {30, 30}}));

    const auto segments = BreakLineSearch::DetermineSegments({paths[0], paths[1], paths[2], paths[3]});
    ASSERT_EQ(segments.size(), 2U);
    EXPECT_EQ(segments[0], (Indices{0, 1, 2}));
    EXPECT_EQ(segments[1], (Indices{3}));
    // The joint at (10, 0) occurs three times: only the three outer ends are free.
    EXPECT_EQ(BreakLineSearch::ResolvEdgepointsOfSegment(segments[0], paths),
              (std::vector<Vector2>{{0, 0}, {20, 0}, {10, 10}}));
    EXPECT_EQ(BreakLineSearch::ResolveClosestEdgePoint({{0, 0}, {4, 0}, {-4, 0}}, {2, 0}), (Vector2{0, 0}))
        << "the first of equally near points";
    EXPECT_EQ(BreakLineSearch::ResolveClosestEdgePoint({}, {2, 0}), (Vector2{0, 0}));

    // Grouping is not carried through later paths: a path that touches only a later member of an earlier
    // run starts a run of its own, which the later member joins too.
    const auto chain =
        BreakLineSearch::DetermineSegments({{{0, 0}, {10, 0}}, {{30, 0}, {40, 0}}, {{10, 0}, {30, 0}}});
    ASSERT_EQ(chain.size(), 2U);
    EXPECT_EQ(chain[0], (Indices{0, 2}));
    EXPECT_EQ(chain[1], (Indices{1, 2}));
}

TEST(BreakLineSearchTest, TheClickedRunAndWhatFollowsItsFarEndAreTaken) {
    // Three runs of two paths, 5 units apart: R1 = 0, 1; R2 = 2, 3; R3 = 4, 5.
    const std::vector<Path> paths = Line(3, 2, 5);
    const auto segments = BreakLineSearch::DetermineSegments(paths);
    ASSERT_EQ(segments.size(), 3U);
    struct Case {
        const char* name;
        std::size_t clicked;
        Vector2 at;
        Indices taken;
    };
    const Case cases[] = {
        {"R2 near its end towards R1", 2, {26, 0}, {2, 3, 4, 5}},
        {"R2 near its end towards R3", 3, {44, 0}, {0, 1, 2, 3}},
        {"R2 on its other path, near R1", 3, {27, 0}, {2, 3, 4, 5}},
        {"R1 near the line's start", 0, {1, 0}, {0, 1, 2, 3, 4, 5}},
        {"R3 near the line's end", 5, {79, 0}, {0, 1, 2, 3, 4, 5}},
        {"R3 near R2", 4, {51, 0}, {4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> relevant;
        EXPECT_EQ(BreakLineSearch::ResolveBreakLinePaths(segments, paths, c.clicked, c.at, &relevant),
                  c.taken)
            << c.name;
        std::set<std::size_t> expected;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            for (const std::size_t i : segments[s]) {
                if (std::find(c.taken.begin(), c.taken.end(), i) != c.taken.end()) {
                    expected.insert(s);
                }
            }
        }
        EXPECT_EQ(relevant, Indices(expected.begin(), expected.end())) << c.name;
    }
    EXPECT_TRUE(BreakLineSearch::ResolveBreakLinePaths(segments, paths, 9, {0, 0}).empty())
        << "a click on another line breaks nothing";
}

TEST(BreakLineSearchTest, GapsOfTwentyAreCrossedAndTenOfThemAtMost) {
    for (const auto& [gap, crossed] :
         {std::pair{20.0F, true}, std::pair{20.01F, false}, std::pair{0.5F, true}}) {
        const std::vector<Path> paths = Line(2, 1, gap);
        const auto taken = BreakLineSearch::ResolveBreakLinePaths(BreakLineSearch::DetermineSegments(paths),
                                                                  paths, 0, {0, 0});
        EXPECT_EQ(taken, crossed ? (Indices{0, 1}) : (Indices{0})) << "gap " << gap;
    }
    // Twelve runs of 30 units: a click on the first next to the line's start takes eleven; the twelfth stays.
    const std::vector<Path> twelve = Line(12, 3, 2);
    EXPECT_EQ(
        BreakLineSearch::ResolveBreakLinePaths(BreakLineSearch::DetermineSegments(twelve), twelve, 0, {1, 0}),
        Range(0, 33));
    // Runs shorter than a gap are reached across two gaps at once.
    const std::vector<Path> short_ = Line(12, 1, 2);
    EXPECT_EQ(
        BreakLineSearch::ResolveBreakLinePaths(BreakLineSearch::DetermineSegments(short_), short_, 0, {1, 0}),
        Range(0, 12));
}

// What the search must give, walked every way without shortcuts (fine for a handful of runs).
std::set<std::size_t> PlainWalk(const std::vector<Vector2>& points,
                                const std::vector<BreakLineSearch::Segment>& segments,
                                const std::vector<Path>& paths, int depth) {
    std::set<std::size_t> found;
    if (depth == BreakLineSearch::_maxRecursionDepthToResolveAdditionalSegments) {
        return found;
    }
    for (const Vector2 p : points) {
        for (const auto& s : segments) {
            std::vector<Vector2> ends = BreakLineSearch::ResolvEdgepointsOfSegment(s, paths);
            if (std::any_of(ends.begin(), ends.end(), [&](Vector2 e) { return e.x == p.x && e.y == p.y; })) {
                continue;
            }
            if (ends.empty()) {
                continue;
            }
            const Vector2 closest = BreakLineSearch::ResolveClosestEdgePoint(ends, p);
            if (std::hypot(static_cast<double>(closest.x) - p.x, static_cast<double>(closest.y) - p.y) >
                BreakLineSearch::_allowedEdgePointDistanceToAddSegmentCondition) {
                continue;
            }
            found.insert(s.begin(), s.end());
            ends.erase(std::find_if(ends.begin(), ends.end(),
                                    [&](Vector2 e) { return e.x == closest.x && e.y == closest.y; }));
            for (const std::size_t i : PlainWalk(ends, segments, paths, depth + 1)) {
                found.insert(i);
            }
        }
    }
    return found;
}

TEST(BreakLineSearchTest, TheSearchFindsWhatAPlainWalkOfEveryWayFinds) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 8);
    for (int sheet = 0; sheet < 40; ++sheet) {
        // Paths on a coarse grid, so that they touch, branch and leave small gaps.
        std::vector<Path> paths;
        for (int i = 0; i < 4; ++i) {
            paths.push_back({{coordinate(random) * 7.0F, coordinate(random) * 7.0F},
                             {coordinate(random) * 7.0F, coordinate(random) * 7.0F}});
        }
        const auto segments = BreakLineSearch::DetermineSegments(paths);
        const std::vector<Vector2> from{paths[0].front()};
        const std::set<std::size_t> expected = PlainWalk(from, segments, paths, 0);
        EXPECT_EQ(BreakLineSearch::ResolveAdditionalSegments(from, segments, paths),
                  Indices(expected.begin(), expected.end()))
            << "sheet " << sheet;
    }
}

}  // namespace
}  // namespace qzr::pid::sketch
