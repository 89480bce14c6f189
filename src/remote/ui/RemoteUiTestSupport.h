#pragma once

// The application every window test of this library runs in.

#include <QApplication>

namespace qzr::remote::ui::testing {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "qzr_remote_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace qzr::remote::ui::testing
