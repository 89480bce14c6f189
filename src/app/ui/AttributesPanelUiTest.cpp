// The attributes panel as a user meets it in the main window: a click on an object of the sample plant,
// from its folder and from a web server, fills the panel with the object's attributes as the package
// holds them; values changed in memory and custom values join them, markup in a value shows as typed, and
// a click on a link row opens web addresses and refuses other schemes.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/CheckedTagTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/ui/AttributeInfoPopup.h"
#include "attributes/ui/AttributeListItems.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "platform/Clipboard.h"
#include "testing/core/NginxServer.h"

namespace qzr::app {
namespace {

using Rows = std::map<std::string, std::string>;

class RecordingOpener final : public attributes::IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return true;
    }
    std::vector<std::string> Opened;
};

using test::CheckedTag;

// The rows as the panel's list shows them: shown name (with its category) to shown value.
Rows ReadRows(const QTreeWidget& list) {
    Rows rows;
    using Kind = attributes::AttributesPanel::RowKind;
    const auto read = [&](const QTreeWidgetItem* item, const QString& category) {
        if (static_cast<Kind>(item->data(0, attributes::AttributesPanel::KindRole).toInt()) ==
            Kind::Attribute) {
            const QString name = category.isEmpty() ? item->text(0) : category + "/" + item->text(0);
            rows[name.toStdString()] = item->text(1).toStdString();
        }
    };
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = list.topLevelItem(i);
        read(top, {});
        if (static_cast<Kind>(top->data(0, attributes::AttributesPanel::KindRole).toInt()) ==
            Kind::Category) {
            for (int c = 0; c < top->childCount(); ++c) {
                read(top->child(c), top->text(0));
            }
        }
    }
    return rows;
}

QTreeWidgetItem* FindRow(const QTreeWidget& list, const std::string& name) {
    const auto found = list.findItems(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Clicks parts of the plant, biggest first, where their centres show in the view, until one is selected.
std::optional<std::pair<model::elements::ElementIdentifier, QPoint>> ClickAnObject(
    test::SampleWindowRun& run) {
    auto& view = run.View();
    const auto& octree = *core::InstanceLocator::Resolve<model::OctreeRepository>();
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    std::vector<std::pair<float, QPoint>> candidates;
    const double scale = view.devicePixelRatioF();
    for (const auto& part : octree.Octree()->Items()) {
        const auto bounds = elements.GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
        const auto s = camera.WorldToScreenPoint(bounds.center);
        const QPoint click(static_cast<int>(s.x / scale), view.height() - static_cast<int>(s.y / scale));
        if (s.z > 0 && view.rect().adjusted(10, 10, -10, -10).contains(click)) {
            candidates.emplace_back(bounds.extents.magnitude(), click);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < candidates.size() && i < 20; ++i) {
        const QPoint click = candidates[i].second;
        QTest::mouseMove(&view, click);
        run.Frames(2);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, click);
        run.Frames(2);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, click);
        // The selection may take a few frames. The next click waits past the double-click time: two
        // clicks in a row would make a double click, which moves the camera to the selection.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        run.RunUntil([&] {
            return run.ViewSelection().SelectedObject().has_value() ||
                   std::chrono::steady_clock::now() > until;
        });
        if (const auto selected = run.ViewSelection().SelectedObject()) {
            return std::make_pair(*selected, click);
        }
    }
    return std::nullopt;
}

