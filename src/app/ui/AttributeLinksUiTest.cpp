// What the attributes panel lists besides attributes, as a user meets it in the main window of the sample
// plant: the projection spheres that see a clicked point, the document links of the object in their
// categories, links that only report or that command the viewer, the links file written and read back
// through the file chooser, and an attribute row let go over the 3D view as a comment.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentManager.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/ui/AttributeInfoPopup.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/json/OrderedJson.h"
#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/TabButtonController.h"
#include "testing/base/RunCommand.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::app {
namespace {

using attributes::AttributesPanel;
using Kind = AttributesPanel::RowKind;
using model::elements::ElementIdentifier;

// Each test opens a sample window of its own, selects objects or clicks rows, and waits until the
// panel's or pop-up's contents have followed, since they are loaded after the selection changes.
// The small classes here take the place of services the panel calls: they answer with preset data
// and record what they were asked. The first test hands them over by pointer while they live on
// its stack, so it has to take them out again before it ends. Rows are recognised by their text or
// by the kind stored under KindRole.
class NamedSphere final : public interaction::IProjectionSphere {
public:
    explicit NamedSphere(std::string name) : _name(std::move(name)) {}
    std::string Name() const override { return _name; }

private:
    std::string _name;
};

// Answers with a preset list and records activations. The pointers in both lists belong to the
// test.
class Spheres final : public interaction::IProjectionSphereController {
public:
    // Ignores the clicked point and returns the list in the order the test gave it, so any sorting
    // seen in the panel is the panel's own.
    std::vector<interaction::ProjectionSphereInfo> LookForVisibleSpheres(
        const interaction::HitInfo&) override {
        return Visible;
    }
    // The expectations run inside the panel's call and count for the running test: a click on a
    // sphere's row must ask for both options.
    void SetActiveSphere(interaction::IProjectionSphere* sphere, bool addToList, bool lookAtClick) override {
        Activated.push_back(sphere);
        EXPECT_TRUE(addToList);
        EXPECT_TRUE(lookAtClick);
    }
    std::vector<interaction::ProjectionSphereInfo> Visible;
    std::vector<interaction::IProjectionSphere*> Activated;
};

// Reports success without opening anything, so a test can tell from the list whether an address
// would have been opened.
class RecordingOpener final : public attributes::IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return true;
    }
    std::vector<std::string> Opened;
};

