// The sheet view built from a small sheet: the element container's indexes and bounds, picking and the
// control-key selection rules with their colours, the zoom limits and fits, the zoom to a drawn rectangle,
// the gaps under white lines and the curves' points at each zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidDeactivationHandler.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "pid/view/ToSizeFitter.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::pid {
namespace {

using math::types::Color;
using model::elements::ElementSource;

constexpr const char* kUidA = "11111111-1111-1111-1111-111111111111";
constexpr const char* kUidT = "22222222-2222-2222-2222-222222222222";

// A 200 x 100 sheet: a horizontal line "A" drawn by two paths, a vertical line with only an id "B", and a
// text "T" far from both.
std::string Sheet() {
    return std::string(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)") +
           R"(<g><path uid=")" + kUidA +
           R"(" d="M 10 50 L 90 50" style="stroke:#000000;stroke-width:1;fill:none"/>)" + R"(<path uid=")" +
           kUidA + R"(" d="M 90 50 L 100 50" style="stroke:#000000;stroke-width:1;fill:none"/>)" +
           R"(<path id="B" d="M 150 10 L 150 90" style="stroke:#ff0000;stroke-width:1;fill:none"/>)" +
           R"(<text uid=")" + kUidT +
           R"(" style="font-size:8px;fill:#0000ff"><tspan x="20" y="90">TAG-1</tspan></text></g></svg>)";
}

// Builds a complete sheet view for each test and drives it by hand: clock, frames and input move
// when a test asks. Positions given to MoveTo and Click are in display space, whose y runs up from
// the sheet's lower edge, so line A at sheet y 50 is at 50 and the text at sheet y 90 is at 10. A
// fixture for another drawing overrides SheetSvg.
class SheetViewTest : public ::testing::Test {
protected:
    // The steps build on each other: the stores read the registered master storage, the drawing is
    // entered in the sketch store before its view is made, and items that share a uid are joined
    // after the reader has created them. SheetSvg is called here and not in a constructor, where a
    // derived override would not yet be reached.
    void SetUp() override {
        engine::InputProviderFactory::EnableLegacyInputProvider();
        engine::Screen::SetSize(800, 400);
        auto threeD = testsupport::MakeMaster({core::Guid::NewGuid()});
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
        // The pointer shares ownership of the whole master while pointing at the 3D storage inside
        // it, so that storage stays alive as long as the pointer is held.
        registry.Register(std::make_shared<model::elements::MasterElementStorage>(
            std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
            std::make_shared<SorviPidElementStorage>(), own));
        auto* eye = engine::SceneObject::Create("PidCamera");
        camera = eye->AddComponent<engine::Camera>();
        drawing = std::make_shared<DrawingElement>();
        drawing->FileName = "PID-T";
        drawing->DisplayName = "PID T";
        const SorviPidStores stores(registry.Master());
        stores.SketchElements()->InitializeDrawings({drawing});
        view = SorviPidView::Instantiate(nullptr, drawing, camera, SheetViewServices(stores, fonts));
        const std::string svg = SheetSvg();
        view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        SorviPidUiElementFactory::HandleSameIdItems(*view->ElementContainer);
        // Past the half second after start in which no mouse-over shows.
        Frames(40);
    }
    // Runs before the members are destroyed, so the registration is withdrawn while the scene
    // member still exists.
    void TearDown() override { registry.Withdraw(); }
    virtual std::string SheetSvg() const { return Sheet(); }

    // One step is a sixtieth of a second, and the clock moves before the frame so that the frame
    // sees the time as passed. The 40 frames in SetUp make 40 / 60 = 0.67 seconds, past the half
    // second without mouse-over.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1.0 / 60.0);
            engine::Application::Frame(executor);
        }
    }
    // Moves the pointer to a canvas point and clicks there.
    void MoveTo(Vector2 canvas) {
        // The point is converted with the camera as it is now; after a zoom or a pan the same
        // canvas point lies elsewhere on the screen and MoveTo has to be called again. The frame
        // lets the view take in the new position.
        const auto screen = camera->WorldToScreenPoint(math::types::Vector3(canvas.x, canvas.y, 0));
        input.MoveMouse({screen.x, screen.y});
        Frames(1);
    }
    // Press and release fall in separate frames, so that the view sees both. Control goes down
    // after the move and comes up one frame after the release, so it is held throughout the click.
    void Click(Vector2 canvas, bool control = false) {
        MoveTo(canvas);
        if (control) {
            input.PressKey(engine::KeyCode::LeftControl);
        }
        input.PressMouseButton(0);
        Frames(1);
        input.ReleaseMouseButton(0);
        Frames(1);
        if (control) {
            input.ReleaseKey(engine::KeyCode::LeftControl);
            Frames(1);
        }
    }
    ElementIdentifier IdOf(const char* uid) { return view->GetId(core::Guid::Parse(uid)); }
    // Reads the first highlighter alone, though line A is drawn by two paths. The id must have at
    // least one highlighter, since front() on an empty list is undefined.
    Color ColorOf(const ElementIdentifier& id) {
        return view->ElementContainer->GetSorviPidHighlighter(id)
            .front()
            ->GetComponent<engine::MeshGraphic>()
            ->color();
    }

    // Gives -1 for an element whose first highlighter sits on something other than a line path, a
    // value that no width factor expected here equals.
    float WidthOf(const ElementIdentifier& id) {
        const auto* line =
            view->ElementContainer->GetSorviPidHighlighter(id).front()->GetComponent<SorviPidLinePath>();
        return line != nullptr ? line->LineWidthFactor() : -1.0F;
    }

    testing::TestClock clock;
    core::ExecutionController executor;
    // The faces of the sheet's texts, which outlive them.
    engine::FontLibrary fonts;
    // Declared after the fonts: members are destroyed in reverse order, so the scene goes while
    // the faces still exist.
    engine::Scene scene;
    engine::ScriptedInputProvider input;
    testsupport::ScopedRegistry registry;
    engine::Camera* camera = nullptr;
    std::shared_ptr<DrawingElement> drawing;
    SorviPidView* view = nullptr;
};

