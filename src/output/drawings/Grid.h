#pragma once

// A picture-sized two-dimensional array indexed [x, y]: x the column (0 at the left), y the row (0 at the
// top). The values are kept row by row, as the tracer and the image codec want them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Errors.h"

namespace qzr::output::drawings {

template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(int width, int height, const T& value = T{}) : _width(width), _height(height) {
        if (width < 0 || height < 0) {
            throw base::ArgumentError("A picture cannot have a negative size");
        }
        _values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
    }

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _values.empty(); }

    T& operator()(int x, int y) { return _values[Index(x, y)]; }
    const T& operator()(int x, int y) const { return _values[Index(x, y)]; }

    // Row by row from the top: the value of (x, y) at x + y × width.
    std::vector<T>& Values() { return _values; }
    const std::vector<T>& Values() const { return _values; }

    friend bool operator==(const Grid&, const Grid&) = default;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
    }

    int _width = 0;
    int _height = 0;
    std::vector<T> _values;
};

}  // namespace qzr::output::drawings
