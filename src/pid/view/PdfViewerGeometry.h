#pragma once

// The page geometry the PDF viewer's files share: world rectangles of page elements, their overlaps and
// centres, and the names of the viewer's numbered objects.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/ui2d/RectTransform.h"
#include "math/types/Rect.h"
#include "math/types/Vector3.h"

namespace qzr::pid::pdfviewer {

using math::types::Rect;

inline std::string Indexed(const char* text, std::int32_t index) {
    std::string s(text);
    const auto at = s.find("{0}");
    return at == std::string::npos ? s : s.replace(at, 3, std::to_string(index));
}

// The axis-aligned world rectangle around an element, turned or not.
inline Rect WorldRect(const engine::RectTransform& element) {
    const auto corners = element.GetWorldCorners();
    float x0 = corners[0].x;
    float x1 = x0;
    float y0 = corners[0].y;
    float y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

inline Rect ExtendRect(const Rect& r, float f) {
    return {r.x - (r.width * f - r.width) / 2, r.y - (r.height * f - r.height) / 2, r.width * f,
            r.height * f};
}

inline math::types::Vector3 Centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2, 0};
}

}  // namespace qzr::pid::pdfviewer
