/*
 * Drives the markup code through its public calls in a test scene: pointer events enter at the
 * input catcher, and the checks read the working commands, undo counts, renderer and written
 * containers. The fixture opens one markup on a screen target and makes its controller the active
 * one, so its tests start from an open, empty drawing. From there they cover the drawing tools,
 * applying and closing, the container format, the upgrade of old sheet markups, and markups in the
 * tree and in collection files. The last two tests need no scene and work on targets and the store
 * directly.
 */
#include "annotations/markup/MarkupController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "annotations/comments/CommentTestSupport.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/MarkupTestSupport.h"
#include "annotations/markup/Targets.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "engine/Application.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/FolderObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

class MarkupControllerTest : public testsupport::CommentScene {
protected:
    void SetUp() override {
        CommentScene::SetUp();
        handler = installation.Markups.Handler.Get();
        ASSERT_NE(handler, nullptr);
        markup = std::make_shared<Markup>("Redline", target);
        controller = handler->CreateController();
        bool opened = false;
        // The markup is opened before the controller becomes active, because showing the container
        // moves it onto the view of an open markup. The screen target calls back at once, so
        // `opened` can be checked on the next line.
        controller->ForceChangeActiveMarkup(markup, [&](bool ok) { opened = ok; });
        ASSERT_TRUE(opened);
        handler->SetAllowMarkupPanel(true);
        handler->SetActiveMarkupController(controller);
    }
    void TearDown() override {
        // The opener set by the text test captures that test's local variables by reference, so it
        // must not outlive the test.
        TextEditWindow::SetOpener(nullptr);
        CommentScene::TearDown();
    }

    // What the installed markup targets reach of the program.
    TargetEnvironment& Targets() { return *installation.Markups.Targets; }

    // One stroke of the left button through the points.
    void Stroke(std::initializer_list<Vector2> points) {
        // Needs at least one point. The first is the press, and the last is sent both as a drag
        // and as the release; a single point makes a press and a release without a drag, which is
        // a tap.
        const Vector2 press = *points.begin();
        // The fields are the current position, the press position, the pointer id and the button.
        // Button 0 is the one that the catcher lets through.
        controller->InputCatcher().PointerDown({press, press, 1, 0});
        for (auto it = points.begin() + 1; it != points.end(); ++it) {
            controller->InputCatcher().Drag({*it, press, 1, 0});
        }
        controller->InputCatcher().PointerUp({*(points.end() - 1), press, 1, 0});
    }
    std::vector<Vector2> Points(std::size_t index) const {
        std::vector<Vector2> out;
        // The reference cast throws for a command that is no line, and at() for an index out of
        // range, so a wrong drawing fails the test instead of being misread. The z value is
        // dropped.
        const auto& line = dynamic_cast<const LineRenderCommand&>(*controller->GetActiveCommands().at(index));
        for (const Vector3& p : line.Points()) {
            out.emplace_back(p.x, p.y);
        }
        return out;
    }

    std::shared_ptr<testsupport::ScreenTarget> target = std::make_shared<testsupport::ScreenTarget>();
    MarkupTargetHandler* handler = nullptr;
    MarkupController* controller = nullptr;
    MarkupPtr markup;
};

TEST_F(MarkupControllerTest, PointToolsShapeTheirStrokes) {
    EXPECT_EQ(state.GetValue<bool>(core::ConfigKey::ShowMarkupPanel), true) << "the panel shows for an edit";
    EXPECT_EQ(target->Openings, 1);
    EXPECT_EQ(controller->ActiveStyle(), PresetHandler::Presets().front());

    controller->SetMarkupDrawMode(MarkupMode::FreeHand);
    EXPECT_TRUE(controller->InputCatcher().CatchInput());
    // (2, 0) and (4, 0) lie 2 and 4 away from the start and are thinned out; (20, 0) is far enough
    // to stay.
    Stroke({{0, 0}, {2, 0}, {4, 0}, {20, 0}});
    ASSERT_EQ(controller->GetActiveCommands().size(), 1U);
    EXPECT_EQ(Points(0), (std::vector<Vector2>{{0, 0}, {20, 0}})) << "points within 5 pixels are thinned";
    Stroke({{50, 50}});
    EXPECT_EQ(controller->GetActiveCommands().size(), 1U) << "a tap draws nothing";
    EXPECT_EQ(markup->UndoStorage().UndoCount(), 1U) << "and makes no undo step";

    controller->SetMarkupDrawMode(MarkupMode::OrthogonalLine);
    // The pointer ends 30 right and 30 up or down from the start, so neither direction wins. The
    // result keeps x at 100 and takes y 70 from the pointer.
    Stroke({{100, 100}, {115, 85}, {130, 70}});
    EXPECT_EQ(Points(1), (std::vector<Vector2>{{100, 100}, {100, 70}})) << "a tie is vertical";

    controller->SetMarkupDrawMode(MarkupMode::Rectangle);
    // The two drags run between the same corners in opposite directions. Both must give the same
    // four points in the same order, starting at the smaller corner.
    Stroke({{300, 300}, {200, 200}});
    Stroke({{200, 200}, {300, 300}});
    EXPECT_EQ(Points(2), (std::vector<Vector2>{{200, 200}, {200, 300}, {300, 300}, {300, 200}}));
    EXPECT_EQ(Points(2), Points(3));

    controller->SetMarkupDrawMode(MarkupMode::Oval);
    Stroke({{10, 10}});
    // Four commands so far: one freehand line, one orthogonal line and two rectangles. The oval
    // tap adds none.
    EXPECT_EQ(controller->GetActiveCommands().size(), 4U);
    Stroke({{0, 0}, {100, 50}});
    // The box from (0, 0) to (100, 50) has its centre at (50, 25) and radii 50 and 25. Sixty
    // points are 6 degrees apart, so point 0 lies at x = 100, and point 15, a quarter turn on, at
    // y = 50.
    EXPECT_EQ(Points(4).size(), 60U);
    EXPECT_NEAR(Points(4)[0].x, 100.0F, 1e-3);
    EXPECT_NEAR(Points(4)[15].y, 50.0F, 1e-3);

    // Switching the mode in the middle of a stroke drops it.
    controller->SetMarkupDrawMode(MarkupMode::Line);
    controller->InputCatcher().PointerDown({{0, 0}, {0, 0}, 1, 0});
    controller->InputCatcher().Drag({{80, 0}, {0, 0}, 1, 0});
    // Five finished commands and one preview line are in the renderer. The stroke has no release
    // yet, so the working list still holds five.
    EXPECT_EQ(controller->Renderer()->Commands().size(), 6U) << "the preview is drawn";
    controller->SetMarkupDrawMode(MarkupMode::Move);
    EXPECT_EQ(controller->Renderer()->Commands().size(), 5U);
    // Another button or another finger never draws.
    controller->SetMarkupDrawMode(MarkupMode::Line);
    // Button 1 is stopped by the catcher, so the controller sees neither this press nor its
    // release.
    controller->InputCatcher().PointerDown({{0, 0}, {0, 0}, 1, 1});
    controller->InputCatcher().PointerUp({{90, 0}, {0, 0}, 1, 1});
    controller->InputCatcher().PointerDown({{0, 0}, {0, 0}, 1, 0});
    // The press came from pointer 1 and the release from pointer 2, so the controller ignores the
    // release and no line is made.
    controller->InputCatcher().PointerUp({{90, 0}, {0, 0}, 2, 0});
    EXPECT_EQ(controller->GetActiveCommands().size(), 5U);
    // A value outside the enumeration makes the mode switch throw internally. The controller
    // catches that, logs it and falls back to None, so the test sees no exception.
    controller->SetMarkupDrawMode(static_cast<MarkupMode>(42));
    EXPECT_EQ(controller->ActiveMode(), MarkupMode::None);
    EXPECT_FALSE(controller->InputCatcher().CatchInput());
}