TEST_F(SheetViewTest, PathsSharingAUidFormOneLinePathAndTextsAreIndexed) {
    const SorviPidElementContainer& container = *view->ElementContainer;
    EXPECT_EQ(view->SvgHeight, 100.0F);
    EXPECT_FLOAT_EQ(view->DrawingFactor, 1167.186F);
    // Three path elements make two paths: the two with kUidA, 10 to 90 and 90 to 100, count as one
    // line, and B is the second. The text is not among the identifiers counted next either.
    EXPECT_EQ(container.AllPaths().size(), 2U);
    EXPECT_EQ(container.AllElementIdentifiers().size(), 2U);
    const ElementIdentifier a = IdOf(kUidA);
    ASSERT_NE(a, ElementIdentifier::Empty);
    // Unknown to the mapping: registered as sketch elements of the sheet.
    EXPECT_EQ(a.Source, ElementSource::SorviPidSketch);
    SorviPidLinePath* line = container.GetPath(a);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetComponentsInChildren<SorviPidLinePath>().size(), 2U);
    EXPECT_EQ(container.GetPath(ElementIdentifier::Empty), nullptr);
    const auto* texts = container.GetTexts(IdOf(kUidT));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->front()->text(), "TAG-1");
    EXPECT_EQ(container.GetTexts(ElementIdentifier(999, ElementSource::SorviPid)), nullptr);
    EXPECT_TRUE(container.GetChildrenTexts(a).empty());
    // Display space has y up: the text's baseline at sheet y 90 sits at 10.
    EXPECT_NEAR(texts->front()->GetComponent<engine::RectTransform>()->anchoredPosition().y, 10.0F, 1e-4F);
    const auto size = view->ElementContainer->CalculatePidSize();
    ASSERT_TRUE(size);
    // The bounds reach 5 beyond the content. The leftmost point is the start of A at 10, and the
    // lowest is at 100 - 90 = 10, where B ends and the text stands.
    EXPECT_NEAR(size->x, 10.0F - 5.0F, 0.01F);
    EXPECT_NEAR(size->y, 10.0F - 5.0F, 1.0F);
}

