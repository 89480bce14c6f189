/*
 * Checks, with no window opened, the names the program gives Qt and the message that refuses an
 * OpenGL version too low for the 3D view.
 */
#include "app/ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSurfaceFormat>

#include <string>

namespace qzr::app {
namespace {

TEST(MainWindowTest, TheDesktopKnowsTheProgramByItsNames) {
    // Qt holds these names statically, so they can be set before the application object exists and
    // must survive its construction.
    SetApplicationIdentity();
    // QGuiApplication keeps referring to argc and argv, so both are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    EXPECT_EQ(QCoreApplication::applicationName(), "qzrviewer");
    EXPECT_EQ(QCoreApplication::organizationName(), "QZR");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "QZR Viewer");
    // The window manager matches the window to the installed qzrviewer.desktop by this name.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "qzrviewer");
}

TEST(MainWindowTest, TheViewNeedsOpenGl45AndSaysWhatItFound) {
    auto problem = [](int major, int minor) {
        // Only the version is set; the profile stays at Qt's default, so these cases don't cover a
        // wrong profile.
        QSurfaceFormat format;
        format.setVersion(major, minor);
        return OpenGlProblem(format);
    };
    EXPECT_FALSE(problem(4, 5));
    EXPECT_FALSE(problem(4, 6));
    // Minor 0 is below 5, yet 5.0 passes because the higher major version decides.
    EXPECT_FALSE(problem(5, 0));
    EXPECT_EQ(problem(3, 3),
              "The 3D view needs OpenGL 4.5 (core profile), but this display offers OpenGL 3.3.");
    EXPECT_EQ(problem(4, 1),
              "The 3D view needs OpenGL 4.5 (core profile), but this display offers OpenGL 4.1.");
    // Version 0.0 counts as no OpenGL at all, so the text names no version found.
    EXPECT_EQ(problem(0, 0),
              "The 3D view needs OpenGL 4.5 (core profile), but this display offers no OpenGL.");
}

}  // namespace
}  // namespace qzr::app
