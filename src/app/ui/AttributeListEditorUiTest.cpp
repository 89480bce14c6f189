// The editors of the tree levels and the priority attributes in the running window: opened from the tools
// menu's command, keys dragged with the pointer between and inside the two lists, OK, Cancel and Reset.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/comments/AutomaticLabelingController.h"
#include "app/Setup.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "shell/settings/ConfigModel.h"
#include "shell/settings/SettingKeys.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/UserConfiguration.h"

namespace qzr::app {
namespace {

using attributes::AttributeListEditor;
using attributes::DropAreaHandler;
using interaction::UIID;
using Keys = std::vector<std::string>;

QPoint RowCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

// Where the pointer goes: a point of a widget, or the middle of a row wherever the row stands now (the
// placeholder moves the rows while a key is dragged).
using Place = std::function<QPoint()>;
Place At(QWidget* widget, QPoint point) {
    return [widget, point] { return widget->mapToGlobal(point); };
}
Place OnRow(QListWidget* list, QListWidgetItem* row) {
    return [list, row] { return list->viewport()->mapToGlobal(list->visualItemRect(row).center()); };
}

// Presses on a row, moves the pointer in steps to `to` and lets go there. While the button is held the
// pressed list's viewport receives the pointer's events, wherever the pointer is, as Qt delivers them.
void Drag(test::SampleWindowRun& run, QListWidget* from, int row, const Place& to) {
    QWidget* start = from->viewport();
    const QPoint pressed = RowCentre(from, row);
    QTest::mousePress(start, Qt::LeftButton, {}, pressed);
    const QPoint begin = start->mapToGlobal(pressed);
    const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(start->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(start, &event);
    };
    for (int step = 1; step <= 8; ++step) {
        send(QEvent::MouseMove, begin + (to() - begin) * step / 8, Qt::LeftButton);
        run.Frames(1);
    }
    send(QEvent::MouseMove, to(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to(), Qt::NoButton);
    run.Frames(1);
}

Keys Of(const attributes::KeyList& list) {
    return list ? *list : Keys{};
}

AttributeListEditor* Open(test::SampleWindowRun& run, UIID id, const char* name) {
    run.Commands().Execute(id);
    auto* editor = run.Window().findChild<AttributeListEditor*>(name);
    EXPECT_NE(editor, nullptr);
    if (editor != nullptr) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    }
    return editor;
}

TEST(AttributeListEditorUiTest, KeysDraggedIntoTheTreeLevelsBecomeTheTreeLevelsOnOk) {
    test::SampleWindowRun run("qzr-list-editor-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_TRUE(run.RunUntil([] { return core::InstanceLocator::Resolve<app::Setup>()->IsSettled(); }));
    auto& keys = (*core::InstanceLocator::Resolve<
                  attributes::AttributeKeyManager>())[attributes::AttributeSource::Default];
    ASSERT_TRUE(run.Commands().Has(UIID::TreeConfiguration));
    // The package's default tree levels are read by a job of their own, which may end after the start-up.
    ASSERT_TRUE(run.RunUntil([&] { return !Of(keys.ActiveAttributeKeys()).empty(); }));
    const Keys levelsBefore = Of(keys.ActiveAttributeKeys());

    AttributeListEditor* editor = Open(run, UIID::TreeConfiguration, "TreeConfiguration");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Tree configuration");
    DropAreaHandler* available = editor->AvailableKeys();
    DropAreaHandler* selected = editor->SelectedKeys();
    EXPECT_EQ(available->GetKeys(), keys.InactiveAttributeKeys());
    EXPECT_EQ(selected->GetKeys(), levelsBefore);
    ASSERT_GE(available->count(), 4);

    // Cancel closes the editor and changes nothing.
    Drag(run, available, 0, At(selected->viewport(), QPoint(10, selected->viewport()->height() - 5)));
    EXPECT_EQ(selected->GetKeys().size(), levelsBefore.size() + 1);
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(
        [&] { return run.Window().findChild<AttributeListEditor*>("TreeConfiguration") == nullptr; }));
    EXPECT_EQ(Of(keys.ActiveAttributeKeys()), levelsBefore);

    // Three keys into an empty level list, each let go in its empty space: they line up in drop order.
    editor = Open(run, UIID::TreeConfiguration, "TreeConfiguration");
    ASSERT_NE(editor, nullptr);
    available = editor->AvailableKeys();
    selected = editor->SelectedKeys();
    selected->Initialise({});
    Keys dropped;
    for (int i = 0; i < 3; ++i) {
        dropped.push_back(available->item(0)->text().toStdString());
        Drag(run, available, 0, At(selected->viewport(), QPoint(10, selected->viewport()->height() - 5)));
        EXPECT_EQ(editor->DragCopy(), nullptr) << "the dragged copy goes with the drop";
    }
    ASSERT_EQ(selected->GetKeys(), dropped);
    EXPECT_EQ(available->GetKeys().size() + 3, keys.InactiveAttributeKeys().size());

    // The first key dropped on the third row lands before it: second.
    Drag(run, selected, 0, OnRow(selected, selected->item(2)));
    EXPECT_EQ(selected->GetKeys(), (Keys{dropped[1], dropped[0], dropped[2]}));
    // A key let go on its own row stays where it is.
    Drag(run, selected, 1, OnRow(selected, selected->item(1)));
    EXPECT_EQ(selected->GetKeys(), (Keys{dropped[1], dropped[0], dropped[2]}));
    // Let go on the buttons, outside both lists: nothing changes, and the copy is gone.
    Drag(run, selected, 0, At(editor->OkButton(), QPoint(2, 2)));
    EXPECT_EQ(selected->GetKeys(), (Keys{dropped[1], dropped[0], dropped[2]}));
    EXPECT_EQ(editor->DragCopy(), nullptr);
    // Back into the available list, which stays sorted whatever the drop place.
    Drag(run, selected, 2, OnRow(available, available->item(0)));
    EXPECT_EQ(selected->GetKeys(), (Keys{dropped[1], dropped[0]}));
    Keys sorted = available->GetKeys();
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    EXPECT_EQ(available->GetKeys(), sorted);

    QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(
        [&] { return run.Window().findChild<AttributeListEditor*>("TreeConfiguration") == nullptr; }));
    EXPECT_EQ(Of(keys.ActiveAttributeKeys()), (Keys{dropped[1], dropped[0]}));