// Searches all levels by the exact text of the first column and gives the first match. Null means
// "not there", which the waits use to see whether a row has been built yet.
QTreeWidgetItem* FindRow(const QTreeWidget& list, const QString& name) {
    const auto found = list.findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Scrolls first, because the rectangle of a row out of sight lies outside the viewport and the
// click would miss it. The rectangle is in viewport coordinates, so the event goes to the viewport
// and not to the list itself. A null item fails here but ends this helper alone.
void Click(AttributesPanel& panel, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    panel.ListPanel()->scrollToItem(item);
    const QRect rect = panel.ListPanel()->visualItemRect(item);
    QTest::mouseClick(panel.ListPanel()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Takes the direct children in the order shown; deeper levels are left out.
std::vector<std::string> ChildTexts(const QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->childCount(); ++i) {
        texts.push_back(item->child(i)->text(0).toStdString());
    }
    return texts;
}

// The steps share one window and build on each other. The links hang on the first object, so it
// must stay selected until the command link moves the selection to the second one, and the import
// later counts on the file written before.
TEST(AttributeLinksUiTest, SpheresLinksCommandLinksLinkFilesAndDroppedComments) {
    test::SampleWindowRun run("qzr-attribute-links");
    // A fatal failure inside the called function would end just that function; the macro ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    AttributesPanel& panel = *run.Window().attributesPanel();
    auto& master = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    std::vector<ElementIdentifier> elements;
    // Any two objects will do: one carries the links, the other is the target of the command link
    // and of the links' condition.
    for (const auto id : master.GetThreeDElementStorage().Ids()) {
        elements.push_back(id);
        if (elements.size() == 2) {
            break;
        }
    }
    ASSERT_GE(elements.size(), 2U);
    const ElementIdentifier element = elements[0];
    const ElementIdentifier other = elements[1];
    const core::Guid otherUid = master.GetUid(other);

    // A click on the model: the spheres that see the point, the one of lowest quality value first.
    Spheres spheres;
    NamedSphere north("North"), south("South");
    // The values are distance, quality and sphere. North comes first here but has the higher
    // quality value, 0.8 against 0.2, so the panel has to list South first. As a float, 12.345
    // lies slightly above that number and is shown as 12.35 m.
    spheres.Visible = {{12.345F, 0.8F, &north}, {3.0F, 0.2F, &south}};
    // The sample has no panoramas: the stand-in takes the place of the program's sphere controller.
    auto* program = core::InstanceLocator::Resolve<interaction::IProjectionSphereController>();
    // The pointer is kept so that the program's controller can be put back afterwards.
    if (program != nullptr) {
        core::InstanceLocator::UnregisterInstance<interaction::IProjectionSphereController>(program);
    }
    core::InstanceLocator::RegisterInstance<interaction::IProjectionSphereController>(&spheres, true);
    run.ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive,
                                     interaction::HitInfo{});
    // Not loading is not enough by itself, since it may also hold before the load has begun; rows
    // must be there too.
    ASSERT_TRUE(run.RunUntil(
        [&] { return !panel.Controller().IsLoading() && panel.ListPanel()->topLevelItemCount() > 0; }));
    ASSERT_GE(panel.ListPanel()->topLevelItemCount(), 2);
    EXPECT_EQ(panel.ListPanel()->topLevelItem(0)->text(0).toStdString(), "Projection sphere: South: 3.00 m");
    EXPECT_EQ(panel.ListPanel()->topLevelItem(1)->text(0).toStdString(), "Projection sphere: North: 12.35 m");
    // The second row is the first entry of the preset list, so this shows that a row keeps its own
    // sphere after sorting.
    Click(panel, panel.ListPanel()->topLevelItem(1));
    EXPECT_EQ(spheres.Activated, std::vector<interaction::IProjectionSphere*>{&north});
    // A refresh has no clicked point: the spheres are gone.
    panel.Controller().RefreshCurrentView();
    ASSERT_TRUE(run.RunUntil(
        [&] { return !panel.Controller().IsLoading() && panel.ListPanel()->topLevelItemCount() > 0; }));
    EXPECT_EQ(FindRow(*panel.ListPanel(), "Projection sphere: South: 3.00 m"), nullptr);
    core::InstanceLocator::UnregisterInstance<interaction::IProjectionSphereController>(&spheres);
    if (program != nullptr) {
        core::InstanceLocator::RegisterInstance<interaction::IProjectionSphereController>(program, true);
    }

    // Links of the user's own, in categories, each opened as the checks allow.
    auto& cache =
        (*core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>())[model::AttributeSource::Default];
    // The links' condition names the second object by its tag, so that a read-back links file gives
    // them to that object.
    std::string condition;
    // Takes the first filled Tag or Name of the second object from the sample's own data. A Tag
    // with the value P-1 would give "Tag=P-1".
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            if (object.Uid == otherUid && condition.empty() &&
                (attribute.Key == "Tag" || attribute.Key == "Name") && !attribute.Value.empty()) {
                condition = attribute.Key + "=" + attribute.Value;
            }
        }
    }
    ASSERT_FALSE(condition.empty());
    // Builds a link of the user's own. Its condition names the second object, while the calls
    // below attach it to the first one directly; the condition decides the owner only after the
    // import further down.
    const auto link = [&](std::string name, std::string url,
                          std::optional<model::SerializationModel::MaterialColor> color = {}) {
        model::LinkData data;
        data.Name = std::move(name);
        data.OriginalUrl = std::move(url);
        data.Condition = condition;
        data.Source = model::LinkSource::UserConfig;
        data.Color = color;
        return data;
    };
    // B is added before A, so the expected order A, B shows that the entries are sorted. The part
    // before the slash becomes the category's row.
    cache.AddLinks(link("Docs/B", "https://example.com/b"), {element});
    cache.AddLinks(link("Docs/A", "https://example.com/a?at=%__CameraPosition%"), {element});
    cache.AddLinks(
        link("Web", "https://example.com/w", model::SerializationModel::MaterialColor{200, 10, 20, 255}),
        {element});
    cache.AddLinks(link("Ping", "event:ping"), {element});
    cache.AddLinks(link("Quit", "qzrapi://?CMD!Exit"), {element});
    // The address names the second object by its uid and asks for it to be selected.
    cache.AddLinks(link("Other", "qzrapi://?uid=" + otherUid.ToString() + "&CMD!Select"), {element});
    panel.Controller().RefreshCurrentView();
    ASSERT_TRUE(
        run.RunUntil([&] { return !panel.Controller().IsLoading() && FindRow(*panel.ListPanel(), "Web"); }));
    const QTreeWidgetItem* header = panel.ListPanel()->topLevelItem(0);
    ASSERT_EQ(static_cast<Kind>(header->data(0, AttributesPanel::KindRole).toInt()), Kind::LinkHeader);
    // The header counts links, not rows: six links stand in five rows, because Docs holds two of
    // them.
    EXPECT_EQ(header->text(0).toStdString(), "6 Links found");
    EXPECT_EQ(ChildTexts(header), (std::vector<std::string>{"Docs", "Other", "Ping", "Quit", "Web"}));
    EXPECT_EQ(ChildTexts(header->child(0)), (std::vector<std::string>{"A", "B"}));
    // Web is the last of the five sorted rows, and its text takes the colour given with the link.
    EXPECT_EQ(header->child(4)->foreground(0).color(), QColor(200, 10, 20, 255));
    // The camera's coordinates stand in the address, encoded.
    const std::string cameraLink = header->child(0)->child(0)->text(1).toStdString();
    EXPECT_TRUE(cameraLink.starts_with("https://example.com/a?at=%28")) << cameraLink;
    EXPECT_EQ(cameraLink.find("__CameraPosition"), std::string::npos) << cameraLink;

    // Declared after the window and so destroyed before it, which is why the panel is given a null
    // opener further down.
    RecordingOpener opener;
    panel.SetUrlOpener(&opener);
    QSignalSpy refusals(&panel, &AttributesPanel::linkRefused);
    auto* messages = core::InstanceLocator::Resolve<core::MessageManager>();
    ASSERT_NE(messages, nullptr);
    core::Lifetime owner;
    std::vector<std::map<std::string, std::string>> clicked;
    messages->Register<attributes::LinkInfos>(
        core::MessageType::LinkClicked, owner.Token(),
        [&](const attributes::LinkInfos& infos, const core::MessageInfo&) {
            clicked.push_back(infos.Serialize());
        });

    Click(panel, FindRow(*panel.ListPanel(), "Ping"));
    // The report may come after the click has returned, so it is waited for. This address holds no
    // placeholder, so Url and Template are the same text.
    ASSERT_TRUE(run.RunUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked.back().at("Url"), "event:ping");
    EXPECT_EQ(clicked.back().at("Template"), "event:ping");
    EXPECT_EQ(clicked.back().at("AssociatedObject"), master.GetUid(element).ToString("D"));
    EXPECT_TRUE(opener.Opened.empty()) << "an event link only reports";

    // A command the links may not give is refused, and nothing runs or opens.
    Click(panel, FindRow(*panel.ListPanel(), "Quit"));
    ASSERT_TRUE(run.RunUntil([&] { return refusals.count() > 0; }));
    // Reads the first argument of the latest signal: the refusal names the command it turned down.
    EXPECT_NE(refusals.back().front().toString().indexOf("Exit"), -1);
    EXPECT_TRUE(opener.Opened.empty());
    // The window still being there shows that the exit command did not run.
    EXPECT_TRUE(run.Window().isVisible());

    Click(panel, FindRow(*panel.ListPanel(), "A"));
    ASSERT_TRUE(run.RunUntil([&] { return !opener.Opened.empty(); }));
    // The address opened is the one the row showed, coordinates included.
    EXPECT_EQ(opener.Opened.front(), cameraLink);

    // The links file: the user's links written through the chooser and read back into an empty cache.
    const auto file = run.Root / "links.json";
    std::vector<bool> asked;
    // Stands in for the file dialog and calls back at once with a fixed path. The export is
    // therefore over when the mouse click returns, and its signal can be counted without waiting.
    panel.SetFileChooser(
        [&](bool save, const std::string& extension, std::function<void(const std::string&)> chosen) {
            asked.push_back(save);
            EXPECT_EQ(extension, "json");
            chosen(file.string());
        });
    QSignalSpy files(&panel, &AttributesPanel::linksFileDone);
    QTest::mouseClick(panel.ExportLinksButton(), Qt::LeftButton);
    ASSERT_EQ(files.count(), 1);
    // The signal's first argument is a text, used here as the failure message; the second tells
    // whether the file was handled.
    EXPECT_TRUE(files.back().at(1).toBool()) << files.back().at(0).toString().toStdString();
    std::ifstream in(file);
    const auto written = core::OrderedJson::parse(in);
    ASSERT_EQ(written.at("Links").size(), 6U);
    // The six links share one condition, so it does not matter which of them is written first.
    EXPECT_EQ(written.at("Links").at(0).at("Condition"), condition);

    // The command link selects the object it names (the view follows the new selection).
    Click(panel, FindRow(*panel.ListPanel(), "Other"));
    ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObject() == other; }));
    // The named object replaces the former selection and is not added to it.
    EXPECT_EQ(run.ViewSelection().SelectedObjectsCount(), 1);

    // With the cache empty, links found later can come only from the file.
    cache.Clear();
    // Cut off in the middle of the array, so it cannot be parsed. The temporary stream is closed
    // at the end of the statement, and the file is complete on disk before the import reads it.
    std::ofstream(run.Root / "broken.json") << "{\"Links\": [";
    panel.SetFileChooser([&](bool, const std::string&, std::function<void(const std::string&)> chosen) {
        chosen((run.Root / "broken.json").string());
    });
    QTest::mouseClick(panel.ImportLinksButton(), Qt::LeftButton);
    ASSERT_EQ(files.count(), 2);
    // A file that cannot be read still gives a signal, with false and a text that names the file.
    EXPECT_FALSE(files.back().at(1).toBool());
    EXPECT_NE(files.back().at(0).toString().indexOf("broken.json"), -1);
    panel.SetFileChooser([&](bool, const std::string&, std::function<void(const std::string&)> chosen) {
        chosen(file.string());
    });
    QTest::mouseClick(panel.ImportLinksButton(), Qt::LeftButton);
    ASSERT_EQ(files.count(), 3);
    EXPECT_TRUE(files.back().at(1).toBool());
    // The conditions are evaluated again: the links belong to the selected object once more.
    ASSERT_TRUE(run.RunUntil([&] { return cache.GetLinks(other).size() == 6; }));
    // Only the export's chooser records its calls, so a single true, for saving, is expected.
    EXPECT_EQ(asked, (std::vector<bool>{true}));
    // The opener and the choosers refer to variables of this test, so the panel lets go of them
    // here.
    panel.SetUrlOpener(nullptr);
    panel.SetFileChooser({});

    // An attribute row let go over the 3D view: a comment on the selected object with the row's value.
    run.ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive);
    // Rows alone could still be those of the second object, so the wait also asks for the object
    // they belong to.
    ASSERT_TRUE(run.RunUntil([&] {
        return !panel.Controller().IsLoading() && !panel.Controller().Content().Rows.empty() &&
               panel.Controller().CurrentlySelectedObjects() == std::vector<ElementIdentifier>{element};
    }));
    QTreeWidgetItem* row = nullptr;
    // Stops at the first top-level attribute with a value. Link headers and other kinds of row are
    // passed over.
    for (int i = 0; i < panel.ListPanel()->topLevelItemCount() && row == nullptr; ++i) {
        QTreeWidgetItem* top = panel.ListPanel()->topLevelItem(i);
        if (static_cast<Kind>(top->data(0, AttributesPanel::KindRole).toInt()) == Kind::Attribute &&
            !top->text(1).isEmpty()) {
            row = top;
        }
    }
    ASSERT_NE(row, nullptr);
    const QString value = row->text(1);
    const QModelIndex index =
        panel.ListPanel()->model()->index(panel.ListPanel()->indexOfTopLevelItem(row), 0);
    // The caller owns the data. The two events below only point to it, so it has to outlive both.
    std::unique_ptr<QMimeData> data(panel.ListPanel()->model()->mimeData({index}));
    ASSERT_NE(data, nullptr);
    // The dragged text is the row's value, not its name, although the index is that of the first
    // column.
    EXPECT_EQ(data->text(), value);
    auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>();
    ASSERT_NE(comments, nullptr);
    // The plant may already have comments, so the growth is checked and not the total.
    const std::size_t before = comments->Comments().size();
    const QPoint at = run.View().rect().center();
    // Both events are sent by hand, as no real drag is running. In a real one the view must accept
    // the entry before a drop can reach it, so that is checked first.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&run.View(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&run.View(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    run.Frames(2);
    const auto after = comments->Comments();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back()->Text, value.toStdString());
    // The comment is tied to the selected object, although the drop lands in the middle of the
    // view.
    EXPECT_EQ(after.back()->LinkedId, master.GetUid(element));
}

