#pragma once

// The order of texts shown to the user: the program's culture is the invariant one, whose order is that
// of English (letters before their case, "beam" before "Valve"), whatever the machine's locale.

#include <QCollator>
#include <QLocale>

namespace qzr::shell {

inline QCollator InvariantCollator() {
    return QCollator(QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace qzr::shell