TEST_F(SheetViewTest, TheTextMarkerDrawsStrokesInItsModeAndSelectsNothingMeanwhile) {
    SorviPidTextMarker& marker = *view->TextMarker;
    EXPECT_EQ(marker.CurrentDrawMode(), TextMarkerDrawMode::RightAngle);
    EXPECT_EQ(marker.TextMarkerColor, Color(1, 0, 0, 0.2F)) << "a new sheet's marker is translucent red";
    EXPECT_FLOAT_EQ(marker.TextMarkerThickness, 5.0F);
    marker.TextMarkerColor = Color(0, 0, 1, 0.2F);
    marker.TextMarkerThickness = 4;
    const auto press = [&](int button) {
        input.PressMouseButton(button);
        Frames(1);
        input.ReleaseMouseButton(button);
        Frames(1);
    };
    // Off, a drag over the line selects as before and draws nothing.
    MoveTo({50, 52});
    press(0);
    EXPECT_TRUE(view->ElementContainer->AllTextmarker().empty());
    // The press above selected the line; without clearing it, the check after the strokes that
    // nothing is selected would fail.
    view->ElementHighlighter->ClearCompleteSelection(true);
    Frames(1);

    // In right angle mode each point is pulled onto the axis along which the pointer moved
    // further. From (20, 20) to (60, 23) the move is 40 by 3, so y stays 20; from (60, 20) to (63,
    // 60) it is 3 by 40, so x stays 60.
    const struct {
        TextMarkerDrawMode mode;
        std::vector<Vector2> clicks;  // Free: the drag's path from press to release.
        // A free stroke thins out the drag: (24, 30) is 4 from the last point kept and is dropped,
        // (31, 30) is 11 away and stays. Then 35 goes and 42 stays by the same measure, and the
        // release point 45 is kept although it is 3 away.
        std::vector<Vector2> stroke;
    } cases[] = {
        {TextMarkerDrawMode::Line, {{20, 52}, {40, 60}, {80, 52}}, {{20, 52}, {40, 60}, {80, 52}}},
        {TextMarkerDrawMode::RightAngle, {{20, 20}, {60, 23}, {63, 60}}, {{20, 20}, {60, 20}, {60, 60}}},
        {TextMarkerDrawMode::Free,
         {{20, 30}, {24, 30}, {31, 30}, {35, 30}, {42, 30}, {45, 30}},
         {{20, 30}, {31, 30}, {42, 30}, {45, 30}}},
    };
    std::size_t drawn = 0;
    for (const auto& c : cases) {
        marker.SetCurrentDrawMode(c.mode);
        marker.ToggleTextMarker();
        ASSERT_TRUE(marker.DrawingActive());
        if (c.mode == TextMarkerDrawMode::Free) {
            MoveTo(c.clicks.front());
            input.PressMouseButton(0);
            Frames(1);
            for (std::size_t i = 1; i < c.clicks.size(); ++i) {
                MoveTo(c.clicks[i]);
            }
            input.ReleaseMouseButton(0);
            Frames(1);
        } else {
            for (const Vector2 click : c.clicks) {
                MoveTo(click);
                press(0);
            }
            // The right click is made away from the last point, which shows that it ends the
            // stroke without adding its own position.
            MoveTo({150, 90});
            press(1);
        }
        EXPECT_FALSE(marker.DrawingActive()) << "a stored stroke switches the tool off";
        ASSERT_EQ(view->ElementContainer->AllTextmarker().size(), ++drawn);
        const SorviPidLinePath* stroke = view->ElementContainer->AllTextmarker().back();
        ASSERT_EQ(stroke->OriginalVertices.size(), c.stroke.size()) << static_cast<int>(c.mode);
        for (std::size_t i = 0; i < c.stroke.size(); ++i) {
            EXPECT_NEAR(stroke->OriginalVertices[i].x, c.stroke[i].x, 0.5F);
            EXPECT_NEAR(stroke->OriginalVertices[i].y, c.stroke[i].y, 0.5F);
        }
        EXPECT_FLOAT_EQ(stroke->Thickness, 4.0F);
        ASSERT_TRUE(stroke->StrokeColor);
        EXPECT_EQ(*stroke->StrokeColor, Color(0, 0, 1, 0.2F));
    }
    EXPECT_TRUE(view->SelectedElements().empty()) << "drawing over the line selected it";
    // One click and a right click in line mode make no stroke.
    marker.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    marker.ToggleTextMarker();
    MoveTo({30, 30});
    press(0);
    press(1);
    EXPECT_EQ(view->ElementContainer->AllTextmarker().size(), drawn);

    // The sheet's deactivation handler works through the sheet's highlighter and clears the strokes.
    ASSERT_NE(view->DeactivationHandler, nullptr);
    EXPECT_EQ(view->DeactivationHandler->ElementHighlighter, view->ElementHighlighter);
    // Plain pointers would dangle once the strokes are destroyed; a Ref can still be asked and
    // then gives null.
    std::vector<engine::Ref<SorviPidLinePath>> strokes;
    for (SorviPidLinePath* stroke : view->ElementContainer->AllTextmarker()) {
        strokes.emplace_back(stroke);
    }
    ASSERT_FALSE(strokes.empty());
    view->DeactivationHandler->DestroyAllTextMarker();
    EXPECT_TRUE(view->ElementContainer->AllTextmarker().empty());
    engine::Application::Frame(executor);
    EXPECT_TRUE(
        std::all_of(strokes.begin(), strokes.end(), [](const auto& stroke) { return !stroke.Get(); }));
}

TEST_F(SheetViewTest, ClickSelectsControlTogglesAndEmptyClickClears) {
    const ElementIdentifier a = IdOf(kUidA);
    // B has an id but no uid to pass to IdOf, so it is taken as the container's second identifier.
    const ElementIdentifier b = view->ElementContainer->AllElementIdentifiers()[1];
    int notified = 0;
    int notPicked = 0;
    // The handler writes to the two counters above. Being declared after them, the subscription
    // ends first, so no late event reaches a counter that is gone.
    core::ScopedSubscription<const SorviPidSelectionChangedEventArgs&> listen(
        SorviPidElementHighlighter::OnSelectionChanged(), [&](const SorviPidSelectionChangedEventArgs& e) {
            ++notified;
            notPicked += e.Picked ? 0 : 1;
        });

    MoveTo({50, 52});
    EXPECT_EQ(ColorOf(a), ColorDefinitions::MouseOverColor());
    Click({50, 52});
    EXPECT_EQ(view->SelectedElements(), (DrawingState::Selection{a}));
    EXPECT_EQ(ColorOf(a), ColorDefinitions::HighlightedAndSelected);
    // The pointer goes to an empty spot because over the line the combined colour for highlighted
    // and selected shows instead.
    MoveTo({120, 5});
    EXPECT_EQ(ColorOf(a), ColorDefinitions::SelectionColor());

    Click({151, 60}, true);
    EXPECT_EQ(view->SelectedElements(), (DrawingState::Selection{a, b}));
    Click({50, 49}, true);
    EXPECT_EQ(view->SelectedElements(), (DrawingState::Selection{b}));
    // The second control click took A out of the selection, but the pointer is still over the
    // line, so it shows mouse-over and not yet its own black.
    EXPECT_EQ(ColorOf(a), ColorDefinitions::MouseOverColor());
    MoveTo({120, 5});
    EXPECT_EQ(ColorOf(a), Color::black);

    // A control click on empty paper leaves the selection as it is but still sends a notification,
    // so the count is compared with the one before the click.
    const int before = notified;
    Click({120, 5}, true);
    EXPECT_EQ(view->SelectedElements(), (DrawingState::Selection{b}));
    EXPECT_GT(notified, before);
    Click({120, 5});
    EXPECT_TRUE(view->SelectedElements().empty());
    EXPECT_EQ(ColorOf(b), Color::red);
    EXPECT_EQ(notPicked, 0) << "every notification here tells of a pick";
}

