// The help mode as a user meets it: the general group's toggle highlights the controls with help, and a
// click on the measuring toggle plays its clip instead of starting to measure.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "shell/ui/MediaPlayerDialog.h"

namespace qzr::shell {
namespace {

TEST(HelpMediaUiTest, AClickOnAControlInHelpModePlaysItsClip) {
    app::test::SampleWindowRun run("qzr-help-ui");
    run.WaitUntilLoaded();
    auto* helpMode = run.WaitForVisible<QAbstractButton>("HelpMode");
    ASSERT_NE(helpMode, nullptr);
    QTest::mouseClick(helpMode, Qt::LeftButton);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::HelpMode));

    QTest::mouseClick(run.Window().findChild<QAbstractButton*>("HeaderMeasure"), Qt::LeftButton);
    auto* measure = run.WaitForVisible<QAbstractButton>("Measure");
    ASSERT_NE(measure, nullptr);
    EXPECT_TRUE(measure->styleSheet().contains("rgba(36, 36, 128, 204)"));
    QTest::mouseClick(measure, Qt::LeftButton);
    MediaPlayerDialog* dialog = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        dialog = run.Window().findChild<MediaPlayerDialog*>("MediaPlayerDialog");
        return dialog != nullptr && dialog->FramesShown() >= 5;
    }));
    EXPECT_FALSE(dialog->findChild<QLabel*>("MediaVideo")->pixmap().isNull());
    // The click showed the help and ended the help mode; it did not start measuring.
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::HelpMode));
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::Measure));
    EXPECT_FALSE(measure->styleSheet().contains("rgba(36, 36, 128, 204)"));
    dialog->close();
}

}  // namespace
}  // namespace qzr::shell
