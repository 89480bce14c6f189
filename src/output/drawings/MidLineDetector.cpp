#include "output/drawings/MidLineDetector.h"

#include <algorithm>
#include <unordered_map>

#include "output/drawings/EdgeDetector.h"

namespace qzr::output::drawings {

bool MidLineDetector::CheckIt(Polyline& line, int x, int y) {
    const math::Vector2D p(x, y);
    if (line.size() > 1) {
        const math::Vector2D& before = line[line.size() - 2];
        const math::Vector2D& last = line.back();
        if ((last - before).Normalized() == (p - before).Normalized()) {
            line.back() = p;
            return true;
        }
    }
    line.push_back(p);
    return true;
}

void MidLineDetector::GetLines(const Grid<std::uint32_t>& image) {
    // A polyline can only be continued from its last point, a neighbour in this row or the row above, so
    // the polylines are found by where they end: ends[x] of this row and of the row above. A pixel has
    // one colour, so the polyline going on from it is of that colour.
    struct Handle {
        std::size_t group;
        std::size_t line;
    };
    const int width = image.Width();
    std::vector<std::vector<Handle>> above(static_cast<std::size_t>(std::max(width, 0)));
    std::vector<std::vector<Handle>> current(above.size());
    std::unordered_map<std::uint32_t, std::size_t> groupOf;
    std::vector<Handle> matches;
    // Moves the polylines of `group` that end on row[x] into the matches.
    const auto take = [&matches](std::vector<std::vector<Handle>>& row, int x, std::size_t group) {
        if (x < 0 || x >= static_cast<int>(row.size())) {
            return;
        }
        auto& cell = row[static_cast<std::size_t>(x)];
        std::erase_if(cell, [&](const Handle& handle) {
            if (handle.group != group) {
                return false;
            }
            matches.push_back(handle);
            return true;
        });
    };
    for (int y = 0; y + 1 < image.Height(); ++y) {
        for (int x = 0; x + 1 < width; ++x) {
            const std::uint32_t color = image(x, y);
            if (color == BackgroundColor) {
                continue;
            }
            auto [entry, added] = groupOf.try_emplace(color, LineGroups.size());
            if (added) {
                LineGroups.emplace_back(color, std::vector<Polyline>{});
            }
            const std::size_t group = entry->second;
            matches.clear();
            take(current, x - 1, group);
            take(above, x, group);
            take(above, x - 1, group);
            take(above, x + 1, group);
            auto& lines = LineGroups[group].second;
            auto& here = current[static_cast<std::size_t>(x)];
            if (matches.empty()) {
                lines.push_back({math::Vector2D(x, y)});
                here.push_back({group, lines.size() - 1});
                continue;
            }
            std::sort(matches.begin(), matches.end(),
                      [](const Handle& a, const Handle& b) { return a.line < b.line; });
            // Every polyline that reaches the pixel gets its last step onto it, but only the oldest goes
            // on from there: polylines that ended on one pixel would otherwise run on as copies of each
            // other, each copy repeating every further line of the stroke.
            for (const Handle& match : matches) {
                CheckIt(lines[match.line], x, y);
            }
            here.push_back(matches.front());
        }
        std::swap(above, current);
        for (auto& cell : current) {
            cell.clear();
        }
    }
}

}  // namespace qzr::output::drawings
