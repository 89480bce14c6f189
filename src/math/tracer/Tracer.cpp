#include "math/tracer/Tracer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <utility>

#include "base/Errors.h"

namespace qzr::math {

namespace {

constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;
// White with alpha 0: the background of drawings.
constexpr std::uint32_t TransparentWhite = 0x00FFFFFFu;

std::size_t WordCount(int width, int height) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 63) / 64;
}

void CheckSize(int width, int height) {
    if (width < 0 || height < 0) {
        throw base::ArgumentOutOfRangeError("The picture size must not be negative.");
    }
    if (width != 0 && height > std::numeric_limits<int>::max() / width) {
        throw base::ArgumentOutOfRangeError("The picture is too large.");
    }
}

}  // namespace

Tracer::Tracer(std::vector<std::uint32_t> bitmap, int width, int height) : _width(width), _height(height) {
    CheckSize(width, height);
    if (bitmap.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw base::ArgumentError("The picture holds " + std::to_string(bitmap.size()) + " values, not " +
                                  std::to_string(width) + " x " + std::to_string(height) + ".");
    }
    _data.assign(WordCount(width, height), 0);
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        if (bitmap[i] != OpaqueWhite) {
            _data[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    _bitmap = std::move(bitmap);
}

Tracer::Tracer(int width, int height) : _width(width), _height(height) {
    CheckSize(width, height);
    _data.assign(WordCount(width, height), 0);
}

void Tracer::SetColor(std::optional<std::uint32_t> color) {
    if (!_bitmap) {
        throw base::InvalidOperationError(
            "Bitmap can not be null. Tracer(uint[,] bitmap) must be called first.");
    }
    std::fill(_data.begin(), _data.end(), 0);
    const auto& values = *_bitmap;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool set = color ? values[i] == *color : values[i] != TransparentWhite;
        if (set) {
            _data[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
}

std::uint32_t Tracer::ToUint(const types::Color32& c) {
    return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

bool Tracer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return false;
    }
    const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * _width;
    return (_data[i / 64] >> (i % 64)) & 1u;
}

void Tracer::Flip(int x, int y) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * _width;
    _data[i / 64] ^= std::uint64_t{1} << (i % 64);
}

Tracer Tracer::Copy() const {
    Tracer copy(_width, _height);
    copy._data = _data;
    return copy;
}

bool Tracer::FindNext(const Vector2I& vector2I, Vector2I& result) const {
    const std::size_t size = static_cast<std::size_t>(Size());
    std::size_t i = static_cast<std::size_t>(std::max(0, vector2I.X + vector2I.Y * _width));
    while (i < size) {
        const std::uint64_t word = _data[i / 64] >> (i % 64);
        if (word != 0) {
            i += static_cast<std::size_t>(std::countr_zero(word));
            if (i >= size) {
                return false;
            }
            result = Index(static_cast<int>(i));
            return true;
        }
        i = (i / 64 + 1) * 64;
    }
    return false;
}

bool Tracer::Majority(int x, int y) const {
    for (int i = 2; i < 5; ++i) {
        int ct = 0;
        for (int a = -i + 1; a <= i - 1; ++a) {
            ct += At(x + a, y + i - 1) ? 1 : -1;
            ct += At(x + i - 1, y + a - 1) ? 1 : -1;
            ct += At(x + a - 1, y - i) ? 1 : -1;
            ct += At(x - i, y + a) ? 1 : -1;
        }
        if (ct > 0) {
            return true;
        }
        if (ct < 0) {
            return false;
        }
    }
    return false;
}

Path Tracer::FindPath(const Tracer& source, const Vector2I& vector2I, double alphaMax,
                      double optimizationTolerance) const {
    Path path(alphaMax, optimizationTolerance);
    int x = vector2I.X;
    int y = vector2I.Y;
    int dirX = 0;
    int dirY = 1;
    path.Sign = source.At(x, y) ? "+" : "-";
    path.X0 = x;
    path.Y0 = y;

    const auto policy = Tracer::TurnPolicy;
    for (;;) {
        path.Points.push_back({x, y});
        path.MinX = std::min(path.MinX, x);
        path.MinY = std::min(path.MinY, y);
        path.MaxX = std::max(path.MaxX, x);
        path.MaxY = std::max(path.MaxY, y);

        x += dirX;
        y += dirY;
        path.Area -= x * dirY;
        ++path.Length;
        if (x == vector2I.X && y == vector2I.Y) {
            break;
        }

        // The pixels ahead on either side of the edge just walked.
        const bool l = At(x + (dirX + dirY - 1) / 2, y + (dirY - dirX - 1) / 2);
        const bool r = At(x + (dirX - dirY - 1) / 2, y + (dirY + dirX - 1) / 2);

        bool turnToR;
        if (r && !l) {
            // Two pixels meet only at this corner.
            turnToR = policy == TurnPolicy::Right || (policy == TurnPolicy::Black && path.Sign == "+") ||
                      (policy == TurnPolicy::White && path.Sign == "-") ||
                      (policy == TurnPolicy::Majority && Majority(x, y)) ||
                      (policy == TurnPolicy::Minority && !Majority(x, y));
        } else if (r) {
            turnToR = true;
        } else if (!l) {
            turnToR = false;
        } else {
            continue;
        }
        const int oldX = dirX;
        if (turnToR) {
            dirX = -dirY;
            dirY = oldX;
        } else {
            dirX = dirY;
            dirY = -oldX;
        }
    }
    return path;
}

void Tracer::FlipRow(int y, int fromX, int toX) {
    if (y < 0 || y >= _height) {
        return;
    }
    fromX = std::max(fromX, 0);
    toX = std::min(toX, _width);
    if (fromX >= toX) {
        return;
    }
    std::size_t begin = static_cast<std::size_t>(fromX) + static_cast<std::size_t>(y) * _width;
    const std::size_t end = static_cast<std::size_t>(toX) + static_cast<std::size_t>(y) * _width;
    while (begin < end) {
        const std::size_t offset = begin % 64;
        const std::size_t bits = std::min<std::size_t>(64 - offset, end - begin);
        const std::uint64_t mask =
            bits == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << bits) - 1) << offset;
        _data[begin / 64] ^= mask;
        begin += bits;
    }
}

void Tracer::XorPath(const Path& path) {
    if (path.Points.empty()) {
        return;
    }
    // Every vertical edge of the outline inverts its row from the edge to the right end of the path;
    // the pixels right of an even number of edges flip back, leaving the inside inverted.
    int y1 = path.Points[0].Y;
    for (std::size_t i = 1; i < path.Points.size(); ++i) {
        const Vector2I& p = path.Points[i];
        if (p.Y != y1) {
            FlipRow(std::min(y1, p.Y), p.X, path.MaxX);
            y1 = p.Y;
        }
    }
}

void Tracer::Trace() {
    Tracer work = Copy();
    std::vector<std::vector<Segment>> result;
    Vector2I current{0, 0};
    Vector2I found;
    while (work.FindNext(current, found)) {
        current = found;
        Path path = work.FindPath(*this, found, CornerThreshold, CurveOptimizationTolerance);
        // Inverted even when dropped, so that the pixels inside do not start outlines of their own.
        work.XorPath(path);
        if (path.Area <= TurdSize) {
            continue;
        }
        path.CalcSums();
        path.CalcLon();
        path.BestPolygon();
        path.AdjustVertices();
        if (Smooth) {
            path.Smooth();
        }
        if (OptimizeCurves) {
            path.Optimize();
        }
        result.push_back(std::move(path.Curve));
    }
    CurveList = std::move(result);
}

}  // namespace qzr::math
