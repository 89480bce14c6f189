#include "math/tracer/Tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include "testing/base/PotraceSvg.h"
#include "testing/base/RunCommand.h"

// The command-line tracer `potrace` implements the same published algorithm independently; traced
// with the same settings, both must find the same outlines with the same segments and points.

namespace qzr::math {
namespace {

using Inside = std::function<bool(int, int)>;

using qzr::testing::CommandOutput;

class ScopedSettings {
public:
    ScopedSettings(double cornerThreshold, bool optimizeCurves, int turdSize = 2)
        : _cornerThreshold(Tracer::CornerThreshold),
          _optimizeCurves(Tracer::OptimizeCurves),
          _turdSize(Tracer::TurdSize) {
        Tracer::CornerThreshold = cornerThreshold;
        Tracer::OptimizeCurves = optimizeCurves;
        Tracer::TurdSize = turdSize;
    }
    ~ScopedSettings() {
        Tracer::CornerThreshold = _cornerThreshold;
        Tracer::OptimizeCurves = _optimizeCurves;
        Tracer::TurdSize = _turdSize;
    }

private:
    double _cornerThreshold;
    bool _optimizeCurves;
    int _turdSize;
};

using Outlines = qzr::testing::PotraceOutlines<Vector2D>;

Outlines ReadTrace(const Tracer& tracer) {
    Outlines result;
    for (const auto& curve : tracer.CurveList) {
        result.counts.push_back(static_cast<int>(curve.size()));
        for (const auto& segment : curve) {
            if (segment.Tag == CurveTag::CurveTo) {
                result.points.push_back(segment.C0);
            }
            result.points.push_back(segment.C1);
            result.points.push_back(segment.C2);
        }
    }
    std::sort(result.counts.begin(), result.counts.end());
    return result;
}

class TracerPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CommandOutput("command -v potrace").empty()) {
            FAIL() << "potrace is not installed (scripts/setup installs it)";
        }
        _directory = std::filesystem::temp_directory_path() / ("qzr-tracer-peer-" + std::to_string(getpid()));
        std::filesystem::create_directories(_directory);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
    }

    // Traces the drawing with both tracers and compares the segment counts of all outlines.
    void Compare(const char* name, int width, int height, const Inside& inside, const std::string& options) {
        SCOPED_TRACE(name);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x00FFFFFFu);
        const std::filesystem::path pbm = _directory / (std::string(name) + ".pbm");
        {
            std::ofstream out(pbm);
            out << "P1\n" << width << ' ' << height << '\n';
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool set = inside(x, y);
                    if (set) {
                        pixels[x + y * width] = 0xFF000000u;
                    }
                    out << (set ? '1' : '0') << (x + 1 < width ? " " : "\n");
                }
            }
        }
        const std::string svg =
            CommandOutput("potrace -b svg -z minority " + options + " -o - '" + pbm.string() + "'");
        ASSERT_NE(svg.find("<svg"), std::string::npos) << svg;

        Tracer tracer(std::move(pixels), width, height);
        tracer.SetColor();
        tracer.Trace();
        const Outlines ours = ReadTrace(tracer);
        const Outlines theirs = qzr::testing::ReadPotraceSvg<Vector2D>(svg, height);
        EXPECT_EQ(ours.counts.size(), theirs.counts.size());
        EXPECT_EQ(ours.counts, theirs.counts);
        // potrace writes tenths of a pixel, rounded.
        ASSERT_EQ(ours.points.size(), theirs.points.size());
        EXPECT_EQ(qzr::testing::UnmatchedPoints(ours.points, theirs.points, 0.06), 0);
    }

    std::filesystem::path _directory;
};

