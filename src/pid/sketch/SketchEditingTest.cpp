/*
 * Checks editing on an open sheet through SketchController: making, moving, deleting, undo and
 * redo, the question before a deletion, create mode, and saving items back into their
 * configuration. Each test opens its own OpenSheet and, where it edits through the controller,
 * takes the current one after that. Message boxes and the message manager are replaced through the
 * sheet's services, so answers and announcements can be read in the test. After a deletion or an
 * undo the tests step one frame before they look at the items on the sheet.
 */
#include "pid/sketch/SketchEditing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "pid/annotate/SvgComment.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchTestSupport.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::pid::sketch {
namespace {

// Takes the items from the view's own list and leaves out those already destroyed, so a count made
// with it means items still on the sheet. The result is a snapshot: pointers in it can go stale at
// the next undo, redo or deletion, which is why the tests call it again each time.
std::vector<BaseSketchItem*> Items(SorviPidView& view) {
    std::vector<BaseSketchItem*> live;
    for (BaseSketchItem* item : SorviPidSketchItems::Of(view).Items()) {
        if (!item->isDestroyed()) {
            live.push_back(item);
        }
    }
    return live;
}

TEST(SketchEditingTest, ItemsMadeMovedAndDeletedAreUndoneAndRedoneOnTheSheet) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(SketchController::GetController(sheet.view), controller) << "one per sheet";
    int changes = 0;
    // Counts the manager's notifications; one successful making is expected to give exactly one.
    controller->UnReDoManager()->Changed = [&] { ++changes; };

    BaseSketchItem* made = controller->CreateSketchItem(SketchItemType::Rectangle, {60, 40});
    ASSERT_NE(made, nullptr);
    // Kept because undo and redo may put another object in place of this one. The Guid is what
    // stays the same, so later checks compare it and not the pointer.
    const core::Guid uid = made->ObjectId();
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(controller->UnReDoManager()->CanUndo());

    // Moved and recorded.
    made->SetPosition({100, 20});
    // The same item is handed over twice on purpose: it must still give one step, so the count
    // goes from 1 for the making to 2, not 3.
    controller->AddModify(std::vector<BaseSketchItem*>{made, made}, std::vector<BaseSketchItem*>{});
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), 2);

    // The latest step is the move, so x goes from 100 back to 60 and the item itself stays.
    controller->OnUndoButtonClick();
    sheet.Frames(1);
    auto items = Items(*sheet.view);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0]->ObjectId(), uid);
    EXPECT_NEAR(items[0]->Position().x, 60, 1e-3) << "back where it was made";

    controller->OnUndoButtonClick();
    sheet.Frames(1);
    EXPECT_TRUE(Items(*sheet.view).empty()) << "undoing the making takes the item away";
    EXPECT_FALSE(controller->UnReDoManager()->CanUndo());

    // Two redos for two undone steps: the first makes the item again at 60, the second moves it to
    // 100. After that nothing is left to redo.
    controller->OnRedoButtonClick();
    controller->OnRedoButtonClick();
    sheet.Frames(1);
    items = Items(*sheet.view);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0]->ObjectId(), uid) << "made again from the same saved form";
    EXPECT_NEAR(items[0]->Position().x, 100, 1e-3);
    EXPECT_FALSE(controller->UnReDoManager()->CanRedo());

    // Deleted as one step; undo brings it back.
    controller->DeleteSketchItems(items);
    sheet.Frames(1);
    EXPECT_TRUE(Items(*sheet.view).empty());
    controller->OnUndoButtonClick();
    sheet.Frames(1);
    ASSERT_EQ(Items(*sheet.view).size(), 1U);
    EXPECT_EQ(Items(*sheet.view)[0]->ObjectId(), uid);
    // The deletion is already undone, so these two take back the move and then the making. Both
    // steps were recorded before the item was deleted and brought back, so they must find it
    // without relying on its old address.
    controller->OnUndoButtonClick();
    controller->OnUndoButtonClick();
    sheet.Frames(1);
    EXPECT_TRUE(Items(*sheet.view).empty()) << "the item made again is found by its GUID";
}

// Answers each question as told and keeps the questions.
class AnsweringBoxes final : public platform::IMessageBoxService {
public:
    // Starts as No, so a test that sets no answer deletes nothing.
    platform::MessageBoxResult Answer = platform::MessageBoxResult::No;
    std::vector<std::string> Questions;
    // Calls back before it returns, so the code that asked has its answer by the time
    // DeleteSelectedSketchItem returns and the test needs no waiting. Title and text are kept as
    // one string in the form "title: text".
    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        Questions.push_back(title + ": " + text);
        onClosed(Answer);
    }
    void ShowError(const std::string&) override {}
};