TEST_F(MarkupControllerTest, EraserMoveUndoAndRedoWorkOnTheDrawing) {
    controller->SetMarkupDrawMode(MarkupMode::Line);
    Stroke({{0, 100}, {200, 100}});
    Stroke({{0, 200}, {200, 200}});
    Stroke({{0, 300}, {200, 300}});
    // Kept to check later that undo brings back this very object, not an equal copy.
    const RenderCommandPtr middle = controller->GetActiveCommands()[1];

    // One eraser stroke across all three lines cuts each into two pieces, in the place of its line.
    controller->SetMarkupDrawMode(MarkupMode::Erase);
    Stroke({{100, 100}, {100, 150}, {100, 200}, {100, 250}, {100, 300}});
    ASSERT_EQ(controller->GetActiveCommands().size(), 6U);
    // The order of the list shows that pieces take the place of their line: 0 and 1 come from y =
    // 100, 2 and 3 from y = 200, 4 and 5 from y = 300.
    EXPECT_EQ(Points(0).front().y, 100.0F);
    EXPECT_EQ(Points(2).front().y, 200.0F);
    EXPECT_EQ(Points(5).front().y, 300.0F);
    // Three drawn lines made three steps and the eraser stroke adds one, although it replaced
    // three lines by six pieces.
    EXPECT_EQ(markup->UndoStorage().UndoCount(), 4U) << "one undo step for the whole eraser stroke";
    controller->Undo();
    ASSERT_EQ(controller->GetActiveCommands().size(), 3U);
    EXPECT_EQ(controller->GetActiveCommands()[1], middle);
    controller->Redo();
    EXPECT_EQ(controller->GetActiveCommands().size(), 6U);
    controller->Undo();

    // Moving the topmost of two overlapping lines keeps it on top; a stroke on empty space moves nothing.
    controller->SetMarkupDrawMode(MarkupMode::Line);
    Stroke({{0, 102}, {200, 102}});
    const RenderCommandPtr top = controller->GetActiveCommands().back();
    controller->SetMarkupDrawMode(MarkupMode::Move);
    // The press at y = 101 is 1 away from both the line at 100 and the newer one at 102, so the
    // topmost has to win. Moving by 30 takes it from 102 to 132.
    Stroke({{100, 101}, {100, 131}});
    ASSERT_EQ(controller->GetActiveCommands().size(), 4U);
    // A move replaces the command by a new object at the same place in the list, so the last entry
    // is no longer `top`.
    EXPECT_NE(controller->GetActiveCommands().back(), top);
    EXPECT_EQ(Points(3), (std::vector<Vector2>{{0, 132}, {200, 132}}));
    const std::size_t steps = markup->UndoStorage().UndoCount();
    Stroke({{500, 500}, {520, 520}});
    EXPECT_EQ(markup->UndoStorage().UndoCount(), steps);

    // Undo and then a new stroke: nothing is left to redo.
    controller->Undo();
    controller->SetMarkupDrawMode(MarkupMode::Line);
    Stroke({{0, 400}, {100, 400}});
    controller->Redo();
    // Undoing the move leaves four lines and the new stroke makes five. The redo finds nothing to
    // bring back, because the new stroke dropped the undone move from the history.
    EXPECT_EQ(controller->GetActiveCommands().size(), 5U);
}