TEST_F(SheetViewTest, SelectionMadeElsewhereShowsOnTheSheet) {
    // The sheet state forwards a selection made elsewhere to the open sheet.
    const ElementIdentifier a = IdOf(kUidA);
    std::vector<bool> picked;
    core::ScopedSubscription<const SorviPidSelectionChangedEventArgs&> listen(
        SorviPidElementHighlighter::OnSelectionChanged(),
        [&](const SorviPidSelectionChangedEventArgs& e) { picked.push_back(e.Picked); });
    view->State().UpdateSelection({a}, true);
    EXPECT_EQ(ColorOf(a), ColorDefinitions::SelectionColor());
    EXPECT_EQ(picked, std::vector<bool>{false}) << "the sheet tells that it shows a selection made elsewhere";
    view->State().ClearSelection(true);
    EXPECT_EQ(ColorOf(a), Color::black);
    // Marked from outside without the state: only the colours follow.
    view->ElementHighlighter->ExternalSelectionUpdate({a}, false);
    EXPECT_EQ(ColorOf(a), ColorDefinitions::SelectionColor());
    EXPECT_TRUE(view->SelectedElements().empty());
    testing::ScopedLogCapture log;
    SorviPidElementHighlighter::PrintElements("picked", {a});
    EXPECT_TRUE(log->Contains("picked: " + a.ToString() + "/"));
}

TEST_F(SheetViewTest, ColouringByACustomAttributeGivesTheSheetItsStyles) {
    const ElementIdentifier a = IdOf(kUidA);
    const ElementIdentifier b = view->ElementContainer->AllElementIdentifiers()[1];
    // A changed rule is checked on the parts after their colours have been worked out again, which
    // the test does by hand each time.
    const auto reapply = [&] {
        for (SorviPidHighlighter* part : view->ElementContainer->GetSorviPidHighlighters()) {
            part->UpdateColor();
        }
    };
    // Without a colour controller the sheet keeps its own colours.
    EXPECT_FALSE(view->ElementHighlighter->IsCustomAttributeColorModeEnabled());
    attributes::test::StoreFixture fixture;
    auto list = std::make_shared<attributes::CodeList>("Medium");
    // Gas has a colour and twice the line width. Air is added with neither, so an element with
    // that value gets no style.
    list->Add("Gas", Color::green, 2.0F);
    list->Add("Air");
    const auto medium = fixture.Add("Medium", 3, "Type", "", {}, list);
    auto colors =
        std::make_shared<SorviPidColorController>(fixture.Store, std::weak_ptr<SorviPidRepository>());
    view->ElementHighlighter->SetViewerParts(nullptr, colors);
    EXPECT_FALSE(view->ElementHighlighter->IsCustomAttributeColorModeEnabled()) << "off until it colours";
    fixture.Store->DefinitionChanged();
    ASSERT_EQ(colors->ColorOptions().size(), 2U);
    EXPECT_EQ(colors->ColorOptions()[1].Text, "Medium");

    int changes = 0;
    const auto token = colors->OnColorsChanged().Subscribe([&] { ++changes; });
    colors->SetCurrentAttribute(medium);
    attributes::AttributeValueDictionary byValue(false);
    byValue.Add(std::string("Gas"), {a});
    byValue.Add(std::string("Air"), {b});
    colors->ApplyAttributeSet(attributes::AttributeSet("Medium", std::move(byValue)));
    EXPECT_TRUE(view->ElementHighlighter->IsCustomAttributeColorModeEnabled());
    const auto style = view->ElementHighlighter->GetCustomAttributeColor(a);
    ASSERT_TRUE(style);
    EXPECT_FLOAT_EQ(style->LineWidthFactor, 2.0F);
    EXPECT_FALSE(view->ElementHighlighter->GetCustomAttributeColor(b)) << "a value without colour";
    reapply();
    EXPECT_EQ(ColorOf(a), Color::green);
    EXPECT_FLOAT_EQ(WidthOf(a), 2.0F);
    // The sheet file's own look drops the attribute's width too.
    ColorModeManager::SetCurrentColorMode(ColorModeManager::ColorModes::Original, nullptr);
    reapply();
    EXPECT_EQ(ColorOf(a), Color::black);
    EXPECT_FLOAT_EQ(WidthOf(a), 1.0F);
    // The colour mode is set through a static call and not on this view, so it is put back to the
    // default before the test goes on. The attribute's width of 2 then applies again.
    ColorModeManager::SetCurrentColorMode(ColorModeManager::ColorModes::Default, nullptr);
    reapply();
    EXPECT_FLOAT_EQ(WidthOf(a), 2.0F);

    colors->Reset();
    reapply();
    EXPECT_EQ(ColorOf(a), Color::black);
    EXPECT_EQ(ColorOf(b), Color::red);
    EXPECT_FLOAT_EQ(WidthOf(a), 1.0F) << "the widened line is drawn in its own width again";
    EXPECT_EQ(changes, 1) << "the sheets are told when colouring ends";
    colors->OnColorsChanged().Unsubscribe(token);
}