    // Reset puts the package's default levels into the editor; only OK applies them.
    editor = Open(run, UIID::TreeConfiguration, "TreeConfiguration");
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->ResetButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return editor->SelectedKeys()->GetKeys() == levelsBefore; }));
    EXPECT_EQ(editor->AvailableKeys()->GetKeys(), Of(keys.RealAttributeKeyList()));
    EXPECT_EQ(Of(keys.ActiveAttributeKeys()), (Keys{dropped[1], dropped[0]}));
    QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Of(keys.ActiveAttributeKeys()), levelsBefore);
    run.Window().close();
}

// Chooses one key in each source's priority editor with OK (`kept` gets the lists), then checks that
// Reset and Cancel keep them.
void ThePriorityEditorsChooseOneKeyEach(test::SampleWindowRun& run, Keys (&kept)[2]);

// The comments group's "Label attributes" opens the editor over the 3D view's automatic labels.
TEST(AttributeListEditorUiTest, TheLabelAttributesOfThe3DViewAreChosenInTheirEditor) {
    test::SampleWindowRun run("qzr-label-attributes-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* labelling = core::InstanceLocator::Resolve<annotations::AutomaticLabelingController>();
    ASSERT_NE(labelling, nullptr);
    const Keys before = labelling->SelectedAttributes();
    const auto click = [&](const char* name) {
        auto* button = run.Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    };
    ASSERT_NO_FATAL_FAILURE(click("HeaderComments"));
    ASSERT_NO_FATAL_FAILURE(click("ConfigureAutoLabelingAttributes"));
    auto* editor = run.Window().findChild<AttributeListEditor*>("LabelAttributes");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(editor->SelectedKeys()->GetKeys(), before);
    EXPECT_EQ(editor->AvailableKeys()->GetKeys(), labelling->AvailableAttributes());
    ASSERT_GT(editor->AvailableKeys()->count(), 0);
    const std::string key = editor->AvailableKeys()->item(0)->text().toStdString();
    Drag(
        run, editor->AvailableKeys(), 0,
        At(editor->SelectedKeys()->viewport(), QPoint(10, editor->SelectedKeys()->viewport()->height() - 5)));
    Keys expected = before;
    expected.push_back(key);
    EXPECT_EQ(editor->SelectedKeys()->GetKeys(), expected);
    QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(
        [&] { return run.Window().findChild<AttributeListEditor*>("LabelAttributes") == nullptr; }));
    EXPECT_EQ(labelling->SelectedAttributes(), expected);
}

