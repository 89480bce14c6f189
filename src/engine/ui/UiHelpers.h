#pragma once

// Conversions between the program's values and those of the widget toolkit.

#include <Qt>

namespace qzr::engine::Extensions {

// True exactly for Checked: a partly checked box counts as not checked.
inline bool ToBool(Qt::CheckState state) {
    return state == Qt::Checked;
}

inline Qt::CheckState ToCheckState(bool value) {
    return value ? Qt::Checked : Qt::Unchecked;
}

}  // namespace qzr::engine::Extensions