TEST_F(SheetViewTest, AreaSelectionTakesEverythingInsideTheFence) {
    // The fence spans x 5 to 195 and y 40 to 95. A at y 50 lies inside; B runs from y 10 to 90 and
    // is covered in part, which is enough for it to be taken; the text at y 10 lies below. That
    // makes the two elements expected.
    MoveTo({5, 95});
    input.PressMouseButton(0);
    Frames(1);
    MoveTo({195, 40});
    EXPECT_TRUE(view->ElementHighlighter->SelectionFence()->sceneObject().activeSelf());
    input.ReleaseMouseButton(0);
    Frames(1);
    EXPECT_EQ(view->SelectedElements().size(), 2U);
}

TEST_F(SheetViewTest, ZoomStopsAtItsLimitsAndFitsUseTheirDivisors) {
    SorviPidZoomHandler& zoom = *view->ZoomHandler;
    // The limits bound the camera's orthographic size, which is half the height it shows. The
    // smallest zoom is therefore the largest size: here 200 is the upper bound and 10 the lower.
    zoom.MinZoom = 200;
    zoom.MaxZoom = 10;
    for (int i = 0; i < 50; ++i) {
        zoom.ZoomIn(std::nullopt, true);
    }
    EXPECT_EQ(camera->orthographicSize(), 10.0F);
    // The height the view must show for the rectangle to fit whole. With 200 by 100 at an aspect
    // of 0.5 the width decides, max(100, 200 / 0.5) = 400; at 4 the height does, max(100, 50) =
    // 100. Half of it is the camera size that fits.
    const auto shown = [&](const math::types::Rect& r) {
        return std::max(r.height, r.width / camera->aspect());
    };
    const auto sheet = *zoom.GetPidSize();
    for (int i = 0; i < 5000; ++i) {
        zoom.ZoomOut(std::nullopt, true);
    }
    EXPECT_NEAR(camera->orthographicSize(), std::max(200.0F, shown(sheet) / 2.0F), 1e-3F);
    zoom.SetViewSection(0, 0, 1000);
    // A section set directly is not held to MinZoom: 1000 stays although the limit is 200.
    EXPECT_EQ(camera->orthographicSize(), 1000.0F);

    // The wheel zooms out at least until the whole sheet fits, however small the template's limit, and
    // no further than the limit when that is larger; a fit shows the whole height, or the whole width
    // when the section is wider than the view's shape.
    struct Case {
        float aspect;
        float limit;
    };
    // The aspects lie on both sides of the sheet's own shape, so once the width and once the
    // height decides; the limits lie far below and far above the size that fits.
    for (const Case c : {Case{0.5F, 1.0F}, Case{4.0F, 1.0F}, Case{0.5F, 1e6F}, Case{4.0F, 1e6F}}) {
        SCOPED_TRACE(::testing::Message() << c.aspect << " " << c.limit);
        camera->setAspect(c.aspect);
        zoom.MinZoom = c.limit;
        zoom.ZoomToFit();
        // With nothing selected the fit takes the whole sheet and goes past MinZoom where that is
        // as low as 1; the size is still kept at 10 or more by MaxZoom.
        EXPECT_NEAR(camera->orthographicSize(), std::max(shown(sheet) / 2.0F, 10.0F), 1e-3F);
        EXPECT_GE(camera->orthographicSize() * 2.0F * c.aspect, sheet.width - 1e-3F);
        EXPECT_GE(camera->orthographicSize() * 2.0F, sheet.height - 1e-3F);
        for (int i = 0; i < 5000; ++i) {
            zoom.ZoomOut(std::nullopt, true);
        }
        if (c.limit < shown(sheet) / 2.0F) {
            EXPECT_NEAR(camera->orthographicSize(), shown(sheet) / 2.0F, 1e-3F);
        } else {
            EXPECT_GT(camera->orthographicSize(), shown(sheet) / 2.0F + 1000.0F);
        }
    }
    // Drops the aspect forced by the cases, so that the rest runs in the camera's own shape.
    camera->ResetAspect();
    zoom.MinZoom = 200;
    const ElementIdentifier a = IdOf(kUidA);
    view->State().UpdateSelection({a}, true);
    zoom.ZoomToFit();
    const auto line =
        *view->ElementContainer->CalculatePidSize(view->ElementContainer->GetSorviPidHighlighter(a));
    // A selection is framed with a margin: the needed height is divided by 1.2 and not by 2. For a
    // height of 50 the size is 41.7, and the view shows 83.3. The result is held between MaxZoom
    // and MinZoom.
    EXPECT_NEAR(camera->orthographicSize(), std::clamp(shown(line) / 1.2F, 10.0F, 200.0F), 1e-3F);
    EXPECT_NEAR(camera->transform().position().x, line.x + line.width / 2, 1e-3F);

    // A stored camera comes back after another sheet moved it.
    zoom.StoreCameraPosition(true);
    zoom.SetViewSection(3, 3, 50);
    zoom.RestoreCameraPosition(true);
    EXPECT_NEAR(camera->transform().position().x, line.x + line.width / 2, 1e-3F);
}

