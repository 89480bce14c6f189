#include "math/tracer/Tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

constexpr std::uint32_t Background = 0x00FFFFFFu;
constexpr std::uint32_t Ink = 0xFF000000u;

// A picture of width x height pixels, foreground where inside(x, y) holds.
std::vector<std::uint32_t> Draw(int width, int height, const std::function<bool(int, int)>& inside) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, Background);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (inside(x, y)) {
                pixels[x + y * width] = Ink;
            }
        }
    }
    return pixels;
}

bool InDisc(int x, int y, double cx, double cy, double r) {
    const double dx = x + 0.5 - cx;
    const double dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

bool InTriangle(int x, int y) {
    return y >= 10 && y < 34 && x >= 10 && x - 10 <= (y - 10);
}

Tracer TraceDrawing(int width, int height, const std::function<bool(int, int)>& inside) {
    Tracer tracer(Draw(width, height, inside), width, height);
    tracer.SetColor();
    tracer.Trace();
    return tracer;
}

// Each outline flattened into a closed polygon: corners as two straight pieces, curves sampled finely.
std::vector<std::vector<Vector2D>> Flatten(const std::vector<std::vector<Segment>>& curves) {
    std::vector<std::vector<Vector2D>> polygons;
    for (const auto& curve : curves) {
        std::vector<Vector2D> polygon;
        Vector2D start = curve.back().C2;
        for (const auto& segment : curve) {
            if (segment.Tag == CurveTag::Corner) {
                polygon.push_back(segment.C1);
                polygon.push_back(segment.C2);
            } else {
                for (int step = 1; step <= 32; ++step) {
                    polygon.push_back(Path::Bezier(step / 32.0, start, segment.C0, segment.C1, segment.C2));
                }
            }
            start = segment.C2;
        }
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

// Even-odd fill of all polygons, sampled at the pixel centres.
bool Covered(const std::vector<std::vector<Vector2D>>& polygons, double px, double py) {
    bool inside = false;
    for (const auto& polygon : polygons) {
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const Vector2D& a = polygon[i];
            const Vector2D& b = polygon[j];
            if ((a.Y > py) != (b.Y > py) && px < (b.X - a.X) * (py - a.Y) / (b.Y - a.Y) + a.X) {
                inside = !inside;
            }
        }
    }
    return inside;
}

double SignedArea(const std::vector<Vector2D>& polygon) {
    double area = 0.0;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        area += polygon[j].X * polygon[i].Y - polygon[i].X * polygon[j].Y;
    }
    return area / 2;
}

struct Coverage {
    int foreground = 0;
    int mismatched = 0;
    // Mismatched pixels none of whose four neighbours has the other colour: the outline strayed more
    // than a pixel from the boundary.
    int strayed = 0;
};

Coverage CompareCoverage(const Tracer& tracer, int width, int height,
                         const std::function<bool(int, int)>& inside) {
    const auto polygons = Flatten(tracer.CurveList);
    Coverage result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool expected = inside(x, y);
            result.foreground += expected ? 1 : 0;
            if (Covered(polygons, x + 0.5, y + 0.5) == expected) {
                continue;
            }
            ++result.mismatched;
            const auto other = [&](int nx, int ny) {
                return nx >= 0 && ny >= 0 && nx < width && ny < height && inside(nx, ny) != expected;
            };
            if (!other(x - 1, y) && !other(x + 1, y) && !other(x, y - 1) && !other(x, y + 1)) {
                ++result.strayed;
            }
        }
    }
    return result;
}

