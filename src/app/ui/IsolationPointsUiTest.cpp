// Isolation points as a planner makes them on a sheet: the sheet menu's isolation-point switch turned on,
// two elements commented through the comments panel, the points saved through the sheet menu and the file
// browser, checked with Python's zipfile, pdfinfo and pdftotext, taken off the sheet and fetched again from
// a web location behind basic authentication (nginx); then a table edited by Python (other line ends, a
// colour), loaded through the sheet menu, brings its values and colour to the points.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/IsolationPoints.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentsPanel.h"
#include "annotations/ui/IsolationPointCommands.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/selection/SelectionController.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/DrawingState.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"
#include "testing/core/NginxServer.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;
using annotations::CommentSVGObject;

// Drives the sample window with real clicks and keys to make, save, fetch and reload isolation
// points on a sheet, and checks the results in the tree's object list, on the sheet, in the stored
// file and in the comments panel. Whether a new comment becomes a point depends on the
// CommentsIsolationPoint switch at the moment it is added, so the tests set the mode before they
// comment. Loading replaces the point objects, so they are looked up again by their text
// afterwards. Work that finishes later is awaited by turning frames until a condition holds.
const attributes::CustomAttributeRepositoryManager* CustomAttributes() {
    return core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
}

// Gives each test its own window with the first sheet open and its own empty folder. TearDown
// deletes the folder while the window still exists, as the members are destroyed only afterwards.
class IsolationPointsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves only the function it stands in, so calls to helpers that assert
        // are wrapped to stop the caller too.
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        ASSERT_NE(run.OpenFirstSheet(), nullptr);
        run.Frames(2);
        // The file browser works in this folder, which is why a bare name typed into it ends up
        // under _out and why files written there can be picked from its list.
        _out = run.EmptyFolderForTheFileChooser("qzr-isolation-out-");
    }
    void TearDown() override { fs::remove_all(_out); }

    void Click(const char* name) { run.ClickShownButton(name, true); }
    shell::FileBrowser* Browser() { return run.WaitForFileBrowser(); }
    // The first `count` elements that the current sheet draws.
    static std::vector<model::elements::ElementIdentifier> DrawnElements(std::size_t count) {
        std::vector<model::elements::ElementIdentifier> elements;
        pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
        for (const auto& id : view->ElementContainer->AllElementIdentifiers()) {
            // Elements without a path on the sheet are passed over. Fewer than `count` may come
            // back, so the tests assert the size before they index.
            if (elements.size() < count && view->ElementContainer->GetPath(id) != nullptr) {
                elements.push_back(id);
            }
        }
        return elements;
    }
    // Comments the element through the comments panel.
    void Comment(const model::elements::ElementIdentifier& element, const char* text) {
        // Starts each comment from an empty selection, so the element of the previous call does
        // not stay selected alongside the new one.
        run.ViewSelection().ClearSelection();
        run.Frames(2);
        ASSERT_TRUE(run.PressCommentKeyOn(element));
        auto* panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        // Typed keys are inserted into the text already there, so leftovers of an earlier comment
        // would become part of the new one.
        panel->InputComment()->clear();
        QTest::keyClicks(panel->InputComment(), text);
        Click("AddCommentButton");
    }
    // Reads the tree manager's list afresh on each call. The result is a snapshot whose shared
    // pointers keep points alive after they have left the tree, so a vector taken before a load
    // still holds the old objects.
    std::vector<std::shared_ptr<CommentSVGObject>> Points() {
        std::vector<std::shared_ptr<CommentSVGObject>> points;
        for (const auto& object : core::InstanceLocator::Resolve<trees::TreeManager>()->GetObjectList()) {
            if (auto point = std::dynamic_pointer_cast<CommentSVGObject>(object);
                point && point->IsIsolationPoint()) {
                points.push_back(point);
            }
        }
        return points;
    }
    // Matches the whole text and returns the first hit, or null when there is none; callers that
    // dereference the result at once rely on having checked or created the point before.
    static std::shared_ptr<CommentSVGObject> Named(
        const std::vector<std::shared_ptr<CommentSVGObject>>& points, const std::string& text) {
        for (const auto& point : points) {
            if (point->SvgCommentDescriptor()->Text == text) {
                return point;
            }
        }
        return nullptr;
    }
    // A point without custom attributes, an unknown name and an attribute stored as empty text all
    // give an empty string, so a test cannot tell these apart by this value.
    static std::string Value(const CommentSVGObject& point, const std::string& name) {
        const auto descriptor = point.SvgCommentDescriptor();
        const std::string* value = descriptor->IsolationPointCustomAttributes
                                       ? descriptor->IsolationPointCustomAttributes->Find(name)
                                       : nullptr;
        return value != nullptr ? *value : std::string();
    }
    // Picks a file by its exact name in the browser that the load button opens. It returns after
    // ten frames without knowing whether the load is done, so the caller waits for the effect it
    // expects.
    void Load(const std::string& file) {
        Click("SorviPidLoadIsolationPoints");
        shell::FileBrowser* browser = Browser();
        ASSERT_NE(browser, nullptr);
        EXPECT_FALSE(browser->saveFile);
        const auto items = browser->fileContent->findItems(QString::fromStdString(file), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << file;
        // A list widget takes its mouse events on the viewport, and visualItemRect answers in the
        // viewport's coordinates, so the click has to go there.
        QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                          browser->fileContent->visualItemRect(items[0]).center());
        QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
        run.Frames(10);
    }
    std::string Python(const std::string& script, const std::string& argument) {
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before Python starts. Each call overwrites the script of the one before.
        std::ofstream(_out / "check.py") << script;
        int status = 0;
        const std::string output = testing::RunCommand(
            "/usr/bin/python3 '" + (_out / "check.py").string() + "' '" + argument + "'", status);
        // A failing script returns its output behind "failed: ", so the comparison with the
        // expected text fails and shows what Python printed.
        return status == 0 ? output : "failed: " + output;
    }

    test::SampleWindowRun run{"qzr-isolation-points-ui"};
    fs::path _out;
};

