// The login dialog and the cache options dialog, driven through their controls as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/WaitBoxService.h"

namespace qzr::shell {
namespace {

// The dialog marks a field that still needs input by putting this colour into its style sheet, so
// the text of the sheet is enough to tell.
bool IsRed(const QLineEdit* field) {
    return field->styleSheet().contains("#e74c3c");
}

TEST(LoginDialogsUiTest, TheLoginWaitsUntilBothFieldsAreFilledAndReturnSubmits) {
    testing::ShellHost host;
    auto handle = ShowAuthenticationViewer("ann", "", false);
    // The cast is unchecked: it relies on ShowAuthenticationViewer handing out an
    // AuthenticationDialogHandle, the type that gives access to the controls.
    auto* viewer = static_cast<AuthenticationDialogHandle&>(*handle).Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    EXPECT_EQ(viewer->UserNameField->text(), "ann");
    EXPECT_TRUE(viewer->RememberPasswordPanel->isHidden()) << "remembering is not offered";
    EXPECT_TRUE(handle->IsWaitingForInput());

    QTest::mouseClick(viewer->OkButton, Qt::LeftButton);
    EXPECT_TRUE(handle->IsWaitingForInput()) << "an empty password is not sent";
    EXPECT_TRUE(IsRed(viewer->PasswordField));
    EXPECT_FALSE(IsRed(viewer->UserNameField));

    viewer->PasswordField->setFocus();
    QTest::keyClicks(viewer->PasswordField, "s3cret");
    // Return in the field does the work of the OK button. It ends the waiting and also clears the
    // red mark left by the refused attempt.
    QTest::keyClick(viewer->PasswordField, Qt::Key_Return);
    EXPECT_FALSE(handle->IsWaitingForInput());
    EXPECT_FALSE(handle->IsCanceled());
    EXPECT_EQ(handle->UserName(), "ann");
    EXPECT_EQ(handle->Password(), "s3cret");
    EXPECT_FALSE(handle->Remember());
    EXPECT_FALSE(IsRed(viewer->PasswordField));

    // Refused: the panel flashes red and the dialog waits again; a second failure starts the flash anew.
    const QColor own = viewer->PanelColor();
    handle->PlayFailedAnimation();
    // Submitting ended the waiting, so the caller has to ask for input again after a refusal; the
    // flash is started by a separate call.
    handle->SetWaitingForInput();
    // No events are processed between the call and this check, so the panel must turn red at once
    // and not with the animation's first tick.
    EXPECT_EQ(viewer->PanelColor(), QColor(220, 40, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->PanelColor() != QColor(220, 40, 40); }, 10000))
        << "the flash fades";
    // Called as soon as the colour has moved off full red, so this flash interrupts the one still
    // fading and must begin at full red again.
    handle->PlayFailedAnimation();
    EXPECT_EQ(viewer->PanelColor(), QColor(220, 40, 40));
    // Compared through rgb(), which reduces both colours to eight bits per channel and ignores
    // alpha. Comparing the QColor objects could fail on tiny differences left over from the fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->PanelColor().rgb() == own.rgb(); }, 30000));
    EXPECT_TRUE(handle->IsWaitingForInput());