TEST_F(MarkupControllerTest, TextsAreTypedEditedAndErasedWhole) {
    std::vector<TextEditWindow::FinishCallback> windows;
    std::vector<std::string> initial;
    // Stands in for the text window: it records the initial words and keeps the finish callback,
    // so the test decides when each window closes and with what text.
    TextEditWindow::SetOpener([&](const std::string& value, TextEditWindow::FinishCallback finish, Color32,
                                  std::function<float()> fontSize, std::function<Vector2()> position) {
        initial.push_back(value);
        windows.push_back(std::move(finish));
        // 14 is 2.8 times 5, the render size under the starting style; 30.8 is 2.8 times 11, the
        // render size once the style has size 5. The size of `windows` already counts the window
        // being opened, so the first two use the starting style.
        EXPECT_NEAR(fontSize(), windows.size() <= 2 ? 14.0F : 30.8F, 1e-4) << "2.8 times the render size";
        // Later taps fall on (102, 195), yet the window must open at the text's own position,
        // where it was first placed.
        EXPECT_EQ(position(), Vector2(100, 200));
    });
    controller->SetMarkupDrawMode(MarkupMode::Text);
    Stroke({{100, 200}});
    ASSERT_EQ(windows.size(), 1U);
    windows[0]("Valve\nopen");
    EXPECT_TRUE(controller->GetActiveCommands().empty()) << "taken over in the next frame";
    // The finish callback runs outside any pointer event, so the new text waits in the draw
    // handler until the controller's per-frame update takes it over.
    engine::Application::Frame(nullptr);
    ASSERT_EQ(controller->GetActiveCommands().size(), 1U);
    const RenderCommandPtr text = controller->GetActiveCommands()[0];
    EXPECT_TRUE(controller->Renderer()->HasText(text.get()));
    EXPECT_FALSE(controller->Renderer()->HasImage(text.get()));

    // Tapping the text opens it again with its own words; closing it unchanged changes nothing.
    Stroke({{102, 195}});
    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(initial[1], "Valve\nopen");
    windows[1]("Valve\nopen");
    engine::Application::Frame(nullptr);
    // The same pointer as before shows that closing without a change did not even replace the
    // command.
    EXPECT_EQ(controller->GetActiveCommands()[0], text);
    // Another size replaces the text, on top; blank text removes it.
    controller->SetActiveStyle(Style(Color32(255, 0, 0, 255), 5));
    Stroke({{102, 195}});
    // The words are the same, but the tap came with another active style, and that difference
    // alone is enough to replace the text.
    windows[2]("Valve\nopen");
    engine::Application::Frame(nullptr);
    ASSERT_EQ(controller->GetActiveCommands().size(), 1U);
    EXPECT_EQ(dynamic_cast<const TextRenderCommand&>(*controller->GetActiveCommands()[0]).Size(), 5);
    Stroke({{102, 195}});
    // Text of nothing but spaces counts as empty, so the command is removed rather than replaced.
    windows[3]("   ");
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(controller->GetActiveCommands().empty());

    // The eraser takes a text whole as soon as its circle reaches the text's rectangle.
    controller->Undo();
    // The undo above brings back the text that the blank input removed, so the eraser has
    // something to take.
    ASSERT_EQ(controller->GetActiveCommands().size(), 1U);
    controller->SetMarkupDrawMode(MarkupMode::Erase);
    // A tap is enough here, and no frame is run afterwards: the eraser's change is taken over
    // within the pointer calls.
    Stroke({{110, 215}});
    EXPECT_TRUE(controller->GetActiveCommands().empty());
}

TEST_F(MarkupControllerTest, ApplyingClosingAndTheTargetHandler) {
    int screenshots = 0;
    // The provider is static and so shared by all markups. This one counts its calls in a local
    // variable, which is why the test takes it out again at the end.
    Markup::SetScreenshotProvider([&](const ITarget&) {
        ++screenshots;
        return std::optional<Bytes>(Bytes{0xFF, 0xD8});
    });
    const core::Guid before = markup->Version();
    // Nothing has been edited: the target is told `false` and no screenshot is taken, but the
    // commands are stored again and the version changes.
    controller->Apply();
    EXPECT_NE(markup->Version(), before) << "every apply gives a new version";
    EXPECT_EQ(screenshots, 0);
    EXPECT_EQ(target->Applied, std::vector<bool>{false});
    controller->SetMarkupDrawMode(MarkupMode::FreeHand);
    Stroke({{0, 0}, {40, 40}});
    controller->Apply();
    EXPECT_EQ(screenshots, 1);
    EXPECT_EQ(target->Applied.back(), true);
    EXPECT_EQ(markup->CreateSnapshot().size(), 1U);

    int changes = 0;
    handler->OnActiveMarkupControllerChanged.Subscribe([&](MarkupController*) { ++changes; });
    handler->SetActiveMarkupController(controller);
    EXPECT_EQ(changes, 0) << "the same controller again raises nothing";
    // A tab change applies the edits and closes the markup; its history stays with the markup.
    Stroke({{0, 100}, {40, 140}});
    // The last stroke has not been applied by the test, so the second stored command proves that
    // the handler applies before it closes. The controller is destroyed in the same call and must
    // not be used after it.
    handler->OnTabChangedOrClosed();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(handler->ActiveMarkupController(), nullptr);
    EXPECT_EQ(markup->CreateSnapshot().size(), 2U);
    EXPECT_EQ(target->Closings, 1);
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::ShowMarkupPanel));
    // One step for each of the two strokes: neither applying nor closing clears the history.
    EXPECT_EQ(markup->UndoStorage().UndoCount(), 2U);
    Markup::SetScreenshotProvider(nullptr);
}