// The steps build on each other: the values set first go into the key and the table, the element
// and position noted before the save are compared after the fetch, and the edited file is made
// from the saved one.
TEST_F(IsolationPointsUiTest, TwoPointsAreSavedIntoTheirFileAndComeBackWithTheTablesValues) {
    ASSERT_NE(core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView(), nullptr);
    const auto elements = DrawnElements(2);
    ASSERT_EQ(elements.size(), 2U);

    Click("HeaderSorviPidIsolationPoints");
    Click("CommentsIsolationPoint");
    // Confirms the mode before commenting; with the switch off the two comments would be plain
    // notes and Points() would stay empty.
    ASSERT_EQ(core::GuiStateHandler::Instance()->Get(core::ConfigKey::CommentsIsolationPoint).As<bool>(),
              true);
    ASSERT_NO_FATAL_FAILURE(Comment(elements[0], "IP-1"));
    ASSERT_NO_FATAL_FAILURE(Comment(elements[1], "IP-2"));
    auto points = Points();
    ASSERT_EQ(points.size(), 2U);
    for (const auto& point : points) {
        ASSERT_NE(point->SvgComment(), nullptr) << "a sketch item of the sheet";
        EXPECT_TRUE(point->SvgComment()->IsIsolationPoint);
        EXPECT_FALSE(point->SvgComment()->IsolationCircleVertices().empty()) << "drawn in its circle";
    }
    // The values the point attributes would carry.
    Named(points, "IP-1")->SetIsolationPointValue("Point_Type", "Lock");
    Named(points, "IP-1")->SetIsolationPointValue("Point_Method", "Chain");
    Named(points, "IP-2")->SetIsolationPointValue("Point_Type", "Blind");
    Named(points, "IP-2")->SetIsolationPointValue("Point_Method", "Flange");
    // A project file keeps the sheet values of the point's element with the point (as a lookup of that
    // element finds them), and the values the point was given.
    {
        std::optional<attributes::LookupResult> found;
        // Looks the same element up independently of the point, to have something to compare the
        // point's values with. The callback writes to `found` by reference, so the block is not
        // left before the job has finished.
        auto expected = std::make_shared<attributes::AttributeLookupGroupLoader>(
            [&](attributes::LookupResult values) { found = std::move(values); },
            std::vector<model::elements::ElementIdentifier>{elements[0]}, model::AttributeSource::SorviPid,
            true, true);
        run.Executor().EnqueueJob(expected);
        const auto lookup = Named(points, "IP-1")->StoreIsolationPointCustomAttributes();
        ASSERT_NE(lookup, nullptr);
        // The two jobs may end in either order, and the comparison needs the results of both.
        ASSERT_TRUE(run.RunUntil([&] { return lookup->IsFinished() && expected->IsFinished(); }));
        ASSERT_TRUE(found);
        ASSERT_FALSE(found->empty()) << "the element has values on its sheet";
        for (const auto& [element, values] : *found) {
            for (const auto& [name, value] : values) {
                // Names the lookup found without a value are skipped, since Value() would report
                // them as empty text anyway.
                if (value) {
                    EXPECT_EQ(Value(*Named(points, "IP-1"), name), *value) << name;
                }
            }
        }
        // The lookup adds the sheet's values next to those set by hand; it must not drop or
        // replace them.
        EXPECT_EQ(Value(*Named(points, "IP-1"), "Point_Type"), "Lock");
        EXPECT_EQ(Value(*Named(points, "IP-1"), "Point_Method"), "Chain");
    }
    // Noted while the points are still the ones made by hand, so that the fetched points can be
    // held against them.
    const auto firstPosition = Named(points, "IP-1")->SvgComment()->TextPosition();
    const core::Guid firstElement = Named(points, "IP-1")->SvgCommentDescriptor()->RelatedObjectUid;

    Click("SorviPidSaveIsolationPoints");
    shell::FileBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    browser->FilenameInput->clear();
    // The name is typed without an ending, while the file waited for is plan.orm, so the ending
    // has to be added on the way to disk.
    QTest::keyClicks(browser->FilenameInput, "plan");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path file = _out / "plan.orm";
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(file); }));
    run.Frames(3);
    // Saving gives the point its key, built from the element's id text, the type and the method in
    // that order. A key that was never set reads as empty and fails the comparison.
    EXPECT_EQ(Named(points, "IP-1")->SvgCommentDescriptor()->Key.value_or(""),
              annotations::IsolationPointHelper::BuildKey(
                  annotations::IsolationPointHelper::UidText(firstElement), "Lock", "Chain"));

    // Python reads the container: the table, the nested sketch state and one PDF of the open sheet.
    const std::string read = Python(
        "import sys, zipfile, io, json, subprocess\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "info = json.loads(z.read('info.json'))\n"
        "print(info['FeatureType'], info['MajorVersion'], info['MinorVersion'], "
        "repr(z.read('content.json')))\n"
        "table = z.read('files/ip.csv').decode('utf-8')\n"
        "lines = table.split('\\n')\n"
        "print(lines[0])\n"
        "print(sorted(l.split(';')[1] + ' ' + l.split(';')[3] + ' ' + l.split(';')[4] for l in lines[1:3]))\n"
        "state = zipfile.ZipFile(io.BytesIO(z.read('files/ip.orm')))\n"
        "drawings = json.loads(state.read('content.json'))['Drawings']\n"
        "print(sorted(i['Text'] for d in drawings for i in d['Items'] if i['IsIsolationPoint']))\n"
        "pdfs = [n for n in z.namelist() if n.startswith('previews/') and n.endswith('.pdf')]\n"
        "print(len(pdfs))\n"
        "open(sys.argv[1] + '.pdf', 'wb').write(z.read(pdfs[0]))\n"
        "out = subprocess.run(['pdfinfo', sys.argv[1] + '.pdf'], capture_output=True, text=True).stdout\n"
        "print([l for l in out.splitlines() if l.startswith('Pages:')][0].split())\n"
        "text = subprocess.run(['pdftotext', sys.argv[1] + '.pdf', '-'], capture_output=True, "
        "text=True).stdout\n"
        "print('IP-1' in text, 'IP-2' in text)\n",
        file.string());
    // Columns 1, 3 and 4 are Text, Point_Method and Point_Type, so the first point prints as "IP-1
    // Chain Lock": the table puts the method before the type, the key the other way round. Rows
    // are sorted because their order is not part of the check. The outer content.json is empty, as
    // the sketch state lies in the nested files/ip.orm.
    EXPECT_EQ(read,
              "9 1 0 b''\n"
              "UID;Text;SP_ID;Point_Method;Point_Type;Color;SketchItem\n"
              "['IP-1 Chain Lock', 'IP-2 Flange Blind']\n"
              "['IP-1', 'IP-2']\n"
              "1\n"
              "['Pages:', '1']\n"
              "True True\n");

    // Off the sheet, then back from the file.
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    // Walks the snapshot and not the tree's own list, so removing objects does not disturb the
    // loop.
    for (const auto& point : points) {
        tree->RemoveObject(point);
    }
    run.Frames(3);
    ASSERT_TRUE(Points().empty());
    // Fetched from a web location behind basic authentication (nginx), with the configured credentials.
    testing::NginxServer server(
        R"(location /plans/ { auth_basic "plans"; auth_basic_user_file {prefix}/htpasswd; })");
    ASSERT_TRUE(server.Running()) << server.Error();
    ASSERT_TRUE(server.AddBasicUser("planner", "s3cret"));
    {
        // Opened as binary so that the container's bytes reach the server unchanged.
        std::ifstream in(file, std::ios::binary);
        server.WriteFile("plans/plan.orm", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    annotations::IsolationPointHelper::OrmConfiguration = annotations::OrmConfiguration{"planner", "s3cret"};
    // Through the command API's entry.
    std::optional<bool> fetched;
    // The callback writes to `fetched`, whose empty state means that no answer has come yet; false
    // would be an answer, namely a failed load.
    annotations::LoadOrm(server.BaseUrl() + "/plans/plan.orm", [&](bool ok) { fetched = ok; });
    ASSERT_TRUE(run.RunUntil([&] { return fetched.has_value(); }));
    // The configuration is static and would carry over into later tests. It is cleared only once
    // the callback has run, so the request cannot lose it halfway.
    annotations::IsolationPointHelper::OrmConfiguration.reset();
    EXPECT_TRUE(*fetched);
    // The user name in the log line of the 200 answer shows that the request was authenticated and
    // the file not simply served openly.
    EXPECT_NE(server.WaitForLog("/plans/plan.orm 200").find("planner"), std::string::npos)
        << server.ReadLog();
    // Waited for separately, so the test does not depend on the points being in the tree by the
    // time the callback reports success.
    ASSERT_TRUE(run.RunUntil([&] { return Points().size() == 2; }));
    points = Points();
    const auto first = Named(points, "IP-1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Named(points, "IP-2"), nullptr);
    EXPECT_EQ(first->SvgCommentDescriptor()->RelatedObjectUid, firstElement);
    ASSERT_NE(first->SvgComment(), nullptr) << "the point is on the sheet again";
    EXPECT_EQ(first->SvgComment()->TextPosition(), firstPosition);
    EXPECT_EQ(Value(*first, "Point_Method"), "Chain");
    // Counts on the sheet what Points() counts in the tree; a point drawn twice would show up only
    // here.
    EXPECT_EQ(pid::annotate::SheetComments(
                  *core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView())
                  .size(),
              2U)
        << "each point made once";

    // A table edited elsewhere (CRLF line ends, a new method and a colour) gives the points its values.
    const std::string edited = Python(
        "import sys, zipfile\n"
        "src = zipfile.ZipFile(sys.argv[1])\n"
        "dst = zipfile.ZipFile(sys.argv[1].replace('plan.orm', 'edited.orm'), 'w', zipfile.ZIP_DEFLATED)\n"
        "for item in src.infolist():\n"
        "    data = src.read(item.filename)\n"
        "    if item.filename == 'files/ip.csv':\n"
        "        rows = [l.split(';') for l in data.decode('utf-8').split('\\n') if l]\n"
        "        for r in rows[1:]:\n"
        "            if r[1] == 'IP-1':\n"
        "                r[3] = 'Chain and padlock'\n"
        "                r[5] = 'Red'\n"
        "        data = '\\r\\n'.join(';'.join(r) for r in rows).encode('utf-8')\n"
        "    dst.writestr(item, data)\n"
        "dst.close()\n"
        "print('ok')\n",
        file.string());
    ASSERT_EQ(edited, "ok\n");
    // Only the table differs in the edited file; the nested sketch state is copied as it was. The
    // new method and colour can therefore reach the point only through the table.
    ASSERT_NO_FATAL_FAILURE(Load("edited.orm"));
    ASSERT_TRUE(run.RunUntil([&] {
        // Looks the point up anew each time, because the load exchanges the objects, and allows
        // for null while the old point is gone and the new one not yet there.
        const auto p = Named(Points(), "IP-1");
        return p && Value(*p, "Point_Method") == "Chain and padlock";
    }));
    points = Points();
    EXPECT_EQ(points.size(), 2U) << "the stored points replace those of the sheet";
    EXPECT_EQ(pid::annotate::SheetComments(
                  *core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView())
                  .size(),
              2U);
    ASSERT_NE(Named(points, "IP-1")->SvgComment(), nullptr);
    // The "Red" written into column 5 of the IP-1 row arrives as opaque red. The row of IP-2 was
    // left alone, and its point is black.
    EXPECT_EQ(Named(points, "IP-1")->SvgComment()->Color, math::types::Color(1, 0, 0, 1));
    EXPECT_EQ(Named(points, "IP-2")->SvgComment()->Color, math::types::Color(0, 0, 0, 1));
}

// The comments panel lists the isolation points of the sheet in isolation-point mode and the other comments
// otherwise; switching the mode refreshes it at once.
TEST_F(IsolationPointsUiTest, TheCommentListShowsOnlyTheCommentsOfTheModeItIsIn) {
    const auto elements = DrawnElements(2);
    ASSERT_EQ(elements.size(), 2U);
    // Made before the switch is turned on, so this one is a plain comment and the later one an
    // isolation point.
    ASSERT_NO_FATAL_FAILURE(Comment(elements[0], "Note-1"));
    Click("HeaderSorviPidIsolationPoints");
    Click("CommentsIsolationPoint");
    ASSERT_NO_FATAL_FAILURE(Comment(elements[1], "IP-1"));
    auto* panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
    ASSERT_NE(panel, nullptr);
    // Gives the panel frames and events to rebuild, then reads the lines on show. findChildren
    // returns hidden widgets too, so without the visibility check lines of the other mode could be
    // counted.
    const auto rows = [&] {
        run.Frames(2);
        QApplication::processEvents();
        std::vector<std::string> texts;
        for (auto* line : panel->findChildren<annotations::CommentLine*>()) {
            if (line->isVisible()) {
                texts.push_back(line->TextElement->text().toStdString());
            }
        }
        return texts;
    };
    EXPECT_EQ(rows(), std::vector<std::string>{"IP-1"});
    EXPECT_EQ(panel->Title()->text(), "Isolation Points");

    // The point's text is drawn inside its circle on the sheet; the other comment has none.
    const auto point = Named(Points(), "IP-1");
    ASSERT_TRUE(point && point->SvgComment() != nullptr);
    const pid::annotate::SvgComment& item = *point->SvgComment();
    const auto circle = item.IsolationCircleVertices();
    // The last vertex repeats the first, so 37 vertices make 36 segments.
    ASSERT_EQ(circle.size(), 37U);
    EXPECT_EQ(circle.front(), circle.back()) << "closed";
    run.ViewSelection().ClearSelection();
    run.Frames(5);
    const QImage picture = run.Window().grab().toImage();
    // Counts the dark pixels, those with a grey value under 110, in a 5 by 5 square around a sheet
    // position, so the result runs from 0 to 25. The square makes up for the rounding to whole
    // pixels and for a thin line.
    const auto darkNear = [&](math::types::Vector2 at) {
        const auto screen = item.View()->SorviPidCamera->WorldToScreenPoint({at.x, at.y, 0});
        const double ratio = run.View().devicePixelRatioF();
        // Screen y grows upwards from the bottom of the view and widget y downwards from the top,
        // hence the flip: at a ratio of 1 and a view height of 500, a screen y of 200 becomes row
        // 299.
        const QPoint p = run.View().mapTo(
            &run.Window(), QPoint(static_cast<int>(screen.x / ratio),
                                  run.View().height() - 1 - static_cast<int>(screen.y / ratio)));
        int dark = 0;
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                dark += qGray(picture.pixel(p.x() + dx, p.y() + dy)) < 110 ? 1 : 0;
            }
        }
        return dark;
    };
    // Gives iterators to the lowest and highest vertex, in that order. They may be dereferenced
    // because the vertex count was asserted above.
    const auto [low, high] = std::minmax_element(circle.begin(), circle.end(),
                                                 [](const auto& a, const auto& b) { return a.y < b.y; });
    EXPECT_GT(darkNear(*high), 0) << "the circle's top";
    EXPECT_GT(darkNear(*low), 0) << "the circle's bottom";
    for (const auto& object : core::InstanceLocator::Resolve<trees::TreeManager>()->GetObjectList()) {
        if (auto note = std::dynamic_pointer_cast<CommentSVGObject>(object);
            note && !note->IsIsolationPoint() && note->SvgComment() != nullptr) {
            EXPECT_TRUE(note->SvgComment()->IsolationCircleVertices().empty());
        }
    }

    // Switches off and on again without adding a comment, so the list and the title can only have
    // changed because of the mode.
    Click("CommentsIsolationPoint");
    ASSERT_EQ(core::GuiStateHandler::Instance()->Get(core::ConfigKey::CommentsIsolationPoint).As<bool>(),
              false);
    EXPECT_EQ(rows(), std::vector<std::string>{"Note-1"});
    EXPECT_EQ(panel->Title()->text(), "Comments");
    Click("CommentsIsolationPoint");
    EXPECT_EQ(rows(), std::vector<std::string>{"IP-1"});
}

