// The layers of an open sheet and the restoring of sketch configurations onto it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "pid/annotate/SvgComment.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "platform/access/IMessageBoxService.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::pid::sketch {
namespace {

// Answers every question with the given answer and keeps the errors shown.
class FakeBoxes final : public platform::IMessageBoxService {
public:
    platform::MessageBoxResult Answer = platform::MessageBoxResult::Yes;
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    // Answers before it returns, so a deletion that asks first is finished when the call under
    // test comes back. The suggested results are ignored.
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        Questions.push_back(text);
        onClosed(Answer);
    }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
};

class SketchLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services get raw pointers to the boxes and the controller; the fixture's shared
        // pointers are what keeps both alive during a test.
        sheet.services->Program.MessageBoxes = [b = boxes.get()] { return b; };
        sheet.services->Sketches = sketches.get();
        sheet.services->ClearUndoHistory = [this](SorviPidView&) { ++undoCleared; };
        manager = SorviPidLayerManager::GetLayerManager(sheet.view);
    }
    BaseSketchItem* Rectangle(const std::string& layer) {
        auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
        // Set before the item is made, because creation is what puts it on its layer. An empty
        // name means no layer.
        d->LayerName = layer;
        return d->CreateSketchItem();
    }

    testsupport::OpenSheet sheet;
    std::shared_ptr<FakeBoxes> boxes = std::make_shared<FakeBoxes>();
    std::shared_ptr<SorviPidSketchController> sketches = std::make_shared<SorviPidSketchController>();
    SorviPidLayerManager* manager = nullptr;
    int undoCleared = 0;
};

TEST_F(SketchLayersTest, NamesAreUniqueIgnoringCase) {
    SorviPidLayerItem* first = manager->Create("Layer1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsActive) << "a new layer is the selected one";
    EXPECT_EQ(manager->Create("layer1"), nullptr);
    EXPECT_EQ(manager->Create(""), nullptr);
    // The layer being renamed is not left out of the search for the name, so changing just the
    // case of its own name is refused as a repetition.
    EXPECT_FALSE(manager->EditSorviPidLayer("LAYER1", first)) << "its own name, in another case";
    // One message for each refusal, in the order of the three calls above. The refused calls show
    // an error and report it by their result; they do not throw.
    EXPECT_EQ(boxes->Errors, (std::vector<std::string>{"The name of the layer can't be repeated",
                                                       "The name of the layer can't be empty",
                                                       "The name of the layer can't be repeated"}));
    EXPECT_TRUE(manager->EditSorviPidLayer("", first)) << "renaming does not check for emptiness";
    EXPECT_EQ(first->Name(), "");
    SorviPidLayerItem* second = manager->Create("Pumps", math::types::Color(0, 0, 1, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->IsActive) << "the new one is selected alone";
    EXPECT_EQ(manager->ActiveSorviPidLayer(), second);
    EXPECT_EQ(manager->SorviPidLayers(), (std::vector<SorviPidLayerItem*>{first, second}));
    manager->CreateDefaultLayer();
    EXPECT_EQ(manager->SorviPidLayers().size(), 2U) << "a sheet with layers gets no default one";
    // The texts are looked up by a key, and an unknown key is an error of the caller, not an empty
    // message.
    EXPECT_THROW((void)SorviPidLayerManager::ErrorText("Other"), base::ArgumentError);
    // This layer was made without a colour and so is black; the other one keeps its blue for the
    // label.
    EXPECT_EQ(first->LabelColor(), math::types::Color(1, 1, 1, 1)) << "black layers are labelled white";
    EXPECT_EQ(second->LabelColor(), math::types::Color(0, 0, 1, 1));
}

TEST_F(SketchLayersTest, ItemsGoIntoTheirLayerInItsColourAndAreDeletedWithIt) {
    SorviPidLayerItem* pumps = manager->Create("Pumps", math::types::Color(0, 0, 1, 1));
    SorviPidLayerItem* valves = manager->Create("Valves");
    // Layers are found without regard to case. The item saves the layer's own spelling, "Pumps",
    // not the one it was made with.
    BaseSketchItem* a = Rectangle("pumps");
    BaseSketchItem* b = Rectangle("Valves");
    BaseSketchItem* loose = Rectangle("");
    EXPECT_EQ(a->Layer, pumps);
    EXPECT_EQ(a->sceneObject().parent(), &pumps->sceneObject());
    // The descriptor's colour was the standard black, so joining the layer has replaced it.
    EXPECT_EQ(a->Color, math::types::Color(0, 0, 1, 1)) << "the layer's colour";
    EXPECT_EQ(a->Serialize()->LayerName, "Pumps");
    EXPECT_EQ(loose->Layer, nullptr);
    // Copied now, because the item is gone by the time its path is looked up.
    const ElementIdentifier aId = a->ElementId;

    // Deleting works on the active layer, and that is "Valves" until here, as the layer made last
    // is selected.
    manager->SetActiveSorviPidLayer(pumps);
    boxes->Answer = platform::MessageBoxResult::No;
    manager->DeleteSorviPidLayer();
    EXPECT_EQ(manager->SorviPidLayers().size(), 2U) << "No deletes nothing";
    boxes->Answer = platform::MessageBoxResult::Yes;
    manager->DeleteSorviPidLayer();
    EXPECT_EQ(boxes->Questions.back(), "RightMenu/Sketch/TT_DeleteSketchLayer: Pumps?");
    EXPECT_EQ(manager->SorviPidLayers(), std::vector<SorviPidLayerItem*>{valves});
    EXPECT_TRUE(valves->IsActive) << "the first remaining layer is selected";
    // The refused attempt did not clear the history; it is cleared once the layer has really gone.
    EXPECT_EQ(undoCleared, 1);
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(aId), nullptr) << "its items went with it";
    // A reference to the sheet's own list, so the checks after the second deletion see its new
    // state.
    const auto& items = SorviPidSketchItems::Of(*sheet.view).Items();
    // The pointer is just compared: the item it led to has been deleted and must not be touched.
    EXPECT_EQ(std::count(items.begin(), items.end(), a), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), b), 1);

    manager->DeleteAllSorviPidLayers();
    sheet.Frames(1);
    EXPECT_TRUE(manager->SorviPidLayers().empty());
    // Has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items.front(), loose) << "an item on no layer stays";
}