// ---- Saving and loading ---------------------------------------------------------------------------

shared::SerializationContainer RoundTrip(const shared::SerializationContainer& container) {
    // Goes through the bytes, so the tests check what would survive in a file and not what is
    // still shared in memory.
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);
    return shared::SerializationContainer::Parse(bytes);
}

TEST_F(MarkupControllerTest, AMarkupContainerKeepsTargetCommandsAndPictures) {
    // One line and one text with different colours, sizes and positions, so that a value lost or
    // mixed up on the way shows in the comparison after loading.
    auto sheet = std::make_shared<Targets::SorviPid>(Vector2(12.5F, -3.0F), 40.0F, "Sheets/P-101.svg");
    const RenderCommandList commands{
        std::make_shared<LineRenderCommand>(std::vector<Vector3>{{1, 2, 0}, {3, 4, 0}}, true,
                                            Color32(255, 0, 0, 128), 4),
        std::make_shared<TextRenderCommand>("Check\nthis", Color32(0, 255, 0, 255), 2, Vector3(5, 6, 0))};
    // The empty optional is the missing screenshot and the three bytes are the initial screenshot.
    // The two must stay apart through saving and loading.
    Markup original("Sheet redline", sheet, core::Guid::NewGuid(), core::Guid::NewGuid(), std::nullopt,
                    Bytes{1, 2, 3}, commands);
    const std::shared_ptr<shared::SerializationContainer> container = original.ToContainer();
    EXPECT_TRUE(container->PreviewFiles.empty()) << "no screenshot, no default.jpg";
    const ordered_json content = ordered_json::parse(*container->Content);
    // The order of the keys belongs to the written format, so the content is parsed into an
    // ordered object; the first key and the last entry can then be checked.
    EXPECT_EQ(content.begin().key(), "Target");
    EXPECT_EQ(content["Target"].back(), "SorviPid") << "Type is written last";
    // The text is red, green, blue and alpha in hexadecimal: the alpha of 128 becomes 80.
    EXPECT_EQ(content["RenderCommands"][0]["LineColor"], "#FF000080");
    EXPECT_EQ(content["RenderCommands"][1]["Type"], "Text");
    // The name must not stand in the content; it comes back after loading, so the container
    // carries it elsewhere.
    EXPECT_EQ(container->Content->find("Sheet redline"), std::string::npos);

    const shared::SerializationContainer read = RoundTrip(*container);
    // Starts with the opposite value, so that Compatible below can come only from the parser.
    LoadResult result = LoadResult::Incompatible;
    const MarkupPtr loaded =
        MarkupPersistenceManager::ParseContainer(&read, nullptr, result, installation.Markups.Targets);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(result, LoadResult::Compatible);
    EXPECT_EQ(loaded->Name(), "Sheet redline");
    EXPECT_EQ(loaded->Identifier(), original.Identifier());
    EXPECT_EQ(loaded->Version(), original.Version());
    EXPECT_FALSE(loaded->Screenshot().has_value());
    EXPECT_EQ(loaded->InitialScreenshot(), (Bytes{1, 2, 3}));
    ASSERT_EQ(loaded->CreateSnapshot().size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        // Loaded commands are new objects, so they are compared by value and in order, not by
        // pointer.
        EXPECT_TRUE(loaded->CreateSnapshot()[i]->AreEqual(commands[i].get())) << i;
    }
    const auto& loadedSheet = dynamic_cast<const Targets::SorviPid&>(*loaded->Target());
    EXPECT_EQ(loadedSheet.SorviPidPath, "Sheets/P-101.svg");
    EXPECT_FALSE(loadedSheet.RequiresUpgrade()) << "written by this program";

    // A clone is the same markup for the project file, with a history of its own.
    loaded->UndoStorage().AddSnapshot({});
    // The snapshot added above gives the loaded markup one undo step, so a count of 0 shows that
    // the clone takes no history along. Identity and version, in contrast, are kept.
    const MarkupPtr clone = loaded->Clone(sheet);
    EXPECT_EQ(clone->Version(), loaded->Version());
    EXPECT_EQ(clone->UndoStorage().UndoCount(), 0U);
    // Renaming to the same name changes nothing.
    int renames = 0;
    clone->OnNameChanged.Subscribe([&](const std::string&) { ++renames; });
    const core::Guid version = clone->Version();
    clone->SetName("Sheet redline");
    EXPECT_EQ(renames, 0);
    EXPECT_EQ(clone->Version(), version);
}