TEST_F(SheetViewTest, ARectangleDrawnInZoomModeIsZoomedToAndSelectsNothing) {
    SorviPidZoomToSelection& rectangle = *view->ZoomToSelection;
    rectangle.ZoomToSelection();
    ASSERT_TRUE(rectangle.Active());
    // From a point on line "A" to the lower right: a drag that would otherwise select.
    MoveTo({50, 50});
    input.PressMouseButton(0);
    Frames(1);
    MoveTo({150, 20});
    EXPECT_TRUE(view->ElementHighlighter->SelectionFence()->sceneObject().activeSelf());
    input.ReleaseMouseButton(0);
    Frames(1);
    EXPECT_FALSE(rectangle.Active());
    EXPECT_TRUE(view->SelectedElements().empty());
    // The view is centred on the middle of the drag: (50 + 150) / 2 = 100 across and (50 + 20) / 2
    // = 35 up.
    EXPECT_NEAR(camera->transform().position().x, 100.0F, 0.5F);
    EXPECT_NEAR(camera->transform().position().y, 35.0F, 0.5F);
    // 100 wide and 30 high: the width decides in a view less than 100 / 30 times as wide as high.
    EXPECT_NEAR(camera->orthographicSize(), std::max(30.0F, 100.0F / camera->aspect()) / 1.2F, 0.5F);
    EXPECT_TRUE(view->ElementHighlighter->enabled()) << "picking is back";

    // The button again before a corner: off without zooming.
    rectangle.ZoomToSelection();
    // The same method switches the mode on and off; a second call with no corner set in between
    // leaves the camera where it was.
    rectangle.ZoomToSelection();
    Frames(1);
    EXPECT_FALSE(rectangle.Active());
    EXPECT_NEAR(camera->orthographicSize(), std::max(30.0F, 100.0F / camera->aspect()) / 1.2F, 0.5F);
}

TEST_F(SheetViewTest, LinesFromPointsShareTheirNameCounterAndAreBuiltAgainOnResize) {
    SorviPidUiElementFactory& factory = *view->UiElementFactory;
    engine::RectTransform& root = *view->Reader->Container;
    EXPECT_EQ(factory.CreateTextMarker({{1, 1}}, root, Color::red, 2), nullptr) << "one point is no line";
    SorviPidLinePath* marker = factory.CreateTextMarker({{10, 10}, {60, 10}}, root, Color::red, 2);
    ASSERT_NE(marker, nullptr);
    factory.LineThickness = 4;
    SorviPidLinePath* comment =
        factory.CreateCommentLine({{10, 20}, {60, 20}, {60, 40}}, root, Color::blue, 2, true);
    ASSERT_NE(comment, nullptr);
    const std::string markerName = marker->sceneObject().name();
    ASSERT_EQ(markerName.rfind("Textmarker", 0), 0U);
    // The prefix has 10 letters, and what follows is the running number. The comment line, made
    // next, carries the following one: after Textmarker7 comes CommentLine8.
    const int n = std::stoi(markerName.substr(10));
    EXPECT_EQ(comment->sceneObject().name(), "CommentLine" + std::to_string(n + 1));
    // A comment's width is scaled by half the factory's line thickness, 4 * 0.5 * 2 = 4. The
    // resize below takes its width as given: 3 stays 3 with the thickness still at 4.
    EXPECT_FLOAT_EQ(comment->Thickness, 4 * 0.5F * 2);
    EXPECT_EQ(comment->GetComponent<SorviPidHighlighter>(), nullptr);
    EXPECT_EQ(comment->GetComponent<SorviPidIdContainer>(), nullptr);
    // Neither enters the sheet's index.
    EXPECT_EQ(view->ElementContainer->AllPaths().size(), 2U);
    Frames(2);
    auto* line = marker->GetComponent<SorviPidLinePath>();
    // The colliders have to be there first, or finding none after the resize would show nothing.
    ASSERT_FALSE(line->GetComponentsInChildren<engine::Collider2D>().empty());

    factory.ResizeLinePath(*line, {{10, 10}, {110, 10}}, root, Color::red, 3, "unused", false);
    Frames(2);
    EXPECT_EQ(line->sceneObject().name(), markerName);
    EXPECT_FLOAT_EQ(line->Thickness, 3);
    EXPECT_NEAR(line->OriginalVertices.back().x, 110, 1e-4F);
    EXPECT_TRUE(line->GetComponentsInChildren<engine::Collider2D>().empty()) << "the old colliders are gone";
}

