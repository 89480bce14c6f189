// The colour dialogs as a user meets them: the colour setter panel with its swatches, slider and reset,
// the full colour picker and the simple popup of the colour picker service, and the sizing rule of the
// colour file selection.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <string>
#include <vector>

#include "core/messages/MessageManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Color32.h"
#include "shell/UIMapping.h"
#include "shell/ui/ColorFileSelectionHandler.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using math::types::Color;
using testing::ShellHost;

// A listener that records what the panel tells it.
class RecordingListener final : public ColorSetterListener {
public:
    // One entry per call, whatever its kind: What tells the calls apart, and fields a call has no
    // value for hold a neutral one, such as Opacity 0 for a colour.
    struct Call {
        std::string What;
        std::optional<Color> Colour;
        float Opacity = 0;
        bool Preview = false;
    };
    void OnColorChange(const std::optional<Color>& color, bool preview) override {
        Calls.push_back({"colour", color, 0, preview});
    }
    void OnOpacityChange(float opacity, bool preview) override {
        Calls.push_back({"opacity", {}, opacity, preview});
    }
    void OnResetClicked() override { Calls.push_back({"reset", {}, 0, false}); }
    void OnResetAllClicked() override { Calls.push_back({"reset all", {}, 0, false}); }
    Color GetSourceColor() override { return Source; }

    Color Source{0.2F, 0.4F, 0.6F, 0.5F};
    std::vector<Call> Calls;
};

class ColorDialogsUiTest : public ::testing::Test {
protected:
    // Before the host: the panels in the host's scene go first.
    RecordingListener listener;
    ShellHost host;

    ColorSetter* MakePanel() {
        engine::SceneObject* object = engine::SceneObject::Create("Panel");
        auto* setter = object->AddComponent<ColorSetter>(&listener, host.canvas, ColorSetterServices{});
        setter->widget()->show();
        host.Frame();
        return setter;
    }
    // The assertions end only this helper, not the calling test, so a missing or hidden widget is
    // reported and the test then goes on without the click. The frame lets the panel react before
    // the next expectation.
    void Click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        host.Frame();
    }
};