TEST_F(MarkupControllerTest, ContainersThatCannotBeReadSayWhy) {
    const auto make = [](const std::string& content, std::int32_t major, std::int32_t minor,
                         const std::string& viewer = "7.1") {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Markup;
        info.MajorVersion = major;
        info.MinorVersion = minor;
        info.ViewerVersion = viewer;
        container.Info = info;
        container.Content = content;
        return container;
    };
    // The outer brace is left open on purpose: each case closes it with "}" or first appends its
    // own RenderCommands.
    const std::string target =
        R"({"Target":{"ViewPosition":{"X":1,"Y":2},"ZoomLevel":3,"SorviPidPath":"p","Type":"SorviPid"})";
    LoadResult result{};
    // Turns the outcome into text: the exception's words on failure, "loaded" on success. One
    // comparison then covers both.
    const auto message = [&](const shared::SerializationContainer& container) {
        try {
            MarkupPersistenceManager::ParseContainer(&container, nullptr, result,
                                                     installation.Markups.Targets);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("loaded");
    };
    EXPECT_EQ(message(make(target + "}", 1, 7)), "loaded") << "the minor version is not checked";
    EXPECT_EQ(message(make(target + "}", 2, 0)), "Unsupported version: 2.0");
    // The type names are matched with their letter case: "3D" is a known target, "3d" is not.
    EXPECT_EQ(message(make(R"({"Target":{"Type":"3d"}})", 1, 0)), "Unknown Target: 3d");
    EXPECT_EQ(message(make(target + R"(,"RenderCommands":[{"Type":"Arc"}]})", 1, 0)),
              "Unknown RenderCommand: Arc");
    EXPECT_NE(message(make(R"({"Target":{"ZoomLevel":3}})", 1, 0)).find("Type property missing in object: "),
              std::string::npos);
    EXPECT_NE(
        message(make(target + R"(,"RenderCommands":[{"Points":[{"x":1,"Y":2}],"Type":"Line"}]})", 1, 0)),
        "loaded")
        << "a point without Z";
    EXPECT_EQ(message(make(target + R"(,"RenderCommands":[{"Points":[{"x":1,"y":2,"z":0}],"Type":"Line"}]})",
                           1, 0)),
              "loaded")
        << "point keys in any letter case";
    // A size beyond 32 bits or a fraction is refused, never converted out of range.
    for (const std::string size : {"1e300", "4294967297", "2.5", "\"3\""}) {
        // 4294967297 is one more than 2 to the power of 32 and would wrap to 1 if it were cut to
        // 32 bits. Searching backwards from position 0 with a result of 0 means that the message
        // begins with these words; the rest of it may vary.
        EXPECT_EQ(message(make(target + R"(,"RenderCommands":[{"Type":"Text","Size":)" + size + "}]}", 1, 0))
                      .rfind("The markup's Size is no whole number: ", 0),
                  0U)
            << size;
    }
    // 3.0 is written as a fraction but is a whole number, so it is accepted, unlike 2.5 above.
    EXPECT_EQ(message(make(target + R"(,"RenderCommands":[{"Type":"Line","Size":3.0}]})", 1, 0)), "loaded");
    // A viewer version that is no version number is refused, although the format version itself is
    // supported.
    EXPECT_NE(message(make(target + "}", 1, 0, "six")), "loaded");
    shared::SerializationContainer comment = make(target + "}", 1, 0);
    // Content and version are fine here; the feature type alone makes the parser refuse the
    // container.
    comment.Info->FeatureType = shared::FeatureTypes::Comment;
    EXPECT_EQ(message(comment), "Invalid FeatureType: Comment");
    EXPECT_THROW(
        MarkupPersistenceManager::ParseContainer(nullptr, nullptr, result, installation.Markups.Targets),
        base::ArgumentNullError);
}

TEST_F(MarkupControllerTest, AnOldSheetMarkupIsScaledOnceAndKeepsItsStampUntilThen) {
    float baseScale = 2.0F;
    Targets().SorviPidBaseScale = [&] { return baseScale; };
    // Reports the sheet as shown at once, so opening a markup finishes within the call and its
    // commands can be read on the next line.
    Targets().OpenPid = [](const std::string&, std::function<void()> shown) { shown(); };
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Markup;
    info.MajorVersion = 1;
    info.ViewerVersion = "5.2";
    info.Name = "old";
    container.Info = info;
    container.Content =
        R"({"Target":{"ViewPosition":{"X":1,"Y":2},"ZoomLevel":3,"SorviPidPath":"p","Type":"SorviPid"},
        "RenderCommands":[{"Points":[{"X":1,"Y":2,"Z":0},{"X":3,"Y":4,"Z":0}],"Size":3,"LineColor":"#FF0000FF","ClosedLoop":false,"Type":"Line"}]})";
    LoadResult result{};
    const MarkupPtr old =
        MarkupPersistenceManager::ParseContainer(&container, nullptr, result, installation.Markups.Targets);
    // Loading merely notes that the points are in the old scheme. They are scaled when the markup
    // is opened, since the sheet's base scale is needed for it.
    ASSERT_TRUE(old->Target()->RequiresUpgrade());
    // Saved unopened, the points keep the scheme their stamp tells.
    const auto unopened = old->ToContainer();
    // If saving raised the stamp without scaling the points, the next load would take them for new
    // ones and leave them at the wrong size.
    EXPECT_EQ(unopened->Info->ViewerVersion, "5.2");
    const MarkupPtr again = MarkupPersistenceManager::ParseContainer(unopened.get(), nullptr, result,
                                                                     installation.Markups.Targets);
    EXPECT_TRUE(again->Target()->RequiresUpgrade());

    // Opened once: scaled by the sheet's base scale, and never again.
    MarkupController* viewer = handler->CreateController();
    viewer->ForceChangeActiveMarkup(again, [](bool) {});
    const auto& line = dynamic_cast<const LineRenderCommand&>(*viewer->GetActiveCommands().at(0));
    // The stored point (3, 4, 0) times the base scale 2 gives (6, 8, 0). A second scaling on
    // reopening would give (12, 16, 0), which the check below rules out.
    EXPECT_EQ(line.Points()[1], Vector3(6, 8, 0));
    viewer->ForceChangeActiveMarkup(nullptr, [](bool) {});
    viewer->ForceChangeActiveMarkup(again, [](bool) {});
    EXPECT_EQ(dynamic_cast<const LineRenderCommand&>(*viewer->GetActiveCommands().at(0)).Points()[1],
              Vector3(6, 8, 0));
    // With the points scaled, the stamp has to change too, or the next load would scale them once
    // more.
    EXPECT_NE(again->ToContainer()->Info->ViewerVersion, "5.2");
    // A markup of version 6.0 is never scaled.
    container.Info->ViewerVersion = "6.0";
    EXPECT_FALSE(
        MarkupPersistenceManager::ParseContainer(&container, nullptr, result, installation.Markups.Targets)
            ->Target()
            ->RequiresUpgrade());
}