// A black line in two parts with a gap of 6 at x 100, where a white line crosses it; a black line from
// two separate paths with the same gap at x 60 under a second white line; a line ending at right angles
// 4 apart near a third white line; a short black line too small to count; and a white line far from all.
std::string GapSheet() {
    const auto line = [](const std::string& d, const char* colour, int width) {
        return R"(<path d=")" + d + R"(" style="fill:none;stroke:)" + colour +
               ";stroke-width:" + std::to_string(width) + R"("/>)";
    };
    return std::string(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200">)") +
           line("M 20 50 H 97 M 103 50 H 180", "#000000", 2) + line("M 100 30 V 70", "#ffffff", 4) +
           line("M 20 120 H 57", "#000000", 2) + line("M 63 120 H 100", "#000000", 2) +
           line("M 60 100 V 140", "#ffffff", 4) + line("M 200 150 H 238 M 240 152 V 190", "#000000", 2) +
           line("M 240 130 V 145", "#ffffff", 4) + line("M 150 90 H 152 M 158 90 H 160", "#0000ff", 1) +
           line("M 155 80 V 100", "#ffffff", 4) + line("M 250 20 H 280", "#ffffff", 4) + "</svg>";
}

class GapSheetTest : public SheetViewTest {
protected:
    // SetUp calls this through the base class, so the tests of this fixture get the whole view
    // built from the gap sheet.
    std::string SheetSvg() const override { return GapSheet(); }
    std::vector<SorviPidLinePath*> Closers() const { return view->ElementContainer->AllGapCloser(); }
};

TEST_F(GapSheetTest, AGapUnderAWhiteLineIsClosedInTheLinesColourAndWidthOnlyWithinTheMaximum) {
    ASSERT_NE(view->GapHandler, nullptr);
    view->GapHandler->FillLineGaps();
    // Just the line at sheet y 50 is closed. At y 120 the gap is as wide but lies between two
    // separate paths, the corner's pieces stand at a right angle, and the blue line's pieces are
    // only 2 long.
    ASSERT_EQ(Closers().size(), 1U);
    SorviPidLinePath* closer = Closers().front();
    EXPECT_TRUE(closer->GapFiller);
    EXPECT_FLOAT_EQ(closer->Thickness, 2.0F);
    ASSERT_TRUE(closer->StrokeColor);
    EXPECT_EQ(*closer->StrokeColor, Color(0, 0, 0, 1));
    EXPECT_EQ(closer->GetComponent<SorviPidHighlighter>(), nullptr);
    // It joins the two inner ends, under the interrupted line.
    auto* parent = closer->sceneObject().parent()->GetComponent<SorviPidLinePath>();
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(SorviPidGapHandler::IsGapObject(*parent));
    ASSERT_EQ(closer->OriginalVertices.size(), 2U);
    // The gap runs from 97 to 103, 6 wide; in display space its y is 200 - 50 = 150.
    EXPECT_NEAR(closer->OriginalVertices[0].x, 97.0F, 0.01F);
    EXPECT_NEAR(closer->OriginalVertices[1].x, 103.0F, 0.01F);
    EXPECT_NEAR(closer->OriginalVertices[0].y, 150.0F, 0.01F);

    // A second fill keeps one set; a delete leaves none.
    view->GapHandler->FillLineGaps();
    EXPECT_EQ(Closers().size(), 1U);
    Frames(2);
    view->GapHandler->DeleteLineGaps();
    EXPECT_TRUE(Closers().empty());
    Frames(2);
    // Searches the view's children and not the container, to show that the objects are gone and
    // not just their entries.
    const auto lines = view->GetComponentsInChildren<SorviPidLinePath>();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](SorviPidLinePath* p) { return p->GapFiller; }));
}

TEST_F(GapSheetTest, TheMaximumGapSizeFollowsTheSetting) {
    // The store is not handed to the view, whose services hold no GUI state here; the gap handler
    // takes the value over all the same when it is set.
    core::GuiStateHandler store;
    store.Set(core::ConfigKey::SorviPidMaxGapSize, 5);
    EXPECT_EQ(view->GapHandler->MaxGapSize, 5);
    // The gap of 6 is wider than 5 and stays open; with a maximum of 10 the next fill closes it.
    view->GapHandler->FillLineGaps();
    EXPECT_TRUE(Closers().empty());
    store.Set(core::ConfigKey::SorviPidMaxGapSize, 10);
    view->GapHandler->FillLineGaps();
    EXPECT_EQ(Closers().size(), 1U);
}