// The workbook must be in the data folder before the window finishes loading, because the
// definition of the editable attribute is read from it. The rest follows one value through typing,
// the end of an edit and the summary over two objects.
TEST(AttributeLinksUiTest, CustomValuesAreEditedBelowTheirSourceRowWhichSummarisesSeveralObjects) {
    test::SampleWindowRun run("qzr-attribute-custom-rows");
    // The package's definition workbook, as a spreadsheet program writes it: a free text over the tags.
    std::ofstream(run.Root / "script.py") << R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])
ws.append([1, 'Note', 'Tag', None, None, 'FreeText', None, '40', None, None, None, None])
wb.save(sys.argv[1])
)";
    int status = 0;
    // The error output is joined to the normal one, so a failure, such as a missing Python module,
    // is shown with the assertion on the status.
    const auto output = testing::RunCommand("/usr/bin/python3 '" + (run.Root / "script.py").string() + "' '" +
                                                (run.Root / "Data" / "attributes.xlsx").string() + "' 2>&1",
                                            status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto store =
        attributes::AttributeServices::CustomAttributes()[attributes::AttributeSource::Default];
    // The definitions may arrive after the plant, so the store is asked until it knows the
    // attribute.
    ASSERT_TRUE(run.RunUntil([&] { return store->IsAvailable() && store->Find("Note") != nullptr; }));

    // Two tagged objects of the plant.
    std::vector<std::pair<core::Guid, std::string>> tagged;
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            // The first tagged object is taken as it comes, the second only if its tag differs
            // from the first. Equal tags would not give the two lines expected in the summary at
            // the end.
            if (attribute.Key == "Tag" && !attribute.Value.empty() && tagged.size() < 2 &&
                (tagged.empty() || tagged.front().second != attribute.Value)) {
                tagged.emplace_back(object.Uid, attribute.Value);
            }
        }
    }
    ASSERT_EQ(tagged.size(), 2U);
    const std::vector<core::Guid> firstUid{tagged[0].first};
    const auto ids = interaction::SelectionController::GetElementIds(firstUid);
    ASSERT_FALSE(ids.empty());
    const std::optional<ElementIdentifier> element = ids.front();

    AttributesPanel& panel = *run.Window().attributesPanel();
    run.ViewSelection().SetSelection(*element, interaction::SelectOperation::Exclusive);
    QLineEdit* note = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        // The last part of the condition also stores the editor it finds, so the pointer is set
        // once the wait succeeds.
        return !panel.Controller().IsLoading() && FindRow(*panel.ListPanel(), "Tag") != nullptr &&
               (note = panel.findChild<QLineEdit*>("Edit_Note")) != nullptr;
    }));
    // The editable row stands right below its source attribute and not again as a plain row.
    QTreeWidgetItem* tag = FindRow(*panel.ListPanel(), "Tag");
    // The Tag row may stand at the top level or inside a group, and the next row is sought at the
    // same level. If Tag is the last one, the result is null and the assertion reports it.
    QTreeWidgetItem* below =
        tag->parent() != nullptr
            ? tag->parent()->child(tag->parent()->indexOfChild(tag) + 1)
            : panel.ListPanel()->topLevelItem(panel.ListPanel()->indexOfTopLevelItem(tag) + 1);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->text(0).toStdString(), "Note");
    EXPECT_EQ(static_cast<Kind>(below->data(0, AttributesPanel::KindRole).toInt()), Kind::CustomValue);
    EXPECT_EQ(panel.ListPanel()->itemWidget(below, 1), note);
    // One match in the whole tree: the attribute is not listed a second time.
    EXPECT_EQ(panel.ListPanel()->findItems("Note", Qt::MatchExactly | Qt::MatchRecursive, 0).size(), 1);

    QTest::keyClicks(note, "seen by anna");
    // Return commits the text. The store keeps it under the value of the source attribute, here
    // the object's tag.
    QTest::keyClick(note, Qt::Key_Return);
    run.Frames(3);
    EXPECT_EQ(store->Find("Note")->GetCustomValue(tagged[0].second, *element), "seen by anna");
    // The panel shows the value it was given once it builds the row again.
    ASSERT_TRUE(run.RunUntil([&] {
        // The editor is looked up anew, because the old one goes away when the panel rebuilds the
        // row.
        auto* edit = panel.findChild<QLineEdit*>("Edit_Note");
        return edit != nullptr && edit->text() == "seen by anna";
    }));

    // A click into the value starts its edit (the store knows the attribute under edit); once the view is
    // built without the row, the edit is over.
    run.Window().activateWindow();
    // The edit starts with the keyboard focus, which a widget gets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    note = panel.findChild<QLineEdit*>("Edit_Note");
    ASSERT_NE(note, nullptr);
    QTest::mouseClick(note, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return store->IsEditing(); })) << "a click into the value starts its edit";
    run.ViewSelection().ClearSelection();
    // Both conditions are needed: the edit is over, and the panel has really moved on to the empty
    // selection.
    ASSERT_TRUE(run.RunUntil([&] {
        return !store->IsEditing() && panel.Controller().CurrentlySelectedObjects().empty();
    })) << "the edit ends with its row";
    // An editor that lost the focus to a pop-up keeps its edit; when the view is built without its row
    // meanwhile, no editor is left to end the edit: it ends once that update is over.
    run.ViewSelection().SetSelection(*element, interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] {
        // Cleared on each pass, so a pointer from an earlier pass cannot satisfy the wait. While
        // rows are being replaced, several editors may carry this name, and the visible one is
        // taken.
        note = nullptr;
        for (QLineEdit* shown : panel.findChildren<QLineEdit*>("Edit_Note")) {
            note = shown->isVisible() ? shown : note;
        }
        return !panel.Controller().IsLoading() && note != nullptr;
    })) << "the row is there again";
    QTest::mouseClick(note, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return store->IsEditing(); }));
    QMenu popup(&run.Window());
    popup.addAction("Pop-up");
    // Unlike exec(), popup() returns at once, so the test can go on while the menu is open.
    popup.popup(note->mapToGlobal(QPoint(0, note->height())));
    ASSERT_TRUE(run.RunUntil([&] { return popup.isVisible(); }));
    // Makes sure that the edit is still on, so that its end below comes from the changed view and
    // not from the pop-up.
    EXPECT_TRUE(store->IsEditing()) << "a pop-up leaves the edit on";
    run.ViewSelection().ClearSelection();
    ASSERT_TRUE(run.RunUntil([&] {
        return !store->IsEditing() && panel.Controller().CurrentlySelectedObjects().empty();
    })) << "the update that took the row away ends the edit";
    popup.close();

    // Two objects with different tags: the tag row counts them per value.
    const std::vector<core::Guid> both{tagged[0].first, tagged[1].first};
    run.ViewSelection().SetSelection(std::span<const core::Guid>(both),
                                     interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] {
        return !panel.Controller().IsLoading() && panel.Controller().CurrentlySelectedObjects().size() == 2 &&
               FindRow(*panel.ListPanel(), "Tag") != nullptr;
    }));
    const std::string first = tagged[0].second + " (1);";
    const std::string second = tagged[1].second + " (1);";
    // One line per value, sorted by value, without a line break after the last. The tags A-1 and
    // B-2 give "A-1 (1);" above "B-2 (1);".
    const std::string expected =
        tagged[0].second < tagged[1].second ? first + "\n" + second : second + "\n" + first;
    EXPECT_EQ(FindRow(*panel.ListPanel(), "Tag")->text(1).toStdString(), expected);
}