TEST_F(MarkupControllerTest, TheTreeObjectMakesSavesAndPlacesMarkups) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    // Closes the markup that the fixture opened, so that the tree object's edit starts with no
    // active controller.
    handler->SetActiveMarkupController(nullptr);
    const trees::ObjectPtr object = tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Markup);
    ASSERT_NE(object, nullptr);
    auto markupObject = std::dynamic_pointer_cast<MarkupObject>(object);
    ASSERT_NE(markupObject->GetMarkup(), nullptr);
    EXPECT_EQ(markupObject->GetMarkup()->Target()->Type(), TargetType::ThreeD) << "the 3D view is in front";
    EXPECT_TRUE(markupObject->Is3DMarkup());

    markupObject->Edit();
    MarkupController* editing = handler->ActiveMarkupController();
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->ActiveMode(), MarkupMode::FreeHand);
    editing->InputCatcher().PointerDown({{100, 100}, {100, 100}, 1, 0});
    // There is no drag between press and release, yet a command is made: the release point itself
    // belongs to the stroke.
    editing->InputCatcher().PointerUp({{300, 250}, {100, 100}, 1, 0});
    ASSERT_EQ(editing->GetActiveCommands().size(), 1U);

    // Saving applies the open edits.
    std::shared_ptr<shared::SerializationContainer> saved;
    auto routine = markupObject->ToContainer(
        [&](std::shared_ptr<shared::SerializationContainer> c) { saved = std::move(c); });
    // Saving is a routine that runs in steps; the callback has delivered the container by the time
    // no step is left.
    while (routine.Step()) {
    }
    ASSERT_NE(saved, nullptr);
    const ordered_json content = ordered_json::parse(*saved->Content);
    EXPECT_EQ(content["Target"]["Type"], "3D");
    // Nobody called Apply, so the stroke can be in the container only because saving applied the
    // open edit first.
    EXPECT_EQ(content["RenderCommands"].size(), 1U);

    const trees::ObjectPtr loaded =
        MarkupObject::FromContainer(RoundTrip(*saved), tree->DocumentRoot(), installation.Markups.Targets);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<MarkupObject>(loaded)->GetMarkup()->CreateSnapshot().size(), 1U);

    // Where markups may lie.
    bool conversion = true;
    // `conversion` starts as true, so the check below proves that the call writes false for a 3D
    // markup on the root.
    EXPECT_TRUE(MarkupObject::IsMarkupCompatible(*tree->DocumentRoot(), *markupObject->GetMarkup()->Target(),
                                                 conversion));
    EXPECT_FALSE(conversion);
    const Targets::Sketch sketch(core::Guid::NewGuid(), Vector3(1, 2, 3), math::types::Quaternion::identity);
    EXPECT_TRUE(MarkupObject::IsMarkupCompatible(*tree->DocumentRoot(), sketch, conversion));
    EXPECT_TRUE(conversion) << "a sketch markup on the root becomes a 3D markup";
    const TargetPtr converted = MarkupObject::ConvertMarkupTarget(*tree->DocumentRoot(), sketch);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->Type(), TargetType::ThreeD);
    // The conversion keeps the viewpoint and changes the kind of target.
    EXPECT_EQ(dynamic_cast<const Targets::ThreeD&>(*converted).ViewPosition, Vector3(1, 2, 3));
    EXPECT_FALSE(MarkupObject::IsMarkupCompatible(*markupObject, sketch, conversion))
        << "a markup holds nothing";

    // Starting to edit another markup ends this one's edit.
    const trees::ObjectPtr second = tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Markup);
    // The handler holds one active controller, so making the second one active closes and destroys
    // the first, and the first object no longer has a controller.
    std::dynamic_pointer_cast<MarkupObject>(second)->Edit();
    EXPECT_EQ(markupObject->Controller(), nullptr);
}

// A tree object that holds the markups of one sheet, as a P&ID sketch does.
class SheetMarkupHolder final : public trees::BaseQZRObject, public IMarkupHolder {
public:
    trees::ObjectTypes Type() const override { return trees::ObjectTypes::PIDSketch; }
    trees::ObjectPtr CreateCopy() override { return nullptr; }
    core::Routine ToContainer(trees::ContainerCallback) override { co_return; }
    bool HoldsMarkupsOf(const ITarget& target) const override {
        // The pointer cast gives null for any other kind of target, which is then not held. The
        // path must match exactly, letter case included.
        const auto* sheet = dynamic_cast<const Targets::SorviPid*>(&target);
        return sheet != nullptr && sheet->SorviPidPath == Path;
    }
    std::string Path;

protected:
    void SetQuickActionTypes() override {}
};