// A wide dashed curve and a straight line on a sheet of 400 by 200.
class CurveSheetTest : public SheetViewTest {
protected:
    std::string SheetSvg() const override {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="0 0 400 200">)"
               R"(<path id="curve" d="M 20 150 c 0 -120 300 -120 300 0" style="fill:none;stroke:#c00000;stroke-width:1;stroke-dasharray:3,1"/>)"
               R"(<path id="line" d="M 20 180 H 380" style="fill:none;stroke:#000000;stroke-width:1"/>)"
               "</svg>";
    }
    // A line's object carries the path's id as its name, which is how it is found here. The result
    // is null when no path has the name, so callers check it before use.
    SorviPidLinePath* Path(const std::string& name) const {
        for (SorviPidLinePath* path : view->ElementContainer->AllPaths()) {
            if (path->sceneObject().name() == name) {
                return path;
            }
        }
        return nullptr;
    }
    // The camera shows twice its orthographic size in height. At size 400 on a view 400 pixels
    // high that is 800 / 400 = 2 units a pixel.
    float UnitsPerPixel() const {
        return 2.0F * camera->orthographicSize() / static_cast<float>(camera->pixelHeight());
    }
};

TEST_F(CurveSheetTest, TheZoomTellsTheStrokesItsScaleInPowersOfTwoAndCurvesDrawFewerPointsFurtherOut) {
    SorviPidZoomHandler& zoom = *view->ZoomHandler;
    SorviPidLinePath* curve = Path("curve");
    SorviPidLinePath* line = Path("line");
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(line, nullptr);
    zoom.MaxZoom = 1;
    zoom.MinZoom = 100000;
    // {orthographic size}: from closer than the curve's sixteen samples need to far out.
    std::vector<int> vertices;
    // On 400 pixels these sizes give 0.01, 2, 15 and 1000 units a pixel. The scale is the greatest
    // power of two not above that, so 15 becomes 8 and 1000 becomes 512. The first two comparisons
    // in the loop state this as a range from the scale up to, but not including, its double.
    for (const float size : {2.0F, 400.0F, 3000.0F, 200000.0F}) {
        zoom.SetViewSection(200, 100, size);
        Frames(1);
        const float scale = curve->UnitsPerPixel();
        EXPECT_LE(scale, UnitsPerPixel()) << size;
        EXPECT_GT(scale * 2.0F, UnitsPerPixel()) << size;
        // The logarithm of a power of two is whole, so rounding it changes nothing; another scale
        // would come out different.
        EXPECT_EQ(std::exp2(std::round(std::log2(scale))), scale) << size;
        EXPECT_EQ(zoom.CurveUnitsPerPixel(), scale);
        vertices.push_back(curve->GetMesh().vertexCount());
        EXPECT_EQ(line->GetMesh().vertexCount(), 4) << "a straight line keeps its one quad";
    }
    // Sixteen pieces of four vertices each make 64; the dashes of the stroke add none.
    EXPECT_EQ(vertices.front(), 16 * 4) << "close up the curve draws all its samples";
    EXPECT_EQ(vertices.back(), 4) << "far out it is one chord";
    // Read from the back, the counts must rise or stay equal, which means that no step outwards
    // adds vertices.
    EXPECT_TRUE(std::is_sorted(vertices.rbegin(), vertices.rend()));
    EXPECT_LT(vertices[2], vertices.front());
    EXPECT_GT(vertices[2], vertices.back());
    EXPECT_EQ(vertices[1], vertices.front())
        << "at four hundredths of the sheet per pixel nothing is left out";

    // Zooming within one power of two keeps the scale; the stroke is not drawn again.
    zoom.SetViewSection(200, 100, 100.0F);
    Frames(1);
    const float scale = curve->UnitsPerPixel();
    // Aims at 1.5 times the current scale. At size 100 on 400 pixels a pixel is 0.5 units, and so
    // is the scale; size 150 gives 0.75, still below the next power of two, 1.
    zoom.SetViewSection(200, 100, 100.0F * 1.5F * scale / UnitsPerPixel());
    Frames(1);
    EXPECT_EQ(curve->UnitsPerPixel(), scale);
    // A hidden sheet leaves its strokes as they are.
    view->SetVisibility(false);
    // The camera moves far out while the sheet is hidden; the strokes take the larger scale in the
    // frame after the sheet is shown again.
    zoom.SetViewSection(200, 100, 200000.0F);
    Frames(1);
    EXPECT_EQ(curve->UnitsPerPixel(), scale);
    view->SetVisibility(true);
    Frames(1);
    EXPECT_GT(curve->UnitsPerPixel(), scale);

    // A sheet read again into the view draws its new strokes at the scale at once.
    const std::string svg = SheetSvg();
    view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    SorviPidLinePath* again = Path("curve");
    ASSERT_NE(again, nullptr);
    // No frame has run since the load, so the new stroke must have received its scale during the
    // load itself.
    EXPECT_EQ(again->UnitsPerPixel(), zoom.CurveUnitsPerPixel());
    EXPECT_EQ(again->GetMesh().vertexCount(), 4);
}

}  // namespace
}  // namespace qzr::pid
