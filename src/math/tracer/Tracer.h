#pragma once

// Turns a two-colour picture into closed outlines made of corners and cubic Bézier curves, for the
// vector form of drawings made from the 3D view.
//
// Coordinates are pixel units: x along the picture's width, y along its height (downwards in a
// drawing); outline points lie on pixel corners, pixel (x, y) being the unit square from (x, y) to
// (x + 1, y + 1).

#include <cstdint>
#include <optional>
#include <vector>

#include "math/algebra/Vector2I.h"
#include "math/tracer/CurveTag.h"
#include "math/tracer/Path.h"
#include "math/tracer/Segment.h"
#include "math/tracer/TurnPolicy.h"
#include "math/types/Color32.h"

namespace qzr::math {

class Tracer {
public:
    // Settings shared by every tracer in the process. The program never changes them; tests may, one
    // at a time.
    static inline ::qzr::math::TurnPolicy TurnPolicy = ::qzr::math::TurnPolicy::Minority;
    // Kept for callers that read it; no step uses it.
    static inline double Threshold = 0.5;
    // The corner limit of smoothing: vertices this sharp or sharper stay corners.
    static inline double CornerThreshold = 1.0;
    // Outlines enclosing this many pixels or fewer are dropped.
    static inline int TurdSize = 2;
    static inline double CurveOptimizationTolerance = 0.2;
    static inline bool OptimizeCurves = true;
    static inline bool Smooth = true;

    // The picture's value of pixel (x, y) is bitmap[x + y * width]. A pixel is foreground unless its
    // value is 0xFFFFFFFF. The tracer keeps the values for SetColor.
    Tracer(std::vector<std::uint32_t> bitmap, int width, int height);
    // All pixels background and no kept values (a working copy).
    Tracer(int width, int height);

    // The outlines of the last Trace, in the order their first pixels were found (row by row from
    // y = 0); holes are entries of their own.
    std::vector<std::vector<Segment>> CurveList;

    // Chooses the foreground from the kept values: the pixels equal to color, or without a color every
    // pixel other than transparent white (0x00FFFFFF). Throws base::InvalidOperationError when the
    // tracer keeps no values.
    void SetColor(std::optional<std::uint32_t> color = std::nullopt);
    // a·2²⁴ + r·2¹⁶ + g·2⁸ + b.
    static std::uint32_t ToUint(const types::Color32& c);

    // Traces the current foreground into CurveList. The foreground itself is left unchanged.
    void Trace();

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Size() const { return _width * _height; }
    // False outside the picture.
    bool At(int x, int y) const;
    Vector2I Index(int i) const { return {i % _width, i / _width}; }
    void Flip(int x, int y);
    // The same size and foreground, without kept values.
    Tracer Copy() const;
    // The first foreground pixel at or after start in row order.
    bool FindNext(const Vector2I& vector2I, Vector2I& result) const;
    // Walks the outline that starts at the top-left corner of the foreground pixel vector2I of this
    // (working) tracer; source, the tracer being traced, tells outlines from holes.
    Path FindPath(const Tracer& source, const Vector2I& vector2I, double alphaMax,
                  double optimizationTolerance) const;
    // Inverts the pixels inside the path.
    void XorPath(const Path& path);
    // Whether foreground prevails in the growing squares around the pixel corner (x, y).
    bool Majority(int x, int y) const;

private:
    void FlipRow(int y, int fromX, int toX);

    std::optional<std::vector<std::uint32_t>> _bitmap;
    int _width = 0;
    int _height = 0;
    std::vector<std::uint64_t> _data;
};

}  // namespace qzr::math