TEST(AttributeLinksUiTest, WithoutAPointerThePopupShowsTheOneSelectedObjectBelowIt) {
    test::SampleWindowRun run("qzr-attribute-popup-selection");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    attributes::AttributeInfoPopup* popup = nullptr;
    // The window may hold a pop-up for each attribute source; the one for the default source is
    // wanted.
    for (auto* candidate : run.Window().findChildren<attributes::AttributeInfoPopup*>()) {
        popup = candidate->Viewer().Source() == attributes::AttributeSource::Default ? candidate : popup;
    }
    ASSERT_NE(popup, nullptr);
    // From here on the pop-up follows the selection and not the pointer.
    popup->SetUseTooltip(false);
    auto& keys = (*core::InstanceLocator::Resolve<
                  attributes::AttributeKeyManager>())[attributes::AttributeSource::Default];
    // Set before the selection, so that the text is built with these keys, and emptied again at
    // the end of the test.
    keys.SetPriorityAttributes({"Tag", "Name"});
    std::vector<ElementIdentifier> elements;
    auto& master = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    for (const auto id : master.GetThreeDElementStorage().Ids()) {
        elements.push_back(id);
        if (elements.size() == 2) {
            break;
        }
    }
    ASSERT_EQ(elements.size(), 2U);

    run.ViewSelection().SetSelection(elements[0], interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] { return popup->InfoView()->isVisible(); }));
    EXPECT_NE(popup->InfoView()->text().indexOf(": "), -1);
    // Its top edge stands where the lowest corner of the object's box shows, centred below the object.
    const auto bounds = run.ViewSelection().GetSelectionWorldBounds();
    ASSERT_TRUE(bounds.has_value());
    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    float lowest = 1e30F;
    // The three bits of the number choose between the smallest and largest x, y and z. Corner 5,
    // binary 101, has the largest x, the smallest y and the largest z. Screen y grows upwards, so
    // the lowest corner has the smallest value.
    for (int corner = 0; corner < 8; ++corner) {
        const math::types::Vector3 point((corner & 1) ? bounds->max().x : bounds->min().x,
                                         (corner & 2) ? bounds->max().y : bounds->min().y,
                                         (corner & 4) ? bounds->max().z : bounds->min().z);
        lowest = std::min(lowest, camera.WorldToScreenPoint(point).y);
    }
    const double ratio = run.View().devicePixelRatioF();
    // The camera counts device pixels from the bottom, Qt logical pixels from the top. With a
    // ratio of 2, a view 400 high and a lowest value of 300, the anchor lies at 400 - 150 = 250.
    const QPoint anchor =
        run.View().mapToGlobal(QPoint(static_cast<int>(camera.WorldToScreenPoint(bounds->center).x / ratio),
                                      run.View().height() - static_cast<int>(lowest / ratio)));
    const QRect screen = run.View().screen()->availableGeometry();
    // The position is compared only where the screen leaves room for the pop-up. For one of 200 by
    // 100 on a screen of 1920 by 1080, the anchor must lie between 200 and 1720 across and above
    // 980.
    if (screen
            .adjusted(popup->InfoView()->width(), 0, -popup->InfoView()->width(),
                      -popup->InfoView()->height())
            .contains(anchor)) {
        // Two pixels of play allow for the conversions to whole numbers.
        EXPECT_NEAR(popup->InfoView()->geometry().top(), anchor.y(), 2);
        EXPECT_NEAR(popup->InfoView()->geometry().center().x(), anchor.x(), 2);
    }
    // The pointer moving over the view changes nothing here.
    QTest::mouseMove(&run.View(), run.View().rect().center());
    run.Frames(2);
    EXPECT_TRUE(popup->InfoView()->isVisible());

    // Measuring hides it; the end of measuring brings back the loaded attributes.
    const QString text = popup->InfoView()->text();
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::Measure, core::Value(true));
    // Checked without a frame in between: the pop-up reacts while the key is being set.
    EXPECT_FALSE(popup->InfoView()->isVisible());
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::Measure, core::Value(false));
    EXPECT_TRUE(popup->InfoView()->isVisible());
    EXPECT_EQ(popup->InfoView()->text(), text);

    // Two selected objects: nothing.
    run.ViewSelection().SetSelection(std::span<const ElementIdentifier>(elements),
                                     interaction::SelectOperation::Exclusive);
    run.Frames(3);
    EXPECT_FALSE(popup->InfoView()->isVisible());
    keys.SetPriorityAttributes({});
}

