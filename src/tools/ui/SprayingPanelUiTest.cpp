// The spray panel's logarithmic sliders as the user meets them: moved, they write the length into their
// field; typed, a length moves the slider (clamped to its range) and reports the clamped length; a text
// that is no number changes nothing; the field shows and takes lengths in the user's unit, which the title
// names.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "shell/localization/TranslationManager.h"
#include "tools/ui/SprayingPanel.h"

namespace qzr::tools {
namespace {

// Builds the spray sliders and the spray panel as real widgets and drives them with simulated keys
// and slider steps. The fixture shares one application between its tests, because Qt widgets can't
// exist without one. One test checks the static conversion functions alone; the next two type into
// a slider's field, collect what OnValueChanged reports and compare it with the slider's step and
// the shown text. The last reads a whole panel's texts before and after a change of language. Unit
// and language are set through static calls, so the tests that change them set them back.
class SprayingPanelUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "qzr_tools_ui_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) {
            application = new QApplication(argc, argv);
        }
    }
    static void TearDownTestSuite() {
        // Null when another suite had already made the application; the delete then does nothing
        // and that application stays.
        delete application;
        application = nullptr;
    }
    static void Type(SprayingSlider& slider, const char* text) {
        slider.Input()->setFocus();
        // Selected text is replaced by the first key; without this the new digits would join the
        // old ones.
        slider.Input()->selectAll();
        QTest::keyClicks(slider.Input(), text);
        QTest::keyClick(slider.Input(), Qt::Key_Return);
    }
    static inline QApplication* application = nullptr;
};

TEST_F(SprayingPanelUiTest, TheSliderMapsPositionsToLengthsOnALogarithmicScale) {
    // The logarithm grows linearly with the position: ln 0.01 = -4.605, plus 6.908 / 9.99 * 6.657
    // = 4.603, gives -0.002, and exp of that is about 0.998 m.
    const double initial =
        std::exp(std::log(0.01) + (std::log(10.0) - std::log(0.01)) / 9.99 * (10.0 / 1.5 - 0.01));
    EXPECT_NEAR(SprayingSlider::PositionToLength(0.01, 10.0, 10.0 / 1.5), initial, 1e-12);
    EXPECT_NEAR(initial, 0.998, 0.01);
    EXPECT_DOUBLE_EQ(SprayingSlider::PositionToLength(0.01, 10.0, 0.01), 0.01);
    EXPECT_DOUBLE_EQ(SprayingSlider::PositionToLength(0.01, 10.0, 10.0), 10.0);
    EXPECT_NEAR(SprayingSlider::LengthToPosition(0.01, 10.0, initial), 10.0 / 1.5, 1e-9);
    // The logarithm of 0 is minus infinity, so a length of zero needs this defined result.
    EXPECT_DOUBLE_EQ(SprayingSlider::LengthToPosition(0.01, 10.0, 0.0), 0.01) << "no length: the start";
    EXPECT_DOUBLE_EQ(SprayingSlider::LengthToPosition(0.01, 10.0, 50.0), 10.0);
}

TEST_F(SprayingPanelUiTest, TypedLengthsMoveTheSliderAndAreClampedToItsRange) {
    SprayingSlider slider("Radius", "Radius", 0.01, 10.0, nullptr);
    slider.show();
    std::vector<float> reported;
    slider.OnValueChanged = [&](float value) { reported.push_back(value); };
    const auto type = [&](const char* text) { Type(slider, text); };
    type("20");
    // Exactly one report: the slider moving to its end because of the typed text must not report a
    // second time. ASSERT also keeps back() off an empty vector.
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_FLOAT_EQ(reported.back(), 10.0F) << "above the range: its end";
    EXPECT_EQ(slider.Slider()->value(), SprayingSlider::Steps);
    type("metres");
    EXPECT_EQ(reported.size(), 1U) << "no number, no change";
    type("1");
    ASSERT_EQ(reported.size(), 2U);
    // Neighbouring steps differ by about 0.7 % (a factor of 1000 over 1000 even steps), so this
    // tolerance demands the typed length itself, not that of the nearest step.
    EXPECT_NEAR(reported.back(), 1.0F, 1e-6F);
    slider.Slider()->setValue(0);
    EXPECT_FLOAT_EQ(reported.back(), 0.01F);
    EXPECT_EQ(slider.Input()->text(), "0.01") << "moved, the field shows the length";
}

