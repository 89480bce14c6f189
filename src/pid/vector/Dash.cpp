#include "pid/vector/Dash.h"

#include <algorithm>
#include <cmath>

namespace qzr::pid::Lintava {

void Dash::ExtractPathDash(Path& path, std::size_t* budget) {
    _overBudget = false;
    if (path.DashValues.empty() || path.Operations.size() != 2 ||
        !std::holds_alternative<MoveTo>(path.Operations[0]) ||
        !std::holds_alternative<LineTo>(path.Operations[1])) {
        return;
    }
    const Point from = std::get<MoveTo>(path.Operations[0]).point;
    const Point to = std::get<LineTo>(path.Operations[1]).point;
    _lineLength = from.DistanceTo(to);
    if (!(_lineLength > 0.0)) {
        return;
    }
    _vector = (to - from) * (1.0 / _lineLength);
    _operationOriginalPosition = from;
    _offsetValue = path.DashOffset;

    if (path.DashValues.size() == 1) {
        path.DashValues.push_back(path.DashValues.front());
    }
    // A negative value or a pattern of no length draws a solid line (it would never advance).
    double total = 0.0;
    for (const float value : path.DashValues) {
        if (!(value >= 0.0F) || !std::isfinite(value)) {
            return;
        }
        total += value;
    }
    if (!(total > 0.0)) {
        return;
    }
    const double dashes = _lineLength / total * static_cast<double>(path.DashValues.size());
    if (dashes > static_cast<double>(MaxDashes)) {
        return;
    }
    // Each dash or gap becomes one operation, with one more for the start and the last partial one.
    if (budget != nullptr && dashes + 3.0 > static_cast<double>(*budget)) {
        _overBudget = true;
        return;
    }

    _repeatDashElements.clear();
    bool gap = false;
    for (int round = 0; round < 2; ++round) {
        for (const float value : path.DashValues) {
            _repeatDashElements.push_back({value, gap});
            gap = !gap;
        }
    }
    const double patternLength = 2.0 * total;

    // Where the pattern starts, before the line's start by the offset.
    Point patternStart = _operationOriginalPosition;
    if (_offsetValue != 0.0F) {
        double a = std::fabs(static_cast<double>(_offsetValue));
        if (a >= patternLength) {
            a -= patternLength * std::floor(a / patternLength);
        }
        const double shift = _offsetValue < 0.0F ? patternLength - a : a;
        patternStart = _operationOriginalPosition - _vector * shift;
    }

    // The element in effect at the line's start and how far it reaches past it.
    std::size_t index = 0;
    double remainder = 0.0;
    bool found = false;
    double along = -(_operationOriginalPosition - patternStart).Distance();
    for (std::size_t i = 0; i < _repeatDashElements.size(); ++i) {
        const double length = _repeatDashElements[i].Length;
        const double end = along + length;
        if (along <= 1e-12 && end - 0.0 > 0.0 && end >= -1e-12) {
            index = i;
            remainder = end;
            found = true;
            break;
        }
        along = end;
    }
    if (!found) {
        return;
    }
    // A first dash longer than the line ends with the line.
    remainder = std::min(remainder, _lineLength);

    std::vector<PathOp> operations;
    operations.emplace_back(MoveTo{_operationOriginalPosition});
    const auto append = [&](const DashElement& element, const Point& p) {
        if (element.IsGap) {
            operations.emplace_back(MoveTo{p});
        } else {
            operations.emplace_back(LineTo{p});
        }
    };
    Point p = _operationOriginalPosition + _vector * remainder;
    append(_repeatDashElements[index], p);
    double covered = remainder;
    while (covered < _lineLength) {
        index = (index + 1) % _repeatDashElements.size();
        double step = _repeatDashElements[index].Length;
        if (covered + step >= _lineLength) {
            step = _lineLength - covered;
        }
        p = p + _vector * step;
        append(_repeatDashElements[index], p);
        covered += step;
    }
    if (budget != nullptr) {
        *budget -= std::min(*budget, operations.size());
    }
    path.Operations = std::move(operations);
}

}  // namespace qzr::pid::Lintava