// Two points on one element with the same type and method are not saved: the message names both.
TEST_F(IsolationPointsUiTest, TwoPointsOfOneElementWithTheSameKeyStopTheSaveWithAMessage) {
    ASSERT_NE(core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView(), nullptr);
    const auto drawn = DrawnElements(1);
    ASSERT_EQ(drawn.size(), 1U);
    const auto element = std::optional(drawn.front());
    ASSERT_TRUE(element.has_value());
    Click("HeaderSorviPidIsolationPoints");
    Click("CommentsIsolationPoint");
    ASSERT_NO_FATAL_FAILURE(Comment(*element, "IP-A"));
    ASSERT_NO_FATAL_FAILURE(Comment(*element, "IP-B"));
    const auto points = Points();
    ASSERT_EQ(points.size(), 2U);
    for (const auto& point : points) {
        // The method is left unset on both. With the same element, the same type and no method,
        // the two keys are equal.
        point->SetIsolationPointValue("Point_Type", "Lock");
    }
    std::optional<std::string> outcome;
    annotations::IsolationPointHelper(annotations::IsolationPointServices())
        .StoreIsolationPointState((_out / "refused.orm").string(),
                                  [&](const std::string& error) { outcome = error; });
    // Asserted without turning a frame, so the refusal has to be reported before the call returns.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->empty());
    EXPECT_FALSE(fs::exists(_out / "refused.orm"));
    run.Frames(3);
    bool shown = false;
    for (auto* label : run.Window().findChildren<QLabel*>()) {
        // Searches the labels of the whole window for the exact text, with the names in the order
        // the points were made. A hidden label with this text would not count as a message shown.
        if (label->isVisible() &&
            label->text().toStdString() ==
                "Following items have the same key (SP_ID+Point_Type+Point_Method): IP-A, IP-B") {
            shown = true;
        }
    }
    EXPECT_TRUE(shown) << "the message box names both points";

    // With values for one of them only, the file holds that point's line; the other keeps its key.
    const auto first = Named(points, "IP-A");
    const auto second = Named(points, "IP-B");
    std::optional<std::string> partial;
    // Skips the attribute lookup and hands over its result directly. The helper is a temporary
    // that is gone before the wait below, so whatever the save still does after this call must not
    // need it.
    annotations::IsolationPointHelper(annotations::IsolationPointServices())
        .OnAttributesLoaded((_out / "partial.orm").string(), points,
                            {{first->ObjectId(), {{"Point_Type", "Lock"}}}},
                            [&](const std::string& error) { partial = error; });
    ASSERT_TRUE(run.RunUntil([&] { return partial.has_value(); }));
    // Empty text reports success. Both points still carry the type "Lock", yet there is no clash,
    // since only one of them has values in this call.
    EXPECT_EQ(*partial, "");
    // The table has columns only for values that were given: without a method, Point_Type stands
    // in column 3, where the full table of the first test has Point_Method.
    EXPECT_EQ(
        Python("import sys, zipfile\n"
               "table = zipfile.ZipFile(sys.argv[1]).read('files/ip.csv').decode('utf-8')\n"
               "print([l.split(';')[1:4] for l in table.splitlines()])\n",
               (_out / "partial.orm").string()),
        "[['Text', 'SP_ID', 'Point_Type'], ['IP-A', '" +
            annotations::IsolationPointHelper::UidText(first->SvgCommentDescriptor()->RelatedObjectUid) +
            "', 'Lock']]\n");
    // A type alone is enough for a key. The point left out of the table gets none, so an empty key
    // marks it as not saved.
    EXPECT_FALSE(first->SvgCommentDescriptor()->Key.value_or("").empty());
    EXPECT_EQ(second->SvgCommentDescriptor()->Key.value_or(""), "");
}

