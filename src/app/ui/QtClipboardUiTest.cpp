#include "app/ui/QtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <string>

#include "platform/Clipboard.h"

namespace qzr::app {
namespace {

TEST(QtClipboardTest, TheProgramsClipboardIsTheDesktopsWhileInstalled) {
    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QClipboard& desktop = *QGuiApplication::clipboard();
    desktop.clear();
    {
        const ScopedQtClipboard installed;
        EXPECT_EQ(platform::Clipboard::FromClipboard(), "");

        // Text travels as UTF-8 both ways.
        const std::string text =
            "Pump P-101 \xC2\xB7 Gr\xC3\xBC\xC3\x9F"
            "e \xE7\xAE\xA1\xE9\x81\x93\nline 2";
        platform::Clipboard::ToClipboard(text);
        EXPECT_EQ(desktop.text(), QString::fromUtf8(text.c_str()));

        desktop.setText(QStringLiteral("from another program \u00e9"));
        EXPECT_EQ(platform::Clipboard::FromClipboard(), "from another program \xC3\xA9");
    }
    // Once uninstalled, the program's text no longer reaches the desktop.
    platform::Clipboard::ToClipboard("kept inside");
    EXPECT_EQ(platform::Clipboard::FromClipboard(), "kept inside");
    EXPECT_EQ(desktop.text(), QStringLiteral("from another program \u00e9"));
}

}  // namespace
}  // namespace qzr::app