    QTest::mouseClick(viewer->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(handle->IsCanceled());
    EXPECT_FALSE(handle->IsWaitingForInput());
    handle->Close();
    host.Frame();
    EXPECT_TRUE(handle->IsCanceled()) << "a closed dialog counts as cancelled";
}

TEST(LoginDialogsUiTest, ARememberedPasswordIsFilledInWhenRememberingIsOffered) {
    testing::ShellHost host;
    auto handle = ShowAuthenticationViewer("ann", "s3cret", true);
    auto* viewer = static_cast<AuthenticationDialogHandle&>(*handle).Viewer();
    EXPECT_FALSE(viewer->RememberPasswordPanel->isHidden());
    EXPECT_TRUE(viewer->RememberPasswordToggle->isChecked());
    EXPECT_EQ(viewer->PasswordField->text(), "s3cret");
    // The echo mode hides the characters on the screen only; text() still returns the real
    // password, as the check above shows.
    EXPECT_EQ(viewer->PasswordField->echoMode(), QLineEdit::Password);
    viewer->Reset();
    EXPECT_TRUE(viewer->PasswordField->text().isEmpty());
    EXPECT_FALSE(viewer->RememberPasswordToggle->isChecked());
}

TEST(LoginDialogsUiTest, TheCacheOptionsDeliverTheTogglesOnOkAndNothingOnCancel) {
    testing::ShellHost host;
    CacheProjectOptionsViewer options(host.window.get());
    // An empty optional stands for a cancelled dialog. Cancel does call back, so each Show adds
    // one entry here.
    std::vector<std::optional<model::projects::CacheOptions>> results;
    const auto record = [&](std::optional<model::projects::CacheOptions> chosen) {
        results.push_back(chosen);
    };

    options.Show(record);
    EXPECT_TRUE(options.IsOpen());
    QTest::mouseClick(options.CancelButton, Qt::LeftButton);
    EXPECT_FALSE(options.IsOpen());

    options.Show(record);
    // All three are switched off first so that the result does not depend on how the dialog was
    // opened. Turning on just the middle one then reveals options delivered in the wrong place.
    for (QCheckBox* toggle :
         {options.DrawingsToggle, options.AdditionalObjectsToggle, options.CatalogueToggle}) {
        toggle->setChecked(false);
    }
    options.AdditionalObjectsToggle->setChecked(true);
    QTest::mouseClick(options.OkButton, Qt::LeftButton);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].has_value());
    ASSERT_TRUE(results[1].has_value());
    EXPECT_FALSE(results[1]->Drawings);
    EXPECT_TRUE(results[1]->AdditionalObjects);
    EXPECT_FALSE(results[1]->CatalogueItems);
    options.SetInteractible(false);
    EXPECT_FALSE(options.OkButton->isEnabled());
}

// The wait box on the screen, as the user sees it; null when none is shown.
WaitBoxWindow* ShownWaitBox() {
    WaitBoxWindow* window = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* found = qobject_cast<WaitBoxWindow*>(widget); found != nullptr && found->isVisible()) {
            window = found;
        }
    }
    return window;
}

TEST(LoginDialogsUiTest, TheWaitBoxReportsItsEndOnceHoweverItCloses) {
    testing::ShellHost host;
    WaitBoxService service;
    // Road 0 ends the box by its button, road 1 by closing the window, and road 2 leaves it to the
    // Close calls below. Each must bring the count to exactly 1.
    for (const int road : {0, 1, 2}) {
        // Declared before the box because the callback refers to it and may run for as long as the
        // box is open.
        int closed = 0;
        auto box = service.ShowWaitBox("Waiting for browser reply...", "External authentication", "Cancel",
                                       [&] { ++closed; });
        WaitBoxWindow* window = ShownWaitBox();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Text->text(), "Waiting for browser reply...");
        EXPECT_EQ(window->windowTitle(), "External authentication");
        if (road == 0) {
            QTest::mouseClick(window->Button, Qt::LeftButton);  // the user gives up
        } else if (road == 1) {
            window->close();  // the window's close button
        }
        // On roads 0 and 1 the box has already ended, so both calls must pass without another
        // report. On road 2 the first call is the end and the second is the repeat.
        box->Close();
        box->Close();
        // A report sent through the event queue would arrive during this frame, so a late second
        // one is still counted.
        host.Frame();
        EXPECT_EQ(closed, 1) << "road " << road;
    }
}

TEST(LoginDialogsUiTest, TheWaitBoxPreselectsNoButtonSoAStrayKeyDoesNotCancelTheLogin) {
    testing::ShellHost host;
    WaitBoxService service;
    int closed = 0;
    auto box = service.ShowWaitBox("Waiting for browser reply...", "External authentication", "Cancel",
                                   [&] { ++closed; });
    WaitBoxWindow* window = ShownWaitBox();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // Without an active window the application has no focus widget, and the keys below would not
    // go where a user's keys go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_FALSE(window->Button->hasFocus());
    EXPECT_FALSE(window->Button->isDefault());
    // Keys meant for the browser that land in the box a moment late.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // Return and Enter press a dialog's default button and Space presses the focused one, so the
    // three keys cover both ways of setting off a button by accident.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(target, key);
        host.Frame();
        EXPECT_EQ(closed, 0) << "key " << key;
        EXPECT_TRUE(window->isVisible());
    }
    // Giving up takes a deliberate act: Escape, or the button itself.
    QTest::keyClick(window, Qt::Key_Escape);
    host.Frame();
    EXPECT_EQ(closed, 1);
    box->Close();
}

}  // namespace
}  // namespace qzr::shell