TEST(AttributeListEditorUiTest, ThePriorityEditorOfEachSourceWorksOnItsOwnKeysAndTheNextRunKeepsThem) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qzr-priority-user-" + std::to_string(::getpid()) + ".qzr");
    std::filesystem::remove(file);
    shell::settings::UserConfiguration::SetFile(file);
    auto run = std::make_unique<test::SampleWindowRun>("qzr-priority-editor-ui");
    Keys kept[2];
    ASSERT_NO_FATAL_FAILURE(ThePriorityEditorsChooseOneKeyEach(*run, kept));
    run->Window().close();
    run.reset();

    // The next run starts with the chosen lists, as the user's configuration file holds them.
    const auto config = shell::settings::UserConfiguration::ReadText();
    ASSERT_TRUE(config.has_value());
    const auto model = shell::settings::GlobalConfigModel::FromJson(*config);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Settings->TextList(shell::settings::SettingKeys::PriorityAttributes), kept[0]);
    EXPECT_EQ(model->Settings->TextList(shell::settings::SettingKeys::SorviPidPriorityAttributes), kept[1]);
    test::SampleWindowRun again("qzr-priority-editor-again-ui");
    ASSERT_NO_FATAL_FAILURE(again.WaitUntilLoaded());
    ASSERT_TRUE(
        again.RunUntil([] { return shell::settings::SettingsLoadOrderController::DefaultConfigLoaded(); }));
    auto& manager = *core::InstanceLocator::Resolve<attributes::AttributeKeyManager>();
    EXPECT_TRUE(again.RunUntil([&] {
        again.Frames(1);
        return manager[attributes::AttributeSource::Default].PriorityAttributeKeys() == kept[0] &&
               manager[attributes::AttributeSource::SorviPid].PriorityAttributeKeys() == kept[1];
    }));
    again.Window().close();
    shell::settings::UserConfiguration::SetFile(std::nullopt);
    std::filesystem::remove(file);
}

void ThePriorityEditorsChooseOneKeyEach(test::SampleWindowRun& run, Keys (&kept)[2]) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_TRUE(run.RunUntil([] { return core::InstanceLocator::Resolve<app::Setup>()->IsSettled(); }));
    auto& manager = *core::InstanceLocator::Resolve<attributes::AttributeKeyManager>();
    auto& model = manager[attributes::AttributeSource::Default];
    auto& sheets = manager[attributes::AttributeSource::SorviPid];
    ASSERT_FALSE(sheets.NonPriorityAttributeKeys().empty());

    for (const auto& [id, source] : {std::pair{UIID::ConfigurePriorityAttributes, &model},
                                     std::pair{UIID::ConfigureSorviPidPriorityAttributes, &sheets}}) {
        AttributeListEditor* editor = Open(run, id, "PriorityAttributes");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle().toStdString(), "Priority attributes");
        EXPECT_EQ(editor->AvailableKeys()->GetKeys(), source->NonPriorityAttributeKeys());
        const std::string key = editor->AvailableKeys()->item(0)->text().toStdString();
        Drag(run, editor->AvailableKeys(), 0, At(editor->SelectedKeys()->viewport(), QPoint(10, 10)));
        QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        ASSERT_TRUE(run.RunUntil(
            [&] { return run.Window().findChild<AttributeListEditor*>("PriorityAttributes") == nullptr; }));
        EXPECT_EQ(source->PriorityAttributeKeys(), Keys{key});
        kept[source == &model ? 0 : 1] = source->PriorityAttributeKeys();
    }
    EXPECT_NE(model.PriorityAttributeKeys(), sheets.PriorityAttributeKeys());

    // Reset offers every key and chooses none; Cancel keeps what was chosen.
    AttributeListEditor* editor = Open(run, UIID::ConfigurePriorityAttributes, "PriorityAttributes");
    ASSERT_NE(editor, nullptr);
    const Keys chosen = model.PriorityAttributeKeys();
    QTest::mouseClick(editor->ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->SelectedKeys()->GetKeys().empty());
    EXPECT_EQ(editor->AvailableKeys()->GetKeys(), Of(model.AllAttributeKeysList()));
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(model.PriorityAttributeKeys(), chosen);
}

}  // namespace
}  // namespace qzr::app