bool InDisc(int x, int y, double cx, double cy, double r) {
    const double dx = x + 0.5 - cx;
    const double dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

struct Drawing {
    const char* name;
    int width;
    int height;
    Inside inside;
};

std::vector<Drawing> Drawings() {
    // Noise with many diagonal contacts and tiny islands: every turn-policy decision and every
    // dropped speckle shows in the counts.
    auto noise = std::make_shared<std::vector<bool>>();
    std::mt19937 random(12345);
    for (int i = 0; i < 80 * 60; ++i) {
        noise->push_back(random() % 100 < 45);
    }
    auto blobs = std::make_shared<std::vector<bool>>();
    for (int i = 0; i < 120 * 90; ++i) {
        blobs->push_back(random() % 100 < 50);
    }
    // Smooth the second noise picture into blobs by majority voting.
    for (int pass = 0; pass < 4; ++pass) {
        auto next = *blobs;
        for (int y = 1; y < 89; ++y) {
            for (int x = 1; x < 119; ++x) {
                int votes = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        votes += (*blobs)[(x + dx) + (y + dy) * 120] ? 1 : 0;
                    }
                }
                next[x + y * 120] = votes >= 5;
            }
        }
        *blobs = next;
    }
    return {
        {"rectangle", 40, 30, [](int x, int y) { return x >= 7 && x < 31 && y >= 5 && y < 19; }},
        {"disc", 60, 60, [](int x, int y) { return InDisc(x, y, 30, 29, 23.3); }},
        {"ring", 70, 70,
         [](int x, int y) { return InDisc(x, y, 35, 35, 30) && !InDisc(x, y, 35, 35, 12.5); }},
        {"letter", 40, 50,
         [](int x, int y) {
             const bool stem = x >= 5 && x < 12 && y >= 4 && y < 45;
             const bool bowl = x >= 8 && InDisc(x, y, 16, 16, 12) && !InDisc(x, y, 16, 16, 5.5);
             return stem || bowl;
         }},
        {"speckles", 48, 40,
         [](int x, int y) {
             const bool triangle = y >= 10 && y < 34 && x >= 10 && x - 10 <= (y - 10);
             const bool speckle = (x == 2 && y == 2) || (x == 40 && y == 5) || (x == 41 && y == 5) ||
                                  (x == 44 && y == 30) || (x == 44 && y == 31) || (x == 3 && y == 37);
             return triangle || speckle;
         }},
        {"noise", 80, 60, [noise](int x, int y) { return (*noise)[x + y * 80]; }},
        {"blobs", 120, 90, [blobs](int x, int y) { return (*blobs)[x + y * 120]; }},
    };
}

TEST_F(TracerPeerTest, SameOutlinesAndSegmentsAsPotraceWithTheFixedSettings) {
    for (const auto& drawing : Drawings()) {
        Compare(drawing.name, drawing.width, drawing.height, drawing.inside, "-t 2 -a 1 -O 0.2");
    }
}

// With every vertex a corner and no joining, the segments are the optimal polygon's vertices.
TEST_F(TracerPeerTest, SamePolygonsAsPotrace) {
    const ScopedSettings settings(0.0, false);
    for (const auto& drawing : Drawings()) {
        Compare(drawing.name, drawing.width, drawing.height, drawing.inside, "-t 2 -a 0 -n");
    }
}

// Without dropping, outlines of one and two pixels go through every stage too.
TEST_F(TracerPeerTest, TinyOutlinesLikePotraceWhenNothingIsDropped) {
    const ScopedSettings settings(1.0, true, 0);
    for (const auto& drawing : Drawings()) {
        if (std::string(drawing.name) == "noise" || std::string(drawing.name) == "speckles") {
            Compare(drawing.name, drawing.width, drawing.height, drawing.inside, "-t 0 -a 1 -O 0.2");
        }
    }
}

// The ambiguous corners of the noise picture decide differently under each policy. Compared as
// polygons: the curve stages would add nothing here, and they can differ from potrace where a
// perfectly symmetric curve meets a rounding tie that the two programs break differently.
TEST_F(TracerPeerTest, TurnPoliciesLikePotrace) {
    const ScopedSettings settings(0.0, false);
    const TurnPolicy saved = Tracer::TurnPolicy;
    const struct {
        TurnPolicy policy;
        const char* option;
    } policies[] = {{TurnPolicy::Majority, "majority"},
                    {TurnPolicy::Black, "black"},
                    {TurnPolicy::White, "white"},
                    {TurnPolicy::Right, "right"}};
    for (const auto& p : policies) {
        SCOPED_TRACE(p.option);
        Tracer::TurnPolicy = p.policy;
        for (const auto& drawing : Drawings()) {
            if (std::string(drawing.name) == "noise" || std::string(drawing.name) == "blobs") {
                Compare(drawing.name, drawing.width, drawing.height, drawing.inside,
                        std::string("-t 2 -a 0 -n -z ") + p.option);
            }
        }
    }
    Tracer::TurnPolicy = saved;
}

}  // namespace
}  // namespace qzr::math