TEST(TracerTest, OutlinesCoverTheDrawnPixels) {
    const struct {
        const char* name;
        int width;
        int height;
        std::function<bool(int, int)> inside;
        std::size_t outlines;
        // The pixels the outlines must cover, when not all drawn ones survive.
        std::function<bool(int, int)> kept = nullptr;
    } drawings[] = {
        {"rectangle", 40, 30, [](int x, int y) { return x >= 7 && x < 31 && y >= 5 && y < 19; }, 1},
        {"disc", 50, 50, [](int x, int y) { return InDisc(x, y, 25, 24, 17.3); }, 1},
        {"ring", 60, 60, [](int x, int y) { return InDisc(x, y, 30, 30, 22) && !InDisc(x, y, 30, 30, 9.5); },
         2},
        // A letter P: a stem and a bowl with a counter.
        {"letter", 40, 50,
         [](int x, int y) {
             const bool stem = x >= 5 && x < 12 && y >= 4 && y < 45;
             const bool bowl = x >= 8 && InDisc(x, y, 16, 16, 12) && !InDisc(x, y, 16, 16, 5.5);
             return stem || bowl;
         },
         2},
        // A triangle with speckles of one and two pixels around it: the speckles are dropped.
        {"speckles", 48, 40,
         [](int x, int y) {
             const bool speckle = (x == 2 && y == 2) || (x == 40 && y == 5) || (x == 41 && y == 5) ||
                                  (x == 44 && y == 30) || (x == 44 && y == 31) || (x == 3 && y == 37);
             return InTriangle(x, y) || speckle;
         },
         1, InTriangle},
    };
    for (const auto& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        const Tracer tracer = TraceDrawing(drawing.width, drawing.height, drawing.inside);
        EXPECT_EQ(tracer.CurveList.size(), drawing.outlines);
        for (const auto& curve : tracer.CurveList) {
            for (const auto& segment : curve) {
                EXPECT_TRUE(segment.Tag == CurveTag::Corner || segment.Tag == CurveTag::CurveTo);
            }
        }
        const Coverage coverage = CompareCoverage(tracer, drawing.width, drawing.height,
                                                  drawing.kept ? drawing.kept : drawing.inside);
        EXPECT_EQ(coverage.strayed, 0);
        EXPECT_LE(coverage.mismatched, coverage.foreground / 20 + 2) << coverage.mismatched;
    }
}

TEST(TracerTest, ARectangleKeepsItsFourCornersExactly) {
    const Tracer tracer =
        TraceDrawing(30, 20, [](int x, int y) { return x >= 4 && x < 24 && y >= 3 && y < 15; });
    ASSERT_EQ(tracer.CurveList.size(), 1u);
    const auto& curve = tracer.CurveList[0];
    ASSERT_EQ(curve.size(), 4u);
    std::vector<std::pair<double, double>> corners;
    for (const auto& segment : curve) {
        EXPECT_EQ(segment.Tag, CurveTag::Corner);
        corners.emplace_back(segment.C1.X, segment.C1.Y);
    }
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<double, double>> expected = {{4, 3}, {4, 15}, {24, 3}, {24, 15}};
    EXPECT_EQ(corners, expected);
}

TEST(TracerTest, SmallOutlinesAreDroppedAndTheirInsideIsNotTracedAgain) {
    // A single pixel (area 1) and a domino (area 2) give nothing; a 3 x 3 block gives one outline.
    EXPECT_TRUE(TraceDrawing(5, 5, [](int x, int y) { return x == 2 && y == 2; }).CurveList.empty());
    EXPECT_TRUE(TraceDrawing(5, 5, [](int x, int y) { return x >= 1 && x < 3 && y == 2; }).CurveList.empty());
    EXPECT_EQ(
        TraceDrawing(5, 5, [](int x, int y) { return x >= 1 && x < 4 && y >= 1 && y < 4; }).CurveList.size(),
        1u);
    // A block with a one-pixel hole: the hole (area 1) is dropped, the block stays.
    EXPECT_EQ(
        TraceDrawing(7, 7,
                     [](int x, int y) { return x >= 1 && x < 6 && y >= 1 && y < 6 && !(x == 3 && y == 3); })
            .CurveList.size(),
        1u);
    EXPECT_TRUE(TraceDrawing(6, 4, [](int, int) { return false; }).CurveList.empty());
}

TEST(TracerTest, HolesAreSeparateOutlinesWoundTheOtherWay) {
    const Tracer tracer = TraceDrawing(14, 14, [](int x, int y) {
        return x >= 2 && x < 12 && y >= 2 && y < 12 && !(x >= 5 && x < 9 && y >= 5 && y < 9);
    });
    ASSERT_EQ(tracer.CurveList.size(), 2u);
    const auto polygons = Flatten(tracer.CurveList);
    const double outer = SignedArea(polygons[0]);
    const double hole = SignedArea(polygons[1]);
    EXPECT_NEAR(std::fabs(outer), 100, 2);
    // A hole this small comes out rounded.
    EXPECT_GT(std::fabs(hole), 12);
    EXPECT_LE(std::fabs(hole), 16);
    EXPECT_LT(outer * hole, 0);
}