// The answering boxes as the message box service of the sheet's items (for as long as the sheet's services
// last).
struct RegisteredBoxes {
    std::shared_ptr<AnsweringBoxes> Boxes = std::make_shared<AnsweringBoxes>();
    explicit RegisteredBoxes(testsupport::OpenSheet& sheet) {
        // The function holds its own share of the boxes. The plain pointer it hands out therefore
        // stays valid even when RegisteredBoxes ends before the sheet's services do.
        sheet.services->Program.MessageBoxes = [boxes = Boxes] { return boxes.get(); };
    }
};

// Deleting the selection asks first; a symbol in a routing line leaves the line joined, as one step.
TEST(SketchEditingTest, DeletingTheSelectionAsksAndJoinsTheLineARemovedSymbolSatIn) {
    testsupport::OpenSheet sheet;
    RegisteredBoxes registered(sheet);
    AnsweringBoxes* boxes = registered.Boxes.get();
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    descriptor->Position = {20, 30};
    // Vertices count from the item's position: with the position at (20, 30), the points (0, 0)
    // and (100, 0) lie at (20, 30) and (120, 30) on the sheet.
    descriptor->Vertices = std::vector<Vector2>{{0, 0}, {100, 0}};
    auto* line = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    ASSERT_NE(line, nullptr);
    BaseSketchItem* box = controller->MakeSketchItem(SketchItemType::Rectangle, {60, 33});
    // The symbol sits at y 33, three units off the line at y 30, and is still taken into it. The
    // line is cut there, which gives the second piece counted below.
    ASSERT_TRUE(controller->AddOrMoveItemToRouting(*line, *box, {60, 33}));
    ASSERT_EQ(Items(*sheet.view).size(), 3U) << "the line, its second piece and the symbol";
    // Taken as the base for the later counts, so the test does not depend on how many steps the
    // setup itself recorded.
    const int steps = controller->UnReDoManager()->Snapshots().ChangeSetCount();

    // Only drawing elements selected: no question, nothing deleted.
    ASSERT_FALSE(sheet.view->Drawing() == nullptr);
    sheet.view->State().ClearSelection(false);
    controller->DeleteSelectedSketchItem();
    EXPECT_TRUE(boxes->Questions.empty());

    sheet.view->State().UpdateSelection({box->ElementId}, false);
    controller->DeleteSelectedSketchItem();
    ASSERT_EQ(boxes->Questions.size(), 1U);
    EXPECT_EQ(boxes->Questions[0], "RightMenu/Sketch/TXT_DeleteTitle: RightMenu/Sketch/TXT_DeleteSelected?");
    sheet.Frames(1);
    EXPECT_EQ(Items(*sheet.view).size(), 3U) << "No keeps everything";
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps);

    // The selection outlived the refusal, so the same call asks again and now deletes.
    boxes->Answer = platform::MessageBoxResult::Yes;
    controller->DeleteSelectedSketchItem();
    sheet.Frames(1);
    auto items = Items(*sheet.view);
    ASSERT_EQ(items.size(), 1U) << "the symbol and the line's second piece are gone";
    // The first piece must be the one that survives, as the same object, with the far end of the
    // removed piece taken over.
    EXPECT_EQ(items[0], line);
    EXPECT_EQ(line->VerticesWorld(), (std::vector<Vector2>{{20, 30}, {120, 30}})) << "joined again";
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps + 1) << "one step";
    EXPECT_TRUE(sheet.view->SelectedElements().empty());

    controller->OnUndoButtonClick();
    sheet.Frames(1);
    EXPECT_EQ(Items(*sheet.view).size(), 3U) << "undo brings the symbol and the piece back";
}