// Three kinds of change must stay apart: those the user finishes, those passing by during a drag,
// and those the panel makes itself to show a colour, of which the listener hears nothing. The list
// is cleared before the drag, the reset and the new source colour, so that their counts start at
// 0.
TEST_F(ColorDialogsUiTest,
       ASwatchSendsItsColourWithTheSlidersOpacityAndTheSliderSendsPassingThenFinalChanges) {
    ColorSetter* panel = MakePanel();
    EXPECT_EQ(panel->Slider->value(), 50) << "the slider shows the source colour's opacity";
    EXPECT_TRUE(listener.Calls.empty()) << "showing the source colour tells the listener nothing";

    Click(panel->widget()->findChild<QToolButton*>("Swatch1"));
    ASSERT_EQ(listener.Calls.size(), 1U);
    EXPECT_EQ(listener.Calls[0].What, "colour");
    EXPECT_FALSE(listener.Calls[0].Preview);
    EXPECT_EQ(math::types::Color32(*listener.Calls[0].Colour).r, 255);
    EXPECT_FLOAT_EQ(listener.Calls[0].Colour->a, 0.5F);

    // A drag: passing changes while it lasts, and one final change with the last value at its end.
    listener.Calls.clear();
    QSlider* slider = panel->Slider;
    const QRect groove = slider->rect();
    // At position 50 of 100 the handle sits in the middle, so the press takes hold of it instead
    // of hitting the groove, and the release near the right end leaves a value above 0.5.
    const QPoint handle(groove.left() + groove.width() / 2, groove.center().y());
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseMove(slider, QPoint(groove.right() - 2, groove.center().y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(groove.right() - 2, groove.center().y()));
    host.Frame();
    ASSERT_GE(listener.Calls.size(), 2U);
    for (std::size_t i = 0; i + 1 < listener.Calls.size(); ++i) {
        EXPECT_EQ(listener.Calls[i].What, "opacity");
        EXPECT_TRUE(listener.Calls[i].Preview) << i;
    }
    EXPECT_FALSE(listener.Calls.back().Preview);
    EXPECT_FLOAT_EQ(listener.Calls.back().Opacity, panel->SliderValue());
    EXPECT_GT(panel->SliderValue(), 0.5F);

    // Reset: the listener resets, and the panel shows the source colour again without telling it.
    listener.Calls.clear();
    Click(panel->ResetButton);
    ASSERT_EQ(listener.Calls.size(), 1U);
    EXPECT_EQ(listener.Calls[0].What, "reset");
    // Back at 50 although the drag left it higher: the panel returned to the listener's source
    // colour, and the single recorded call shows that it did so silently.
    EXPECT_EQ(panel->Slider->value(), 50);
    Click(panel->ResetAllButton);
    EXPECT_EQ(listener.Calls.back().What, "reset all");

    // A new source colour shows silently.
    listener.Calls.clear();
    listener.Source = Color(1, 1, 1, 1);
    // Changing the field alone tells the panel nothing; the event makes it ask for the source
    // colour again, and alpha 1 gives 100.
    listener.RaiseOnSourceColorChangedEvent();
    EXPECT_EQ(panel->Slider->value(), 100);
    EXPECT_TRUE(listener.Calls.empty());
}

// The same slider serves both halves: the first records the handler's events in one list, so that
// their order is checked too, and the second binds the slider to a stored value.
TEST_F(ColorDialogsUiTest, ASliderReportsPressesAndDragsAndAnOpacitySliderWritesItsGuiStateValue) {
    QSlider slider(Qt::Horizontal, host.canvas);
    slider.setRange(0, 100);
    slider.resize(200, 24);
    slider.show();
    auto* handler = new SliderUpdateHandler(&slider);
    EXPECT_EQ(SliderUpdateHandler::Of(&slider), handler);
    std::vector<std::string> seen;
    handler->BeginUpdate.Subscribe([&] { seen.emplace_back("begin update"); });
    handler->EndUpdate.Subscribe([&] { seen.emplace_back("end update"); });
    handler->BeginDrag.Subscribe([&] { seen.emplace_back("begin drag"); });
    handler->EndDrag.Subscribe([&] { seen.emplace_back("end drag"); });
    const int y = slider.height() / 2;
    // A press and release without a move between them: the update pair appears, the drag pair does
    // not.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(190, y));
    EXPECT_EQ(seen, (std::vector<std::string>{"begin update", "end update"})) << "a click is no drag";
    seen.clear();
    // Puts the handle at the left end, where the press at x = 3 finds it. The two moves belong to
    // one drag, so its beginning is expected once, and the update ends before the drag does.
    slider.setValue(0);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(3, y));
    QTest::mouseMove(&slider, QPoint(60, y));
    QTest::mouseMove(&slider, QPoint(120, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(120, y));
    EXPECT_EQ(seen, (std::vector<std::string>{"begin update", "begin drag", "end update", "end drag"}));

    // The opacity slider of a menu element's integer value: shown, written as it moves, reset to 100.
    const auto uiid = interaction::UIID::SorviPidMaxOpenTabs;
    // Stored before the component exists, so the 40 expected on the slider has to come from the
    // store. Reads below use the same std::int32_t type.
    UIMapping::SetValue(uiid, std::int32_t{40});
    engine::SceneObject* object = engine::SceneObject::Create("Opacity");
    auto* opacity = object->AddComponent<OpacitySetter>(&slider, uiid);
    host.Frame();
    opacity->Initialise();
    EXPECT_EQ(slider.value(), 40);
    EXPECT_EQ(opacity->Value(), 40);
    slider.setValue(73);
    EXPECT_EQ(UIMapping::GetValue<std::int32_t>(uiid), 73);
    // The float is cut to fit the integer store: 12.9 becomes 12, where rounding would give 13.
    opacity->OnOpacityChange(12.9F);
    EXPECT_EQ(UIMapping::GetValue<std::int32_t>(uiid), 12) << "truncated";
    opacity->Reset();
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(UIMapping::GetValue<std::int32_t>(uiid), 100);
}

// A sketch whose items controller records what it is asked.
class RecordingSketch final : public ISketchController, public ISketchItemsController {
public:
    ISketchItemsController* CurrentItemsController() override { return this; }
    void ChangeColor(const std::optional<Color>& color, bool keepOpacity, bool preview) override {
        // An opacity of -1 marks a colour call and -2 a reset of all colours; both lie outside 0
        // to 1, so they cannot be mistaken for an opacity.
        Calls.push_back({color, keepOpacity, preview, -1});
    }
    void ChangeOpacity(float opacity, bool preview) override {
        Calls.push_back({{}, false, preview, opacity});
    }
    void ResetAllColors() override { Calls.push_back({{}, false, false, -2}); }
    struct Call {
        std::optional<Color> Colour;
        bool KeepOpacity = false;
        bool Preview = false;
        float Opacity = 0;
    };
    std::vector<Call> Calls;
};

struct FixedItem final : ISketchItem {
    Color Colour;
    explicit FixedItem(Color colour) : Colour(colour) {}
    Color GetColor() const override { return Colour; }
};

// ColoriseSketchItem stands between the two: it hears the selection messages on the bus and passes
// the panel's choices on to the sketch's items controller. It reaches bus and sketch through
// lambdas that capture the local pointers by reference.
TEST_F(ColorDialogsUiTest, TheSketchPanelFollowsTheSelectedItemAndColoursTheSketchsSelection) {
    auto bus = std::make_shared<core::MessageManager>();
    auto sketch = std::make_shared<RecordingSketch>();
    engine::SceneObject* object = engine::SceneObject::Create("SketchColours");
    auto* target = object->AddComponent<ColoriseSketchItem>([&bus] { return bus.get(); },
                                                            [&sketch] { return sketch.get(); });
    auto* panel = object->AddComponent<ColorSetter>(target, host.canvas, ColorSetterServices{});
    // Switched off first, so finding it enabled after the frame shows that the panel or its target
    // turned it on.
    panel->Slider->setEnabled(false);
    panel->widget()->show();
    host.Frame();
    EXPECT_TRUE(panel->Slider->isEnabled()) << "the sketch's panel offers opacity";
    EXPECT_EQ(panel->Slider->value(), 100) << "white before any item is selected";

    bus->Send(core::MessageType::SketchItemSelectionChange,
              SketchItemSelectionChangeData{std::make_shared<FixedItem>(Color(0, 0, 1, 0.25F))});
    EXPECT_EQ(panel->Slider->value(), 25) << "the selected item's colour";
    EXPECT_TRUE(sketch->Calls.empty());
    // An empty message clears the current item but not the colour shown, so the swatch clicked
    // below still goes out with opacity 0.25.
    bus->Send(core::MessageType::SketchItemSelectionChange, SketchItemSelectionChangeData{});
    EXPECT_EQ(target->CurrentItem(), nullptr);
    EXPECT_EQ(panel->Slider->value(), 25) << "no item: the colour stays";

    Click(panel->widget()->findChild<QToolButton*>("Swatch1"));
    ASSERT_EQ(sketch->Calls.size(), 1U);
    EXPECT_TRUE(sketch->Calls[0].KeepOpacity);
    EXPECT_FALSE(sketch->Calls[0].Preview);
    EXPECT_FLOAT_EQ(sketch->Calls[0].Colour->a, 0.25F);
    Click(panel->ResetButton);
    EXPECT_FALSE(sketch->Calls.back().Colour.has_value());
    EXPECT_FALSE(sketch->Calls.back().KeepOpacity);
    EXPECT_EQ(panel->Slider->value(), 100) << "a reset shows white";
    Click(panel->ResetAllButton);
    EXPECT_EQ(sketch->Calls.back().Opacity, -2);

    // Destroyed here and followed by a frame, because the lambdas refer to bus and sketch, which
    // end with this test body, while the scene lives on in the fixture.
    engine::Destroy(object);
    host.Frame();
}

TEST_F(ColorDialogsUiTest, TheFullPickerPreviewsChangesReportsOnceOnOkAndRefusesASecondWindow) {
    qzr::testing::ScopedLogCapture log;
    ColorPickerManager pickers;
    std::vector<std::tuple<std::string, float, bool>> changes;
    int cancelled = 0;
    const auto show = [&] {
        pickers.ShowColorPicker([] { return Color(1, 0, 0, 1); },
                                [&](const std::string& code, float opacity, bool preview) {
                                    changes.emplace_back(code, opacity, preview);
                                },
                                nullptr, [&] { ++cancelled; });
    };
    show();
    host.Frames(3);
    ColorPickerUIHandler* window = pickers.CurrentColorPickerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(changes.empty()) << "filling the window sends nothing";
    // Neither callback of the refused request may run, so one counter serves both; it is checked
    // after the first window has closed.
    int secondCalls = 0;
    pickers.ShowColorPicker([] { return Color(0, 0, 1, 1); },
                            [&](const std::string&, float, bool) { ++secondCalls; }, nullptr,
                            [&] { ++secondCalls; });
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Trying to open a 2nd color picker window"), 1);
    EXPECT_EQ(pickers.CurrentColorPickerWindow(), window);

    // 128 is the alpha: the code carries only the colour, #00FF00, while the opacity travels
    // beside it as 128 / 255, about 0.502.
    window->ColorPicker->setCurrentColor(QColor(0, 255, 0, 128));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(std::get<0>(changes.back()), "#00FF00");
    EXPECT_TRUE(std::get<2>(changes.back()));
    changes.clear();
    Click(window->OkButton);
    // The list was cleared before the click, so one entry means that OK sends a single final
    // change and no further preview.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(std::get<0>(changes[0]), "#00FF00");
    EXPECT_NEAR(std::get<1>(changes[0]), 128.0 / 255.0, 1e-3);
    EXPECT_FALSE(std::get<2>(changes[0]));
    host.Frames(2);
    EXPECT_EQ(pickers.CurrentColorPickerWindow(), nullptr) << "OK closes the window";
    EXPECT_EQ(secondCalls, 0);

    show();
    host.Frames(2);
    Click(pickers.CurrentColorPickerWindow()->CancelButton);
    // The count covers both windows, so 1 also shows that closing with OK did not report a cancel.
    EXPECT_EQ(cancelled, 1);
    host.Frames(2);
    EXPECT_EQ(pickers.CurrentColorPickerWindow(), nullptr);
}

TEST_F(ColorDialogsUiTest, ThePopupClosesOnAColourStaysOpenForOpacityAndKeepsItsSliderWhenOpacityIsOff) {
    ColorPickerManager pickers;
    std::vector<std::pair<std::optional<std::string>, float>> changes;
    int resets = 0;
    // The last argument decides whether the opacity slider can be used: true here, false for the
    // second popup.
    pickers.ShowColorPopup(
        [] { return Color(0, 0, 1, 0.25F); },
        [&](const std::optional<std::string>& code, float opacity) { changes.emplace_back(code, opacity); },
        [&] { ++resets; }, true);
    host.Frames(2);
    SimpleColorPopup* popup = pickers.CurrentSimpleColorPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Setter->Slider->value(), 25);
    // Set by code rather than by a drag, and one call is expected: the popup reports the unchanged
    // blue with 60 / 100.
    popup->Setter->Slider->setValue(60);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].first, "#0000FF") << "the current colour's code with the new opacity";
    EXPECT_FLOAT_EQ(changes[0].second, 0.6F);
    EXPECT_NE(pickers.CurrentSimpleColorPopup(), nullptr);
    Click(popup->Setter->widget()->findChild<QToolButton*>("Swatch0"));
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[1].first, "#C00000");
    // The swatch goes out with the 0.6 set before, not with the 0.25 the popup opened with.
    EXPECT_FLOAT_EQ(changes[1].second, 0.6F);
    host.Frames(2);
    EXPECT_EQ(pickers.CurrentSimpleColorPopup(), nullptr) << "a chosen colour closes the popup";

    pickers.ShowColorPopup([] { return Color(1, 1, 1, 1); }, [&](const std::optional<std::string>&, float) {},
                           [&] { ++resets; }, false);
    host.Frames(2);
    // Fetched anew, since the earlier pointer belongs to the popup that has closed.
    popup = pickers.CurrentSimpleColorPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->Setter->Slider->isEnabled());
    Click(popup->Setter->ResetButton);
    EXPECT_EQ(resets, 1);
    host.Frames(2);
    EXPECT_EQ(pickers.CurrentSimpleColorPopup(), nullptr);
}

TEST_F(ColorDialogsUiTest, TheColourFileSelectionShrinksToTheCanvasAndListsNamesWithoutFolderOrExtension) {
    // Each side is capped on its own at the canvas side divided by the last argument: 1920 / 2 =
    // 960 and 1080 / 2 = 540. The proportions are not kept, 4 to 3 becoming 16 to 9.
    EXPECT_EQ(ColorFileSelectionHandler::FitToResolution(QSize(1200, 900), QSize(1920, 1080), 2.0),
              QSize(960, 540));
    EXPECT_EQ(ColorFileSelectionHandler::FitToResolution(QSize(500, 300), QSize(1920, 1080), 2.0),
              QSize(500, 300));
    EXPECT_EQ(ColorFileSelectionHandler::ItemText("a.xlsx"), "a");
    // Only the last extension goes; the dots before it belong to the name.
    EXPECT_EQ(ColorFileSelectionHandler::ItemText("status/pumps.by.type.txt"), "pumps.by.type");
    EXPECT_EQ(ColorFileSelectionHandler::ItemText("plain"), "plain");
}

}  // namespace
}  // namespace qzr::shell
