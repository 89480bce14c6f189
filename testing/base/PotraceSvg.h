#pragma once

// Reads the outlines of potrace's SVG output, for the tests that compare our tracing with potrace's.
// `Point` is any point type with members X and Y that is made from {x, y}.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qzr::testing {

template <typename Point>
struct PotraceOutlines {
    // Segments per outline, sorted.
    std::vector<int> counts;
    // Every corner vertex, control point and end point, in pixel units with y downwards.
    std::vector<Point> points;
};

// potrace's SVG path data: each outline starts with a move; a curve segment is one relative 'c' (six
// numbers), a corner two relative 'l' points. Coordinates are tenths of a pixel with y upwards.
template <typename Point>
PotraceOutlines<Point> ReadPotraceSvg(const std::string& svg, int height) {
    PotraceOutlines<Point> result;
    std::size_t at = 0;
    while ((at = svg.find(" d=\"", at)) != std::string::npos) {
        at += 4;
        const std::size_t end = svg.find('"', at);
        const std::string d = svg.substr(at, end - at);
        at = end;

        std::vector<std::pair<char, std::vector<double>>> commands;
        for (std::size_t i = 0; i < d.size();) {
            const char ch = d[i];
            if (std::isalpha(static_cast<unsigned char>(ch))) {
                commands.push_back({ch, {}});
                ++i;
            } else if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
                std::size_t used = 0;
                commands.back().second.push_back(std::stod(d.substr(i), &used));
                i += used;
            } else {
                ++i;
            }
        }

        Point current;
        Point start;
        int segments = 0;
        const auto add = [&](const Point& p) { result.points.push_back({p.X / 10, height - p.Y / 10}); };
        const auto finishOutline = [&] {
            if (segments > 0) {
                result.counts.push_back(segments);
            }
            segments = 0;
        };
        for (const auto& [command, numbers] : commands) {
            switch (command) {
                case 'M':
                case 'm':
                    finishOutline();
                    current = command == 'M' ? Point{numbers[0], numbers[1]}
                                             : Point{start.X + numbers[0], start.Y + numbers[1]};
                    start = current;
                    break;
                case 'c':
                    for (std::size_t k = 0; k + 5 < numbers.size(); k += 6) {
                        add({current.X + numbers[k], current.Y + numbers[k + 1]});
                        add({current.X + numbers[k + 2], current.Y + numbers[k + 3]});
                        current = {current.X + numbers[k + 4], current.Y + numbers[k + 5]};
                        add(current);
                        ++segments;
                    }
                    break;
                case 'l':
                    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
                        current = {current.X + numbers[k], current.Y + numbers[k + 1]};
                        add(current);
                    }
                    segments += static_cast<int>(numbers.size() / 4);
                    break;
                case 'z':
                case 'Z':
                    finishOutline();
                    current = start;
                    break;
                default:
                    ADD_FAILURE() << "unexpected path command " << command;
            }
        }
        finishOutline();
    }
    std::sort(result.counts.begin(), result.counts.end());
    return result;
}

// Our points that have no point of potrace's within the tolerance.
template <typename Point>
int UnmatchedPoints(const std::vector<Point>& ours, const std::vector<Point>& theirs, double tolerance) {
    int unmatched = 0;
    for (const auto& p : ours) {
        const bool found = std::any_of(theirs.begin(), theirs.end(), [&](const Point& q) {
            return std::fabs(p.X - q.X) <= tolerance && std::fabs(p.Y - q.Y) <= tolerance;
        });
        unmatched += found ? 0 : 1;
    }
    return unmatched;
}

}  // namespace qzr::testing