// A markup collection file opens from the tree's open command: each markup goes below the object that
// holds the markups of its sheet, else to the model root; one that cannot be read is left out, and a
// file that is no collection says so.
TEST_F(MarkupControllerTest, AMarkupCollectionFileOpensEachMarkupBelowTheObjectOfItsSheet) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    trees::SaveLoadManager projects(*tree, [this]() -> platform::IMessageBoxService* { return &boxes; });
    // Both the list and the ending are framed with bars, so that only a whole entry matches and
    // not a part of a longer ending.
    EXPECT_NE(("|" + projects.AllLoadableEndings() + "|").find("|qzrmk|"), std::string::npos)
        << projects.AllLoadableEndings();
    auto folder = trees::Make<trees::FolderObject>();
    folder->SetName("Sheets");
    tree->LoadAtRoot(folder);
    auto holder = trees::Make<SheetMarkupHolder>();
    holder->Path = "Sheets/P-101.svg";
    holder->SetName("P-101 sketch");
    // The holder lies inside a folder, so the loader has to search below the first level of the
    // tree to find it.
    holder->SetParent(folder);
    tree->LoadIntoTree(holder, false, false);

    const auto sheetMarkup = [](const char* name, const char* path) {
        return Markup(name, std::make_shared<Targets::SorviPid>(Vector2(1, 2), 3.0F, path)).ToContainer();
    };
    shared::SerializationContainer collection;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::MarkupContainer;
    info.MajorVersion = 1;
    info.Name = "Markups";
    collection.Info = info;
    collection.Content = "{}";
    collection.Dependencies.insert_or_assign("1", sheetMarkup("On P-101", "Sheets/P-101.svg"));
    collection.Dependencies.insert_or_assign("2", sheetMarkup("On P-102", "Sheets/P-102.svg"));
    auto broken = sheetMarkup("Broken", "Sheets/P-101.svg");
    // Valid as JSON but without a target, so this markup cannot be read while the two others can.
    broken->Content = "{}";
    collection.Dependencies.insert_or_assign("3", broken);
    // The process id in the name keeps test runs at the same time out of each other's files.
    const auto folderPath =
        std::filesystem::temp_directory_path() / ("qzr_markups_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folderPath);
    const auto write = [&](const std::string& name, const shared::SerializationContainer& container) {
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        const std::string path = (folderPath / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed to the loader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };

    // Loading succeeds although one of the three markups is unreadable.
    ASSERT_TRUE(projects.Load(write("redlines.qzrmk", collection), tree->DocumentRoot()));
    ASSERT_EQ(holder->Children().size(), 1U);
    EXPECT_EQ(holder->Children()[0]->Name(), "On P-101");
    EXPECT_EQ(holder->Children()[0]->Type(), trees::ObjectTypes::Markup);
    const auto& top = tree->DocumentRoot()->Children();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.back()->Name(), "On P-102") << "no object holds that sheet's markups";
    EXPECT_EQ(std::count_if(top.begin(), top.end(), [](const auto& o) { return o->Name() == "Broken"; }), 0);

    // A project is no collection, whatever its name says.
    collection.Info->FeatureType = shared::FeatureTypes::Files;
    const std::size_t before = top.size();
    // The file has the right ending but the wrong feature type. The load must fail, add nothing to
    // the tree and name the file in its message.
    EXPECT_FALSE(projects.Load(write("project.qzrmk", collection), tree->DocumentRoot()));
    EXPECT_EQ(tree->DocumentRoot()->Children().size(), before);
    ASSERT_FALSE(boxes.Errors.empty());
    EXPECT_NE(boxes.Errors.back().find("project.qzrmk"), std::string::npos) << boxes.Errors.back();
    EXPECT_NE(boxes.Errors.back().find("no markup collection"), std::string::npos) << boxes.Errors.back();
    std::filesystem::remove_all(folderPath);
}

// A sheet markup whose drawing the project lacks is loaded (saving the project keeps it), but editing it
// says why it cannot open and opens nothing.
TEST_F(MarkupControllerTest, EditingASheetMarkupWithoutItsDrawingSaysSoAndOpensNothing) {
    handler->SetActiveMarkupController(nullptr);
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Markup;
    info.MajorVersion = 1;
    info.Name = "sheet";
    container.Info = info;
    container.Content = R"({"Target":{"ViewPosition":{"X":0,"Y":0},"ZoomLevel":1,"SorviPidPath":"missing.svg",
        "Type":"SorviPid"},"RenderCommands":[]})";
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    const auto object = std::dynamic_pointer_cast<MarkupObject>(
        MarkupObject::FromContainer(container, tree->DocumentRoot(), installation.Markups.Targets));
    ASSERT_NE(object, nullptr);
    object->Edit();
    EXPECT_EQ(handler->ActiveMarkupController(), nullptr);
    // Comparing the whole list also proves that the user sees this one message and no second one.
    EXPECT_EQ(boxes.Errors,
              std::vector<std::string>{"The related drawing of this markup does not exist in this project"});
}