// The comments on a deleted item go with it; a comment on another item stays.
TEST(SketchEditingTest, DeletingAnItemDeletesTheCommentsAssignedToIt) {
    // The built-in registry has no factory for comments, so without this the creation below would
    // throw.
    annotate::CommentFactory::Register();
    testsupport::OpenSheet sheet;
    RegisteredBoxes registered(sheet);
    registered.Boxes->Answer = platform::MessageBoxResult::Yes;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    BaseSketchItem* doomed = controller->MakeSketchItem(SketchItemType::Circle, {40, 40});
    BaseSketchItem* kept = controller->MakeSketchItem(SketchItemType::Rectangle, {200, 40});
    ASSERT_NE(doomed, nullptr);
    ASSERT_NE(kept, nullptr);
    const auto comment = [&](BaseSketchItem& on, const std::string& text) {
        auto d = SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
        d->Text = text;
        d->Position = on.Position() + Vector2(30, 30);
        // The comment's line runs from the item to the text, for example from (40, 40) to (70, 70)
        // for the circle.
        d->StartPosition = on.Position();
        d->EndPosition = d->Position;
        // The descriptor names the item by Guid, while the finished comment holds the ElementId.
        // The check below makes sure the one was turned into the other, since the deletion is
        // judged by that link.
        d->RelatedObjectUid = on.ObjectId();
        auto* made = SketchItemFactory::CreateSketchItem<annotate::SvgComment>(*d);
        EXPECT_NE(made, nullptr);
        EXPECT_EQ(made->RelatedObjectId, on.ElementId);
        return made;
    };
    annotate::SvgComment* first = comment(*doomed, "first");
    annotate::SvgComment* second = comment(*doomed, "second");
    annotate::SvgComment* other = comment(*kept, "other");
    // Compares addresses only and never reads through the given pointer, so it may be asked about
    // items that have been deleted.
    const auto live = [&](BaseSketchItem* item) {
        const auto items = Items(*sheet.view);
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    ASSERT_TRUE(live(first) && live(second) && live(other));

    // Just the circle is selected; its comments have to be found through their link to it.
    sheet.view->State().UpdateSelection({doomed->ElementId}, false);
    controller->DeleteSelectedSketchItem();
    sheet.Frames(1);
    EXPECT_FALSE(live(doomed));
    EXPECT_FALSE(live(first)) << "a comment on the deleted item stays behind";
    EXPECT_FALSE(live(second)) << "a comment on the deleted item stays behind";
    EXPECT_TRUE(live(kept));
    EXPECT_TRUE(live(other));
}

TEST(SketchEditingTest, CreateModeIsAnnouncedAndAFailedMakingRecordsNothing) {
    testsupport::OpenSheet sheet;
    // Declared after the sheet and so destroyed before it, which is why the services' pointer to
    // it is cleared at the end of the test.
    core::MessageManager messages;
    sheet.services->Program.Messages = &messages;
    std::vector<std::int32_t> announced;
    messages.Register<std::int32_t>(
        core::MessageType::SketchModeCreateTypeSorviPID, {},
        [&](const std::int32_t& type, const core::MessageInfo&) { announced.push_back(type); });
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    controller->ActivateCreateMode(SketchItemType::Circle);
    EXPECT_EQ(controller->ItemType, SketchItemType::Circle);
    controller->DeactivateCreateMode();
    EXPECT_EQ(controller->ItemType, SketchItemType::None);
    // The message carries the type as its number: entering the mode for Circle sends 6 and leaving
    // it sends 0 for None.
    EXPECT_EQ(announced, (std::vector<std::int32_t>{6, 0}));

    // No factory is registered for None. The controller is expected to answer null here and not to
    // let an error out.
    EXPECT_EQ(controller->CreateSketchItem(SketchItemType::None, {0, 0}), nullptr);
    EXPECT_FALSE(controller->UnReDoManager()->CanUndo()) << "only steps that succeeded are recorded";
    sheet.services->Program.Messages = nullptr;
}

TEST(SketchEditingTest, SavingTakesTheItemsOnTheOpenSheetBackIntoTheirConfiguration) {
    testsupport::OpenSheet sheet;
    SorviPidSketchController configs;
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = core::Guid::NewGuid();
    config->DrawingElement = sheet.drawing;
    configs.AddSketchConfig(config);
    auto drawn = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    drawn->Position = {60, 40};
    // Making the item writes its new Guid back into the descriptor. That Guid is what later ties
    // the saved descriptor to the item on the sheet.
    BaseSketchItem* item = drawn->CreateSketchItem();
    ASSERT_NE(item, nullptr);
    auto gone = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    // Given a Guid of its own but never made into an item, so it stands for a saved item that the
    // open sheet does not show.
    gone->ObjectId = core::Guid::NewGuid();
    config->Descriptors = {gone, drawn};
    // Moved after the descriptor was filled, so the descriptor still says (60, 40) and a fresh one
    // can be told from it by x = 120.
    item->SetPosition({120, 30});

    configs.UpdateDescriptors(sheet.drawing, {});
    EXPECT_EQ(config->Descriptors[1], drawn) << "no open sheet: nothing is taken";
    configs.UpdateDescriptors(sheet.drawing, {sheet.view});
    ASSERT_EQ(config->Descriptors.size(), 2U);
    EXPECT_EQ(config->Descriptors[0], gone) << "a saved item not on the sheet stays";
    // The entry is replaced by a new descriptor at the same index. The Guid stays and the position
    // is the moved one.
    EXPECT_NE(config->Descriptors[1], drawn);
    EXPECT_EQ(config->Descriptors[1]->ObjectId, drawn->ObjectId);
    EXPECT_NEAR(config->Descriptors[1]->Position.x, 120, 1e-3);
}

}  // namespace
}  // namespace qzr::pid::sketch