// The panels stay hidden until the sheet has been clicked, so the click is worked out for a view
// that keeps its size. They are shown afterwards to test which of the two comes to the front.
TEST(AttributeLinksUiTest, ASheetClickFillsTheSheetPanelWhoseRowLeadsToTheThreeDObjects) {
    test::SampleWindowRun run("qzr-attribute-sheet-panel");
    // The sheet is placed in the view as wide as the window; the panels come back below.
    run.Window().SetAttributesPanelVisible(false);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(2);
    pid::SorviPidView* sheetView = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(sheetView, nullptr);
    // A line of the sheet linked to 3D objects, and a point on it on the screen.
    pid::SorviPidLinePath* line = nullptr;
    ElementIdentifier element;
    // Looks for an element that is drawn as a line, has linked 3D objects and has at least two
    // vertices, since the click goes between the first two.
    for (const ElementIdentifier& id : repository->GetElementsIn({sheet})) {
        pid::SorviPidLinePath* path = sheetView->ElementContainer->GetPath(id);
        if (path != nullptr && !repository->GetLinked3DUids(id).empty() &&
            path->OriginalVertices.size() >= 2) {
            line = path;
            element = id;
            break;
        }
    }
    ASSERT_NE(line, nullptr);
    const auto a = line->OriginalVertices[0];
    const auto b = line->OriginalVertices[1];
    // The middle of the first segment lies on the line itself: from (0, 0) to (10, 4) it is (5,
    // 2).
    const auto pixel = sheetView->SorviPidCamera->WorldToScreenPoint(
        math::types::Vector3((a.x + b.x) / 2, (a.y + b.y) / 2, 0));
    const double scale = run.View().devicePixelRatioF();
    // Turns device pixels counted from the bottom into the view's logical pixels counted from the
    // top.
    const QPoint click(static_cast<int>(pixel.x / scale),
                       run.View().height() - static_cast<int>(pixel.y / scale));
    // Outside the view the click would reach nothing, and the wait below would fail without
    // showing why.
    ASSERT_TRUE(run.View().rect().contains(click));

    // Move, press and release have frames between them, so that the view can handle each before
    // the next arrives.
    QTest::mouseMove(&run.View(), click);
    run.Frames(2);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, click);
    run.Frames(2);
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, click);
    run.Frames(3);
    AttributesPanel& panel = *run.Window().sheetAttributesPanel();
    ASSERT_TRUE(run.RunUntil([&] {
        return !panel.Controller().IsLoading() &&
               panel.Controller().CurrentlySelectedObjects() == std::vector<ElementIdentifier>{element} &&
               panel.ListPanel()->topLevelItemCount() > 0;
    })) << panel.Controller().CurrentlySelectedObjects().size()
        << " shown";
    EXPECT_EQ(panel.MessageText()->text().toStdString(), "1 object selected");
    auto linked = repository->GetLinked3DUids(element);
    // One object may be linked more than once, and the row counts different objects. std::unique
    // removes only neighbouring duplicates, hence the sort: b, a, b becomes a, b and counts 2.
    std::sort(linked.begin(), linked.end());
    linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
    QTreeWidgetItem* jump = nullptr;
    for (int i = 0; i < panel.ListPanel()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = panel.ListPanel()->topLevelItem(i);
        // Looks at the kind and not the text, so the text can be checked on its own below.
        jump =
            static_cast<Kind>(top->data(0, AttributesPanel::KindRole).toInt()) == Kind::PidTo3D ? top : jump;
    }
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->text(0).toStdString(), std::to_string(linked.size()) + " 3D object(s) found");

    // With the panels shown, a change of the sheet's selection brings the sheet's panel to the front.
    run.Window().SetAttributesPanelVisible(true);
    auto* dock = run.Window().findChild<QDockWidget*>("AttributesDock");
    dock->raise();
    run.Frames(2);
    // The list leaves out the dock that was asked about, so one entry means two docks in one
    // place.
    EXPECT_EQ(run.Window().tabifiedDockWidgets(dock).size(), 1) << "the two panels share one place";
    // A panel behind another tab is not in front, so it must be visible and also have some area
    // that is not covered.
    const auto inFront = [&](QWidget& widget) {
        return widget.isVisible() && !widget.visibleRegion().isEmpty();
    };
    EXPECT_TRUE(inFront(*run.Window().attributesPanel()));
    EXPECT_FALSE(inFront(panel)) << "the 3D attributes are in front";
    // (A selection announced again keeps the 3D attributes in front; a new one does not.)
    pid::SorviPidSelectionChangedEventArgs none;
    none.SelectedObjects = std::make_shared<const pid::DrawingState::Selection>();
    // The empty selection comes first, so that the same element announced next counts as a change.
    pid::SorviPidElementHighlighter::OnSelectionChanged().Invoke(none);
    pid::SorviPidSelectionChangedEventArgs again;
    again.SelectedObjects =
        std::make_shared<const pid::DrawingState::Selection>(pid::DrawingState::Selection{element});
    pid::SorviPidElementHighlighter::OnSelectionChanged().Invoke(again);
    ASSERT_TRUE(run.RunUntil([&] { return inFront(panel) && !panel.Controller().IsLoading(); }));
    // The panel has loaded again and the old row may be gone, so the row is looked up afresh.
    jump = nullptr;
    for (int i = 0; i < panel.ListPanel()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = panel.ListPanel()->topLevelItem(i);
        jump =
            static_cast<Kind>(top->data(0, AttributesPanel::KindRole).toInt()) == Kind::PidTo3D ? top : jump;
    }
    ASSERT_NE(jump, nullptr);

    // Its click selects those objects alone and shows them in the 3D tab. (A change of the 3D selection
    // would change the sheet's, and with it the panel, so the selection is left as the sheet made it.)
    Click(panel, jump);
    run.Frames(3);
    auto selected = run.ViewSelection().SelectedObjects();
    // Sorted like the linked objects, because the order within the selection does not matter here.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, linked);
    EXPECT_TRUE(shell::TabButtonController::Instance()->Is3DActive());
    run.ViewSelection().ClearSelection();
}

}  // namespace
}  // namespace qzr::app