TEST_F(MarkupControllerTest, EveryTargetReachesTheEnvironmentOfItsInstallationAndHandsItOn) {
    const TargetEnvironmentPtr environment = installation.Markups.Targets;
    ASSERT_NE(environment, nullptr);
    for (const char* saved :
         {R"({"Type":"3D"})", R"({"Type":"Sketch","Identifier":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})",
          R"({"Type":"SorviPid","SorviPidPath":"Sheets/P-1.svg"})",
          R"({"Type":"DrawingPdf","DrawingPath":"D-1.pdf","PdfPage":2})",
          R"({"Type":"Photo","Identifier":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"}) {
        const TargetPtr target =
            MarkupPersistenceManager::ParseTarget(ordered_json::parse(saved), environment);
        EXPECT_EQ(target->Environment(), environment) << saved;
        // Each target is converted with itself as the source, which every kind allows, so one loop
        // can check that the environment is handed on.
        EXPECT_EQ(target->ConvertTarget(*target)->Environment(), environment) << saved << " converted";
    }
    const TargetPtr active = handler->CreateActiveTarget();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Environment(), environment);

    // A sheet's target opens its sheet through the environment.
    std::vector<std::string> opened;
    Targets().OpenPid = [&](const std::string& path, std::function<void()> shown) {
        opened.push_back(path);
        shown();
    };
    bool shown = false;
    // The sheet is reported as shown within the call, so `shown` is set before the temporary
    // target goes at the end of the statement.
    MarkupPersistenceManager::ParseTarget(
        ordered_json::parse(R"({"Type":"SorviPid","SorviPidPath":"P-2.svg"})"), environment)
        ->ChangeTarget([&] { shown = true; });
    EXPECT_EQ(opened, std::vector<std::string>{"P-2.svg"});
    EXPECT_TRUE(shown);
}

TEST(MarkupTargetsTest, GroupsAndConversions) {
    const Targets::SorviPid a(Vector2(), 1.0F, "Sheets/A.svg");
    const Targets::SorviPid upper(Vector2(), 1.0F, "SHEETS/a.svg");
    EXPECT_TRUE(a.EqualGroup(upper));
    // Paths that differ only in letter case form one group, so their hash codes must be equal as
    // well; a hashed container would otherwise keep them apart.
    EXPECT_EQ(a.GetGroupHashcode(), upper.GetGroupHashcode());
    EXPECT_FALSE(a.IsConvertible(upper));
    EXPECT_THROW(a.ConvertTarget(upper), base::ArgumentError);
    const Targets::ThreeD view(Vector3(1, 2, 3), math::types::Quaternion::identity);
    const Targets::Sketch s1(core::Guid::NewGuid(), Vector3(), math::types::Quaternion::identity);
    const Targets::Sketch s2(core::Guid::NewGuid(), Vector3(), math::types::Quaternion::identity);
    EXPECT_FALSE(s1.EqualGroup(s2));
    EXPECT_TRUE(view.EqualGroup(Targets::ThreeD(Vector3(), math::types::Quaternion::identity)));
    // The sketch gives its identifier and the 3D view its position: the result belongs to s1 but
    // looks from where the view did.
    const TargetPtr asSketch = s1.ConvertTarget(view);
    EXPECT_EQ(dynamic_cast<const Targets::Sketch&>(*asSketch).Identifier, s1.Identifier);
    EXPECT_EQ(dynamic_cast<const Targets::Sketch&>(*asSketch).ViewPosition, Vector3(1, 2, 3));
    EXPECT_THROW(view.ConvertTarget(a), base::ArgumentError);
    const Targets::PdfBase page(TargetType::Photo, Vector2(), 1.0F, 2, "", core::Guid::NewGuid());
    EXPECT_EQ(page.GetGroupHashcode(), 2780);
    // Persistence swaps the second and third coordinates: (1, 2, 3) is written as (1, 3, 2).
    EXPECT_EQ(view.ConvertTargetToPersistenceCoordinate(Vector3(1, 2, 3)), math::Vector3D(1, 3, 2));

    Store store(std::make_shared<Targets::SorviPid>(Vector2(), 1.0F, "p"));
    // The store was made for the sheet "p" and this markup lies on "P". It is accepted, because
    // groups ignore letter case.
    auto m = std::make_shared<Markup>("Leak", std::make_shared<Targets::SorviPid>(Vector2(), 1.0F, "P"));
    store.Add(m);
    EXPECT_EQ(store.Find("LEAK"), m);
    EXPECT_THROW(store.Add(m), base::ArgumentError);
    // Refused for its target, which is a 3D view in a store of sheet markups.
    EXPECT_THROW(store.Add(std::make_shared<Markup>(
                     "x", std::make_shared<Targets::ThreeD>(Vector3(), math::types::Quaternion::identity))),
                 base::ArgumentError);
    int removed = 0;
    store.OnMarkupRemoved.Subscribe([&](const MarkupPtr&) { ++removed; });
    // Clearing raises the removal event for the one markup it held; afterwards the markup is
    // unknown, and removing it throws.
    store.Clear();
    EXPECT_EQ(removed, 1);
    EXPECT_THROW(store.Remove(m), base::ArgumentError);
}

TEST(MarkupTargetsTest, AReadPoseIsWrittenAsItWasRead) {
    using core::OrderedJson;
    // 12.3 and 45.6 have no exact binary form, so turning the angles into a quaternion and back
    // could shift their last digits. The minus sign of -0.0 would get lost just as easily.
    const OrderedJson pose = OrderedJson::parse(
        R"({"ViewPosition":{"X":1234567.125,"Y":-0.5,"Z":3},"ViewRotation":{"X":-0.0,"Y":12.3,"Z":45.6}})");
    for (const char* type : {"3D", "Sketch"}) {
        SCOPED_TRACE(type);
        OrderedJson stored = pose;
        stored["Type"] = type;
        const TargetPtr target = Targets::CreateFromPersistence(type, stored, nullptr);
        ASSERT_NE(target, nullptr);
        const OrderedJson written = target->CreatePersistenceTarget();
        // Compared as text, because -0.0 and 0.0 are equal as numbers and a lost sign would pass
        // unnoticed.
        EXPECT_EQ(written.at("ViewPosition").dump(), pose.at("ViewPosition").dump());
        EXPECT_EQ(written.at("ViewRotation").dump(), pose.at("ViewRotation").dump());
    }
}

}  // namespace
}  // namespace qzr::annotations