// The sheet menu's isolation-point group is there while the sheets' custom attributes plan isolation points
// (the sample's point type and method read "IsolationPoint_ID"); a package whose sheets have no such
// attributes does not show it.
void ExpectTheGroupToShow(bool planned) {
    test::SampleWindowRun run(planned ? "qzr-isolation-session-ui" : "qzr-isolation-no-session-ui");
    if (!planned) {
        // Has to happen before the wait for loading, while the package's attributes are still
        // unread. This is also why the function makes its own run and does not use the fixture,
        // which loads in SetUp.
        fs::remove(run.Root / "Data" / "sorviPidAttributes.xlsx");
    }
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    // The answer is optional and stays empty until it is known. Waiting for a value makes the
    // false expected below a real "no" and not a "not yet".
    ASSERT_TRUE(run.RunUntil([] {
        return annotations::SvgCommentManager::IsIsolationPointSession(CustomAttributes()).has_value();
    }));
    EXPECT_EQ(*annotations::SvgCommentManager::IsIsolationPointSession(CustomAttributes()), planned);
    auto* header = run.Window().findChild<QWidget*>("HeaderSorviPidIsolationPoints");
    ASSERT_NE(header, nullptr);
    if (planned) {
        // The group follows within a few of its looks.
        EXPECT_TRUE(run.RunUntil([&] { return header->isVisible(); }));
        return;
    }
    // Nothing may show it: a few of its looks leave it hidden.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of three frames and 50 ms give the group at least half a second in which it
        // could wrongly appear.
        run.Frames(3);
        QTest::qWait(50);
    }
    EXPECT_FALSE(header->isVisible());
}

// These two stand in a suite of their own because GoogleTest does not allow TEST and TEST_F under
// one suite name.
TEST(IsolationPointsSessionUiTest, TheGroupShowsWhileTheSheetsCustomAttributesPlanIsolationPoints) {
    ExpectTheGroupToShow(true);
}

TEST(IsolationPointsSessionUiTest, TheGroupStaysHiddenWhereTheSheetsPlanNone) {
    ExpectTheGroupToShow(false);
}

}  // namespace
}  // namespace qzr::app