// Deleting a layer deletes the comments on its items wherever the comments lie, as deleting the items
// one by one does: a comment kept in the object tree through its tree object, any other on the sheet.
TEST_F(SketchLayersTest, ALayerGoesWithTheCommentsOnItsItems) {
    // Needed before a comment can be made: creating an item of a type without a factory throws.
    pid::annotate::CommentFactory::Register();
    manager->Create("Pumps");
    manager->Create("Valves");
    BaseSketchItem* pump = Rectangle("Pumps");
    BaseSketchItem* valve = Rectangle("Valves");
    // A comment hangs on its item by the item's Guid and has a layer of its own, which need not be
    // the item's. That independence is what the three comments below vary.
    const auto comment = [&](BaseSketchItem& on, const std::string& layer) {
        auto d = SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
        d->Text = "on " + on.Serialize()->LayerName.value_or("");
        d->LayerName = layer;
        d->Position = d->EndPosition = on.Position() + Vector2(30, 30);
        d->StartPosition = on.Position();
        d->RelatedObjectUid = on.ObjectId();
        auto* made = SketchItemFactory::CreateSketchItem<pid::annotate::SvgComment>(*d);
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns the item.
        EXPECT_NE(made, nullptr);
        return static_cast<BaseSketchItem*>(made);
    };
    BaseSketchItem* onPumpElsewhere = comment(*pump, "Valves");
    BaseSketchItem* onPumpKeptInTree = comment(*pump, "");
    BaseSketchItem* onValve = comment(*valve, "");
    // The sheets' comments keep the one on no layer with its tree object.
    struct TreeComments final : ISheetCommentItems {
        std::optional<ElementIdentifier> SelectedCommentElement() const override { return std::nullopt; }
        // The result tells the caller who deletes. False leaves the item to be deleted on the
        // sheet; true says it has been dealt with, so this function must delete it itself before
        // returning.
        bool DeleteItemKeptElsewhere(BaseSketchItem& item) override {
            if (&item != Kept) {
                return false;
            }
            // Kept for comparison only, as the next line deletes the item.
            Deleted.push_back(&item);
            SketchController::DeleteSketchItem(item, View);
            return true;
        }
        BaseSketchItem* Kept = nullptr;
        SorviPidView* View = nullptr;
        std::vector<BaseSketchItem*> Deleted;
    } treeComments;
    treeComments.Kept = onPumpKeptInTree;
    treeComments.View = sheet.view;
    sheet.services->SheetComments = [&treeComments] { return &treeComments; };
    const auto& keptInTree = treeComments.Deleted;
    // Compares addresses without reading through them, so it can be asked about items that are
    // already deleted.
    const auto live = [&](BaseSketchItem* item) {
        const auto& items = SorviPidSketchItems::Of(*sheet.view).Items();
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    // Without this, an item that was never listed would pass for a deleted one below.
    ASSERT_TRUE(live(onPumpElsewhere) && live(onPumpKeptInTree) && live(onValve));

    manager->SetActiveSorviPidLayer(manager->GetLayer("Pumps"));
    manager->DeleteSorviPidLayer();
    sheet.Frames(1);
    EXPECT_FALSE(live(pump));
    EXPECT_FALSE(live(onPumpElsewhere)) << "a comment on another layer stays behind its item";
    EXPECT_FALSE(live(onPumpKeptInTree)) << "a comment on no layer stays behind its item";
    // Comparing the whole list shows that this comment was handed over once and that no other was
    // claimed.
    EXPECT_EQ(keptInTree, std::vector<BaseSketchItem*>{onPumpKeptInTree}) << "it goes with its tree object";
    EXPECT_TRUE(live(valve));
    EXPECT_TRUE(live(onValve)) << "the comment of an item on another layer stays";

    manager->DeleteAllSorviPidLayers();
    sheet.Frames(1);
    EXPECT_FALSE(live(valve));
    // This comment lies on no layer, so it can go with the layers only through its item on
    // "Valves".
    EXPECT_FALSE(live(onValve));
    EXPECT_TRUE(SorviPidSketchItems::Of(*sheet.view).Items().empty());
    // The services outlast this test's body, where `treeComments` lives, so the callback that
    // refers to it is taken away first.
    sheet.services->SheetComments = {};
}

TEST_F(SketchLayersTest, VisibilityFollowsOnlyTextsThatReadAsBool) {
    SorviPidLayerItem* layer = manager->Create("A");
    // Tried while the layer is visible: were an unreadable text taken as false, the layer would be
    // hidden now. The next call shows that case does not matter.
    manager->OnLayerVisibleSetting("maybe");
    EXPECT_TRUE(layer->Visible());
    manager->OnLayerVisibleSetting("FALSE");
    EXPECT_FALSE(layer->Visible());
    manager->OnLayerVisibleSetting("true");
    EXPECT_TRUE(layer->Visible());
}

TEST_F(SketchLayersTest, AnOpacityChangeKeepsTheColourAndSetsItsAlpha) {
    BaseSketchItem* item = Rectangle("");
    SorviPidLayerManager::SetColor(*item, math::types::Color(1, 0, 0, 1), 1);
    // No colour means keep the present one, so the red from the first call stays and its alpha of
    // 1 becomes 0.25. The value is exact in binary, which allows the plain comparisons below.
    SorviPidLayerManager::SetColor(*item, std::nullopt, 0.25F);
    EXPECT_EQ(item->Color, math::types::Color(1, 0, 0, 0.25F));
    // The item's colour and the one its path is drawn in are separate values, and both have to
    // change.
    EXPECT_EQ(item->LinePath->color().a, 0.25F);
    EXPECT_EQ(item->LinePath->color().r, 1);
}

SketchConfigPtr Config(const std::vector<std::shared_ptr<BaseDescriptor>>& descriptors, bool active) {
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = core::Guid::NewGuid();
    for (const auto& d : descriptors) {
        // The descriptors are shared with the test and not copied, so the test can still compare
        // their Guids after a restore.
        config->Descriptors.push_back(d);
    }
    config->SetActive(active, nullptr);
    return config;
}

TEST_F(SketchLayersTest, RestoringAConfigurationMakesLayersThenTheirItems) {
    // Items that cannot be restored are looked for in the log below, so capturing has to begin
    // before the restore.
    testing::ScopedLogCapture log;
    auto layer =
        SketchItemFactory::CreateStandardDescriptor<SorviPidLayerDescriptor>(SketchItemType::SorviPidLayer);
    layer->Name = "Pumps";
    layer->ObjectId = core::Guid::NewGuid();
    layer->Color = {0, 0.5F, 0, 1};
    auto rectangle =
        SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    rectangle->ObjectId = core::Guid::NewGuid();
    rectangle->LayerName = "Pumps";
    rectangle->Position = {30, 40};
    auto circle = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    circle->ObjectId = core::Guid::NewGuid();
    auto routing = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    routing->ObjectId = core::Guid::NewGuid();
    // The item comes before its layer in the list: the layer is made first all the same.
    const SketchConfigPtr config = Config({rectangle, circle, routing, layer}, true);
    // Differs from the green of the layer, so the colour found on the restored rectangle shows
    // which of the two wins.
    config->SketchColor = math::types::Color(1, 0, 0, 1);

    const RestoreResult result = ApplySketch(*sheet.view, config);
    // The layer counts as one of the four, beside the rectangle, the circle and the routing line.
    EXPECT_EQ(result.Created, 4U) << "the routing line without vertices is made with none";
    EXPECT_EQ(result.Skipped, 0U);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "could not be restored"), 0);
    EXPECT_TRUE(config->IsCurrentlyInEditMode);
    EXPECT_EQ(undoCleared, 1);
    SorviPidLayerItem* pumps = manager->GetLayer("pumps");
    ASSERT_NE(pumps, nullptr);
    RectangleItem* restored = nullptr;
    // Searched by Guid because the layer comes first when restoring, so places in this list need
    // not match those in the configuration.
    for (BaseSketchItem* item : SorviPidSketchItems::Of(*sheet.view).Items()) {
        if (item->ObjectId() == rectangle->ObjectId) {
            restored = dynamic_cast<RectangleItem*>(item);
        }
    }
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Layer, pumps);
    EXPECT_EQ(restored->ObjectId(), rectangle->ObjectId) << "items keep their Guids";
    EXPECT_EQ(restored->Color, math::types::Color(1, 0, 0, 1)) << "the sketch colour is applied";
    // Making the items has not added their descriptors to the configuration a second time.
    EXPECT_EQ(config->Descriptors.size(), 4U);

    // Restoring again replaces the items instead of doubling them.
    (void)ApplySketch(*sheet.view, config);
    sheet.Frames(1);
    // The four include the layer, which is itself an item in the sheet's list.
    EXPECT_EQ(SorviPidSketchItems::Of(*sheet.view).Items().size(), 4U);
    EXPECT_EQ(manager->SorviPidLayers().size(), 1U);
}

TEST_F(SketchLayersTest, AnInactiveConfigurationRestoresNoItemsButIsEditedAndClearsUndo) {
    auto circle = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    circle->ObjectId = core::Guid::NewGuid();
    // Inactive, so the circle stays in the configuration and is not drawn, while the configuration
    // still becomes the one being edited.
    const SketchConfigPtr config = Config({circle}, false);
    const RestoreResult result = ApplySketch(*sheet.view, config);
    EXPECT_EQ(result.Created, 0U);
    EXPECT_TRUE(SorviPidSketchItems::Of(*sheet.view).Items().empty());
    EXPECT_TRUE(config->IsCurrentlyInEditMode);
    EXPECT_EQ(undoCleared, 1);
    // Without a configuration the call creates nothing and does not fail.
    EXPECT_EQ(ApplySketch(*sheet.view, nullptr).Created, 0U);
}

}  // namespace
}  // namespace qzr::pid::sketch