void ClickAndReadThePanel(test::SampleWindowRun& run) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    attributes::AttributesPanel* panel = run.Window().attributesPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const auto* dock = run.Window().findChild<QDockWidget*>("AttributesDock");
    ASSERT_NE(dock, nullptr);
    // The panel stands beside the 3D view, not over it.
    const QRect viewArea(run.View().mapTo(&run.Window(), QPoint(0, 0)), run.View().size());
    EXPECT_FALSE(viewArea.intersects(QRect(panel->mapTo(&run.Window(), QPoint(0, 0)), panel->size())));
    EXPECT_EQ(panel->MessageText()->text().toStdString(), "0 objects selected");

    const auto clicked = ClickAnObject(run);
    ASSERT_TRUE(clicked.has_value()) << "no click selected an object";
    const std::optional<model::elements::ElementIdentifier> element = clicked->first;
    const auto& master = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    const core::Guid uid = master.GetUid(*element);
    const auto plant = testing::SamplePlant::Build();
    const testing::SampleObject* object = nullptr;
    for (const auto& candidate : plant.Objects) {
        object = candidate.Uid == uid ? &candidate : object;
    }
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(run.RunUntil(
        [&] { return !panel->Controller().IsLoading() && panel->ListPanel()->topLevelItemCount() > 0; }));
    EXPECT_EQ(panel->MessageText()->text().toStdString(), "1 object selected");

    // Every attribute the package writer gave the object, with its value as written.
    const Rows rows = ReadRows(*panel->ListPanel());
    std::string tag;
    for (const auto& attribute : object->Attributes) {
        if (attribute.Value.empty()) {
            continue;
        }
        const auto found = rows.find(attribute.Key);
        ASSERT_NE(found, rows.end()) << object->Name << ": no row " << attribute.Key;
        EXPECT_EQ(found->second, attribute.Value) << attribute.Key;
        tag = attribute.Key == "Tag" ? attribute.Value : tag;
    }
    // The rows stand in the panel's picture: text is drawn where the first row is.
    const QImage picture = panel->ListPanel()->viewport()->grab().toImage();
    const QRect firstRow =
        panel->ListPanel()->visualItemRect(panel->ListPanel()->topLevelItem(0)).intersected(picture.rect());
    int inked = 0;
    for (int y = firstRow.top(); y <= firstRow.bottom(); ++y) {
        for (int x = firstRow.left(); x <= firstRow.right(); ++x) {
            inked += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 10) << "the first row shows no text";
    if (const char* shot = std::getenv("QZR_ATTRIBUTES_SCREENSHOT")) {
        run.Window().grab().save(shot);
    }

    // The pointer resting on the object shows its priority attributes beside it; a move hides them.
    auto& keys = (*core::InstanceLocator::Resolve<
                  attributes::AttributeKeyManager>())[attributes::AttributeSource::Default];
    keys.SetPriorityAttributes({"Tag", "Name"});
    std::string expected;
    for (const std::string key : {"Tag", "Name"}) {
        for (const auto& attribute : object->Attributes) {
            if (attribute.Key == key && !attribute.Value.empty()) {
                expected += (expected.empty() ? "" : "\n") + key + ": " + attribute.Value;
            }
        }
    }
    auto* popup = run.Window().findChild<attributes::AttributeInfoPopup*>();
    ASSERT_NE(popup, nullptr);
    // The pointer as the window system moves it over the view (no button held).
    const auto movePointer = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, run.View().mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&run.View(), &move);
    };
    movePointer(clicked->second);
    ASSERT_TRUE(run.RunUntil([&] { return popup->InfoView()->isVisible(); }));
    EXPECT_EQ(popup->InfoView()->text().toStdString(), expected);
    EXPECT_EQ(popup->InfoView()->textFormat(), Qt::PlainText);
    movePointer(clicked->second + QPoint(6, 4));
    EXPECT_FALSE(popup->InfoView()->isVisible());
    keys.SetPriorityAttributes({});

    // "Select" of a row's context menu selects every object whose value of that attribute matches.
    std::string type;
    for (const auto& attribute : object->Attributes) {
        type = attribute.Key == "Type" ? attribute.Value : type;
    }
    if (QTreeWidgetItem* typeRow = FindRow(*panel->ListPanel(), "Type");
        typeRow != nullptr && !type.empty()) {
        panel->ListPanel()->scrollToItem(typeRow);
        const QPoint at = panel->ListPanel()->visualItemRect(typeRow).center();
        QStringList offered;
        QTimer::singleShot(300, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                offered << action->text();
            }
            menu->actions().back()->trigger();
            menu->close();
        });
        QContextMenuEvent secondary(QContextMenuEvent::Mouse, at,
                                    panel->ListPanel()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(panel->ListPanel()->viewport(), &secondary);
        EXPECT_EQ(offered, (QStringList{"Copy value", "Copy name and value", "Select"}));
        ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectsCount() > 1; }));
        const auto selected = run.ViewSelection().SelectedObjects();
        EXPECT_NE(std::find(selected.begin(), selected.end(), *element), selected.end());
        for (const auto& id : selected) {
            const core::Guid selectedUid = master.GetUid(id);
            for (const auto& candidate : plant.Objects) {
                if (candidate.Uid == selectedUid) {
                    std::string value;
                    for (const auto& attribute : candidate.Attributes) {
                        value = attribute.Key == "Type" ? attribute.Value : value;
                    }
                    EXPECT_NE(QString::fromStdString(value).indexOf(QString::fromStdString(type), 0,
                                                                    Qt::CaseInsensitive),
                              -1)
                        << candidate.Name << " has Type " << value;
                }
            }
        }
        run.ViewSelection().SetSelection(*element, interaction::SelectOperation::Exclusive);
        ASSERT_TRUE(run.RunUntil([&] {
            return !panel->Controller().IsLoading() && panel->ListPanel()->topLevelItemCount() > 0 &&
                   panel->MessageText()->text() == "1 object selected";
        }));
    } else {
        ADD_FAILURE() << "the object has no Type row";
    }

    // The P&ID sheets that show the object stand above its attributes; a click opens one in its tab.
    const QTreeWidgetItem* sheets = panel->ListPanel()->topLevelItem(0);
    using Kind = attributes::AttributesPanel::RowKind;
    if (static_cast<Kind>(sheets->data(0, attributes::AttributesPanel::KindRole).toInt()) ==
        Kind::DrawingHeader) {
        ASSERT_GT(sheets->childCount(), 0);
        QTreeWidgetItem* sheet = sheets->child(0);
        const QRect rect = panel->ListPanel()->visualItemRect(sheet);
        // A row without a value is as wide as the list: the sheet's whole name shows, and its tooltip.
        EXPECT_TRUE(sheets->isFirstColumnSpanned() && sheet->isFirstColumnSpanned());
        EXPECT_GE(panel->ListPanel()->viewport()->width() - rect.left(),
                  panel->ListPanel()->fontMetrics().horizontalAdvance(sheet->text(0)))
            << sheet->text(0).toStdString();
        EXPECT_TRUE(sheet->toolTip(0).contains(sheet->text(0).section('/', -1)))
            << sheet->toolTip(0).toStdString();
        QTest::mouseClick(panel->ListPanel()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        auto* views = core::InstanceLocator::Resolve<pid::SorviPidController>()->ViewLoadManager();
        ASSERT_TRUE(run.RunUntil([&] { return views->GetCurrentOpenPid() != nullptr; }));
        EXPECT_EQ(pid::SorviPidRepository::DisplayPath(*views->GetCurrentOpenPid()),
                  sheet->text(0).toStdString());
    }

    // A value changed in memory, one with markup, two links and a custom value; then the view again.
    auto& changeable =
        (*core::InstanceLocator::Resolve<
            attributes::ChangeableAttributeMasterRepositoryManager>())[attributes::AttributeSource::Default];
    const auto customs =
        (*core::InstanceLocator::Resolve<
            attributes::CustomAttributeRepositoryManager>())[attributes::AttributeSource::Default];
    auto repository = std::make_shared<attributes::ChangeableAttributeRepository>(customs);
    changeable.Register(repository);
    attributes::ElementAttributeStore store(*repository, *element);
    const std::string changedKey = object->Attributes.front().Key;
    store.CreateAttribute(changedKey).SetValue("Changed on site");
    store.CreateAttribute("Remark").SetValue("<b>bold</b> & <i>x</i>");
    store.CreateAttribute("Datasheet").SetValue("https://example.com/sheets/a.pdf");
    store.CreateAttribute("Share").SetValue("file:///etc/passwd");
    store.CreateAttribute("Process/Medium").SetValue("Water");
    store.CreateAttribute("Process/Process_Pressure").SetValue("6 bar");
    store.RegisterToRepository();
    customs->SetCustomAttributes({std::make_shared<CheckedTag>()});
    panel->Controller().RefreshCurrentView();
    ASSERT_TRUE(run.RunUntil(
        [&] { return !panel->Controller().IsLoading() && FindRow(*panel->ListPanel(), "Share"); }));
    const Rows changed = ReadRows(*panel->ListPanel());
    EXPECT_EQ(changed.at(changedKey), "Changed on site");
    EXPECT_EQ(changed.at("Remark"), "<b>bold</b> & <i>x</i>");
    if (!tag.empty()) {
        EXPECT_EQ(changed.at("Checked tag"), tag + "-checked");
    }
    EXPECT_EQ(FindRow(*panel->ListPanel(), "Remark")->toolTip(1).toStdString(),
              "<p>&lt;b&gt;bold&lt;/b&gt; &amp; &lt;i&gt;x&lt;/i&gt;</p>");

    // The two "Process/" rows stand under a category row, which takes "Process_" out of their names and
    // starts closed; a click on its arrow opens it, and the next view starts closed again.
    EXPECT_EQ(changed.at("Process/Medium"), "Water");
    EXPECT_EQ(changed.at("Process/Pressure"), "6 bar");
    QTreeWidgetItem* process = FindRow(*panel->ListPanel(), "Process");
    ASSERT_NE(process, nullptr);
    ASSERT_NE(dynamic_cast<attributes::AttributeCategoryItem*>(process), nullptr);
    EXPECT_FALSE(process->isExpanded());
    panel->ListPanel()->scrollToItem(process);
    const QRect processRect = panel->ListPanel()->visualItemRect(process);
    QTest::mouseClick(
        panel->ListPanel()->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(panel->ListPanel()->columnViewportPosition(0) + panel->ListPanel()->indentation() / 2,
               processRect.center().y()));
    EXPECT_TRUE(process->isExpanded());
    EXPECT_TRUE(attributes::AttributeCategoryItem::IsCategoryOpen("process"));

    // The settings' attribute font size takes effect on the message and every row at once, and on the rows
    // of the next view.
    const double listSize = panel->ListPanel()->font().pointSizeF();
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::AttributePanelFontSize,
                                           core::Value(std::int32_t{6}));
    EXPECT_DOUBLE_EQ(process->font(0).pointSizeF(), listSize * 13 / 10);
    EXPECT_DOUBLE_EQ(FindRow(*panel->ListPanel(), "Medium")->font(1).pointSizeF(), listSize * 13 / 10);
    EXPECT_DOUBLE_EQ(panel->MessageText()->font().pointSizeF(), listSize * 13 / 10);
    panel->Controller().RefreshCurrentView();
    ASSERT_TRUE(run.RunUntil(
        [&] { return !panel->Controller().IsLoading() && FindRow(*panel->ListPanel(), "Process"); }));
    EXPECT_FALSE(FindRow(*panel->ListPanel(), "Process")->isExpanded());
    EXPECT_FALSE(attributes::AttributeCategoryItem::IsCategoryOpen("Process"));
    EXPECT_DOUBLE_EQ(FindRow(*panel->ListPanel(), "Remark")->font(0).pointSizeF(), listSize * 13 / 10);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::AttributePanelFontSize,
                                           core::Value(std::int32_t{3}));
    EXPECT_DOUBLE_EQ(FindRow(*panel->ListPanel(), "Remark")->font(0).pointSizeF(), listSize);

    RecordingOpener opener;
    panel->SetUrlOpener(&opener);
    QSignalSpy refusals(panel, &attributes::AttributesPanel::linkRefused);
    // The point of a row's value.
    const auto valueOf = [&](const std::string& name) {
        QTreeWidgetItem* item = FindRow(*panel->ListPanel(), name);
        EXPECT_NE(item, nullptr) << name;
        if (item == nullptr) {
            return QPoint();
        }
        panel->ListPanel()->scrollToItem(item);
        const QRect rect = panel->ListPanel()->visualItemRect(item);
        return QPoint(panel->ListPanel()->columnViewportPosition(1) + 5, rect.center().y());
    };
    const auto clickRow = [&](const std::string& name) {
        QTest::mouseClick(panel->ListPanel()->viewport(), Qt::LeftButton, Qt::NoModifier, valueOf(name));
    };
    // As the desktop delivers a double click: a click, then a press, the double click and the release,
    // which a busy desktop may deliver late.
    const auto doubleClickRow = [&](const std::string& name, int releaseAfterMs = 0) {
        QWidget* viewport = panel->ListPanel()->viewport();
        const QPoint at = valueOf(name);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        if (releaseAfterMs > 0) {
            QTest::qWait(releaseAfterMs);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    };
    clickRow("Datasheet");
    EXPECT_TRUE(opener.Opened.empty()) << "a link opens only after the click delay";
    ASSERT_TRUE(run.RunUntil([&] { return !opener.Opened.empty(); }));
    EXPECT_EQ(opener.Opened, std::vector<std::string>{"https://example.com/sheets/a.pdf"});
    clickRow("Share");
    ASSERT_TRUE(run.RunUntil([&] { return refusals.count() > 0; }));
    EXPECT_EQ(opener.Opened.size(), 1U) << "a file: link never reaches the desktop";
    EXPECT_NE(refusals.front().front().toString().toStdString().find("file:///etc/passwd"),
              std::string::npos);
    // A double click copies the value and opens nothing, however late its events come.
    doubleClickRow("Datasheet", attributes::AttributesPanel::ClickDelayMs + 100);
    EXPECT_EQ(platform::Clipboard::FromClipboard(), "https://example.com/sheets/a.pdf");
    run.Frames(1);
    QTest::qWait(attributes::AttributesPanel::ClickDelayMs + 200);
    EXPECT_EQ(opener.Opened.size(), 1U);
    // So does a double click on a row that is no link.
    doubleClickRow("Remark");
    EXPECT_EQ(platform::Clipboard::FromClipboard(), "<b>bold</b> & <i>x</i>");
    panel->SetUrlOpener(nullptr);

    repository->Unregister(store);
    customs->SetCustomAttributes({});
    run.ViewSelection().ClearSelection();
    run.Frames(2);
    EXPECT_EQ(panel->MessageText()->text().toStdString(), "0 objects selected");
    EXPECT_EQ(panel->ListPanel()->topLevelItemCount(), 0);
}

TEST(AttributesPanelUiTest, AClickedObjectShowsItsAttributesFromAFolder) {
    test::SampleWindowRun run("qzr-attributes-panel");
    ClickAndReadThePanel(run);
}

TEST(AttributesPanelUiTest, AClickedObjectShowsItsAttributesFromAWebServer) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    {
        test::SampleWindowRun run(server.Root(), server.BaseUrl() + "/");
        ClickAndReadThePanel(run);
    }
    EXPECT_NE(server.ReadLog().find("/Data/attributeLookupGroups/"), std::string::npos);
}

}  // namespace
}  // namespace qzr::app