TEST_F(SprayingPanelUiTest, TheFieldShowsAndTakesLengthsInTheUsersUnitWhichTheTitleNames) {
    // Declared before the slider, so it is destroyed after it.
    core::GuiStateHandler state;
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    SprayingSlider slider("Radius", "Radius", 0.01, 10.0, nullptr);
    slider.show();
    auto* title = slider.findChild<QLabel*>("RadiusTitle");
    ASSERT_NE(title, nullptr);
    std::vector<float> reported;
    slider.OnValueChanged = [&](float value) { reported.push_back(value); };
    EXPECT_EQ(title->text(), "Radius (m)");

    core::UnitSystemConverter::SetUnit(core::UnitType::ft);
    EXPECT_EQ(title->text(), "Radius (ft)");
    Type(slider, "3.28084");
    // Still the first report: the change of unit before it altered only what is shown.
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_NEAR(reported.back(), 1.0F, 1e-4F) << "typed in feet, the can gets metres";
    // Kept to come back to about 1 m after the visit to the slider's end.
    const int typedStep = slider.Slider()->value();
    slider.Slider()->setValue(SprayingSlider::Steps);
    EXPECT_FLOAT_EQ(reported.back(), 10.0F);
    EXPECT_EQ(slider.Input()->text(), "32.81") << "10 m shown in feet";
    // 32.81 ft is 10.0005 m, a little past the end because the shown text was rounded up from
    // 32.808; the tolerance covers that rounding.
    Type(slider, "32.81");
    EXPECT_NEAR(reported.back(), 10.0F, 1e-3F) << "the length shown, typed back, is the slider's length";
    slider.Slider()->setValue(typedStep);

    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    EXPECT_EQ(title->text(), "Radius (m)");
    // The step's length may be off 1 m by a fraction of a percent, which two decimals hide.
    EXPECT_EQ(slider.Input()->text(), "1.00") << "a change of unit shows the length again";
}

// The panel speaks the user's language, and follows a change of it at once.
TEST_F(SprayingPanelUiTest, ThePanelsTextsComeFromTheCatalogueInTheUsersLanguage) {
    // The destructor puts English back however the test ends, even when an ASSERT or an exception
    // leaves it early.
    const struct Restore {
        ~Restore() { shell::TranslationManager::SetLanguage("en"); }
    } restore;
    core::GuiStateHandler state;
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    shell::TranslationManager::SetLanguage("en");
    // With {} each service getter is an empty std::function, which throws when called, so the
    // panel must build, show and translate itself without calling one unchecked.
    SprayingPanel panel(nullptr, {});
    panel.show();
    // Looks the widgets up anew on each call, so the same panel is compared before and after the
    // switch; the order must match the expected lists.
    const auto texts = [&] {
        return std::vector<std::string>{
            panel.findChild<QLabel*>("PanelTitle")->text().toStdString(),
            panel.findChild<QPushButton*>("CloseButton")->text().toStdString(),
            panel.findChild<QPushButton*>("SprayColor")->text().toStdString(),
            panel.findChild<QLabel*>("RadiusTitle")->text().toStdString(),
            panel.findChild<QLabel*>("DistanceTitle")->text().toStdString(),
            panel.findChild<QCheckBox*>("ShowOnlySelectedElement")->text().toStdString(),
            panel.findChild<QCheckBox*>("AutomaticVolumeClipping")->text().toStdString(),
            panel.windowTitle().toStdString()};
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Spraying", "Close", "Colour", "Radius (m)", "Distance (m)",
                                                 "Show only the spraying", "Clip the view to the spraying",
                                                 "Spraying"}));
    shell::TranslationManager::SetLanguage("de");
    // toStdString gives UTF-8, so these literals must be compiled as UTF-8 too.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Sprühen", "Schließen", "Farbe", "Radius (m)", "Abstand (m)",
                                                 "Nur das Sprühen zeigen",
                                                 "Ansicht auf das Sprühen zuschneiden", "Sprühen"}));
    // The unit stays in the slider's title whatever the language.
    core::UnitSystemConverter::SetUnit(core::UnitType::ft);
    // The new unit joins the German label, so the title is rebuilt from the current label and not
    // from the one the slider began with.
    EXPECT_EQ(panel.findChild<QLabel*>("DistanceTitle")->text().toStdString(), "Abstand (ft)");
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
}

}  // namespace
}  // namespace qzr::tools