TEST(TracerTest, CornerOnlyTouchingPixelsFollowTheTurnPolicy) {
    // Two pixels touching at one corner, nothing else near: the neighbourhood is mostly background.
    Tracer tracer(Draw(6, 6, [](int x, int y) { return (x == 2 && y == 2) || (x == 3 && y == 3); }), 6, 6);
    tracer.SetColor();
    EXPECT_FALSE(tracer.Majority(3, 3));

    const auto walk = [&](TurnPolicy policy) {
        const TurnPolicy saved = Tracer::TurnPolicy;
        Tracer::TurnPolicy = policy;
        const Tracer work = tracer.Copy();
        Path path = work.FindPath(tracer, {2, 2}, 1.0, 0.2);
        Tracer::TurnPolicy = saved;
        return path;
    };
    // The rarer colour is the foreground, so Minority joins the two pixels into one outline ...
    const Path joined = walk(TurnPolicy::Minority);
    EXPECT_EQ(joined.Length, 8);
    EXPECT_EQ(joined.Area, 2);
    EXPECT_EQ(joined.Sign, "+");
    EXPECT_EQ(joined.MaxX, 4);
    EXPECT_EQ(joined.MaxY, 4);
    // ... and Majority walks round the first pixel alone.
    const Path single = walk(TurnPolicy::Majority);
    EXPECT_EQ(single.Length, 4);
    EXPECT_EQ(single.Area, 1);
    EXPECT_EQ(walk(TurnPolicy::Black).Length, 8);
    EXPECT_EQ(walk(TurnPolicy::White).Length, 4);
}

TEST(TracerTest, SetColorChoosesTheForeground) {
    const std::uint32_t red = 0xFFFF0000u;
    const std::uint32_t blue = 0xFF0000FFu;
    // Row y = 0: transparent white, opaque white, red, blue.
    Tracer tracer({Background, 0xFFFFFFFFu, red, blue}, 4, 1);
    // Made over a grid, only opaque white is background.
    EXPECT_TRUE(tracer.At(0, 0));
    EXPECT_FALSE(tracer.At(1, 0));
    EXPECT_TRUE(tracer.At(2, 0));

    tracer.SetColor(red);
    EXPECT_FALSE(tracer.At(0, 0));
    EXPECT_FALSE(tracer.At(1, 0));
    EXPECT_TRUE(tracer.At(2, 0));
    EXPECT_FALSE(tracer.At(3, 0));

    tracer.SetColor();
    EXPECT_FALSE(tracer.At(0, 0));
    EXPECT_TRUE(tracer.At(1, 0));
    EXPECT_TRUE(tracer.At(2, 0));
    EXPECT_TRUE(tracer.At(3, 0));
    EXPECT_FALSE(tracer.At(4, 0));
    EXPECT_FALSE(tracer.At(-1, 0));

    EXPECT_EQ(Tracer::ToUint(types::Color32(0x12, 0x34, 0x56, 0x78)), 0x78123456u);
    EXPECT_EQ(Tracer::ToUint(types::Color32(255, 255, 255, 0)), Background);
}

TEST(TracerTest, SetColorNeedsTheKeptPicture) {
    Tracer tracer(3, 3);
    try {
        tracer.SetColor();
        FAIL() << "no error";
    } catch (const base::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Bitmap can not be null. Tracer(uint[,] bitmap) must be called first.");
    }
    EXPECT_THROW(tracer.Copy().SetColor(0u), base::InvalidOperationError);
    EXPECT_THROW(Tracer(std::vector<std::uint32_t>(5), 2, 3), base::ArgumentError);
}

TEST(TracerTest, TracingTwiceGivesTheSameOutlinesAndLeavesTheForeground) {
    const auto inside = [](int x, int y) { return InDisc(x, y, 20, 20, 12) || (x > 30 && y > 30); };
    Tracer tracer(Draw(40, 40, inside), 40, 40);
    tracer.SetColor();
    tracer.Trace();
    const auto first = tracer.CurveList;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(tracer.At(x, y), inside(x, y));
        }
    }
    tracer.Trace();
    ASSERT_EQ(tracer.CurveList.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(tracer.CurveList[i].size(), first[i].size());
        for (std::size_t j = 0; j < first[i].size(); ++j) {
            EXPECT_TRUE(tracer.CurveList[i][j].C2.Equals(first[i][j].C2));
            EXPECT_EQ(tracer.CurveList[i][j].Tag, first[i][j].Tag);
        }
    }
}

TEST(TracerTest, FindNextScansRowByRowFromTheStart) {
    Tracer tracer(Draw(70, 3, [](int x, int y) { return (x == 65 && y == 0) || (x == 1 && y == 2); }), 70, 3);
    tracer.SetColor();
    Vector2I found;
    ASSERT_TRUE(tracer.FindNext({0, 0}, found));
    EXPECT_EQ(found.X, 65);
    EXPECT_EQ(found.Y, 0);
    ASSERT_TRUE(tracer.FindNext({66, 0}, found));
    EXPECT_EQ(found.X, 1);
    EXPECT_EQ(found.Y, 2);
    EXPECT_FALSE(tracer.FindNext({2, 2}, found));
}

}  // namespace
}  // namespace qzr::math
