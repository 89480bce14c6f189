/*
 * Checks route deletion through the same entry the user takes, DeleterOf(item)->Delete, and then
 * the factories that create routing items. Each case builds a small route in a new RoutingView,
 * lets AnsweringBoxes answer the question and compares the boxes, the remaining nodes and
 * sections, and the undo steps with a table. Context stands in for the view and logs edit modes
 * and cleared selections. The answers are given inside the call that opens the box, so the whole
 * deletion has run when Delete returns and the checks can follow at once.
 */
#include "sketches/sketchrouting/SketchRoutingDeleters.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/Transform.h"
#include "platform/access/IMessageBoxService.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using items::SketchItem;
using items::SketchItemType;
using math::types::Vector3;
using testing::RoutingView;

// Used both as a position and as an offset: a pipe made from the origin with kUp ends at (0, 1,
// 0), while one made from (5, 0, 0) ends at (5, 1, 0).
constexpr Vector3 kUp{0, 1, 0};

// Answers every box as told and keeps what it was asked and shown.
class AnsweringBoxes final : public platform::IMessageBoxService {
public:
    // The preselected button becomes part of the recorded string, so a changed default fails the
    // comparison just as a changed text does. The callback runs before this method returns.
    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult preselected,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        asked.push_back(title + ": " + text + (preselected == platform::MessageBoxResult::Yes ? " [Yes]" : ""));
        onClosed(yes ? platform::MessageBoxResult::Yes : platform::MessageBoxResult::No);
    }
    // Labels, focus and cancel number are joined into one string, which lets a single comparison
    // pin the order of the buttons as well as their texts.
    void ShowChoice(const std::string& text, const std::string& title, const std::array<std::string, 3>& labels,
                    int preselected, int cancelButton, std::function<void(int)> onClosed) override {
        asked.push_back(title + ": " + text + " [" + labels[0] + "|" + labels[1] + "|" + labels[2] +
                        "] focus " + std::to_string(preselected) + " cancel " + std::to_string(cancelButton));
        onClosed(button);
    }
    void ShowError(const std::string& text) override { shown.push_back(text); }
    // Only the text is kept. The title is dropped and the closing callback is not called, so
    // nothing under test may wait for it.
    void ShowMessage(const std::string& text, const std::string&, std::function<void()>) override {
        shown.push_back(text);
    }
    bool yes = true;
    // The default stands for "section only". The duct and tray test sets no answer and relies on
    // it.
    int button = 1;
    std::vector<std::string> asked;
    std::vector<std::string> shown;
};

// The view's side of a deletion: the term keys after the deleters' common beginning stand for the texts.
class Context final : public deleters::ISketchDeleteContext {
public:
    items::SketchEditMode EditMode() const override { return mode; }
    // Keeps the current mode and also the history, because a switch to None and back would leave
    // no trace in the mode alone.
    void ActivateEditMode(items::SketchEditMode value) override {
        mode = value;
        modes.push_back(value);
    }
    void DeleteItem(SketchItem& item) override { item.DeleteItem(); }
    // Fails the test if a route deletion is recorded through the context, which would mean that a
    // deleter no longer overrides MakeSnapshot.
    void RecordDeletion(const deleters::RemovedSet&) override { ADD_FAILURE() << "a route records its snapshot"; }
    void ShowHiddenItems(const std::vector<model::elements::ElementIdentifier>&) override {}
    platform::IMessageBoxService* MessageBoxes() const override { return boxes; }
    void ClearSelection() override { ++clears; }
    // Cuts the common beginning so that the expected texts stay short:
    // ".../Deleter/SketchPipingDeleter/TXT_DeleteGroup" becomes
    // "SketchPipingDeleter/TXT_DeleteGroup". A key outside that common path fails the test.
    std::string Localize(std::string_view term) const override {
        const std::string_view common = "ControllerScripts/Sketches/SketchItems/Deleter/";
        EXPECT_EQ(term.substr(0, common.size()), common);
        return std::string(term.substr(common.size()));
    }

    // Not owned. Null stands for a view without message boxes, so a test must set it before it
    // deletes anything that asks.
    AnsweringBoxes* boxes = nullptr;
    items::SketchEditMode mode = items::SketchEditMode::Move;
    std::vector<items::SketchEditMode> modes;
    int clears = 0;
};

// Gives the first item of the type within 0.001 of the position, or null. A pipe is found by its
// middle, so the one from 0 to 1 m lies at 0.5.
template <typename Item>
Item* ItemNear(RoutingView& view, const Vector3& position) {
    for (Item* item : view.ItemsOf<Item>()) {
        if (routing::ApproximatelyEqual(item->transform().position(), position, 0.001F)) {
            return item;
        }
    }
    return nullptr;
}

TEST(SketchRoutingDeletersTest, EachPipingItemIsDeletedAsTheUserAnswers) {
    enum class Target { MiddleNode, EndNode, LowerPipe, Run };
    // Yes matters only to the node and run cases and Button only to the pipe cases. Nodes and
    // Sections are the totals left in the whole route, including the lone pipe, not the number
    // removed.
    struct Case {
        const char* Name;
        Target What;
        bool Yes;
        int Button;
        std::vector<std::string> Asked;
        std::vector<std::string> Shown;
        std::size_t Nodes, Sections, Steps;
        int Clears;
    };
    // These strings follow the format that AnsweringBoxes records: title, colon, text, then the
    // preselected button. The section box uses the SketchRoutingDeleter keys even for pipes,
    // because one section deleter serves every discipline.
    const std::string nodeBox = "SketchPipingDeleter/TXT_ConfirmDeletion: SketchPipingDeleter/TXT_DeleteThisNode [Yes]";
    const std::string sectionBox =
        "SketchRoutingDeleter/TXT_ConfirmDeletion: SketchRoutingDeleter/TXT_DeleteJustThisSection "
        "[SketchRoutingDeleter/TXT_All|SketchRoutingDeleter/TXT_SectionOnly|SketchRoutingDeleter/TXT_Cancel] "
        "focus 1 cancel 2";
    const std::string runBox = "SketchPipingDeleter/TXT_ConfirmDeletion: SketchPipingDeleter/TXT_DeleteGroup [Yes]";
    // A run of two pipes in line (nodes at 0, 1 and 2 m up) and a lone pipe beside it: 5 nodes, 3 pipes.
    const std::vector<Case> cases = {
        {"the node between two pipes, Yes: the pipes join", Target::MiddleNode, true, 0, {nodeBox}, {}, 4, 2, 1, 1},
        {"the node between two pipes, No", Target::MiddleNode, false, 0, {nodeBox}, {}, 5, 3, 0, 0},
        {"an end node is refused", Target::EndNode, true, 0, {},
         {"SketchPipingDeleter/TXT_ThisNodeCannotBeDeleted"}, 5, 3, 0, 0},
        {"a pipe, section only: its free end goes with it", Target::LowerPipe, true, 1, {sectionBox}, {}, 4, 2, 1, 0},
        {"a pipe, all: every pipe linked to it", Target::LowerPipe, true, 0, {sectionBox}, {}, 2, 1, 1, 0},
        {"a pipe, cancel", Target::LowerPipe, true, 2, {sectionBox}, {}, 5, 3, 0, 0},
        {"the run, Yes", Target::Run, true, 0, {runBox}, {}, 2, 1, 1, 1},
        {"the run, No", Target::Run, false, 0, {runBox}, {}, 5, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new view for each case, so that no deletion carries over into the next row.
        RoutingView view;
        ASSERT_NE(view.NodeFactory().CreateNewPipe(Vector3(), kUp), nullptr);
        // Extruding the node at 1 m by another metre adds the node at 2 m and the second pipe.
        // ExtrudeNode only plans this, and the route changes with ApplyChanges.
        const auto extrude = view.Routes().ExtrudeNode(view.NodeAt(kUp), kUp);
        ASSERT_TRUE(extrude.IsValid());
        view.Piping().ApplyChanges(extrude);
        ASSERT_NE(view.NodeFactory().CreateNewPipe({5, 0, 0}, kUp), nullptr);
        // Confirms the starting point on which the expected counts rest: 3 nodes and 2 pipes in
        // the run, plus 2 nodes and 1 pipe beside it.
        ASSERT_EQ(view.Routes().Nodes().size(), 5U);
        ASSERT_EQ(view.Routes().Sections().size(), 3U);

        SketchItem* target = nullptr;
        // Looked up in every case, not only for the pipe target, because the run is reached as the
        // container of this pipe.
        auto* lowerPipe = ItemNear<SketchPipingSection>(view, {0, 0.5F, 0});
        ASSERT_NE(lowerPipe, nullptr);
        switch (c.What) {
            case Target::MiddleNode:
                target = ItemOf<SketchPipingNode>(view.NodeAt(kUp));
                break;
            case Target::EndNode:
                target = ItemOf<SketchPipingNode>(view.NodeAt({0, 2, 0}));
                break;
            case Target::LowerPipe:
                target = lowerPipe;
                break;
            case Target::Run:
                target = dynamic_cast<SketchPipingGroup*>(lowerPipe->Container());
                break;
        }
        ASSERT_NE(target, nullptr);

        AnsweringBoxes boxes;
        boxes.yes = c.Yes;
        boxes.button = c.Button;
        Context context;
        context.boxes = &boxes;
        // Building the route may have recorded steps of its own, so only the difference is
        // compared.
        const std::size_t before = view.recorded.size();
        // True is expected in every row, also after No, cancel or a refusal. What really happened
        // shows in the counts below.
        EXPECT_TRUE(deleters::DeleterOf(*target)->Delete(context, *target));

        EXPECT_EQ(boxes.asked, c.Asked);
        EXPECT_EQ(boxes.shown, c.Shown);
        // Starting from 5 nodes and 3 pipes, the middle node leaves 4 and 2, as its two pipes
        // become one. The lower pipe alone also leaves 4 and 2: its end at 0 goes, while the node
        // at 1 m is still used by the upper pipe. "All" and the deleted run take 3 nodes and 2
        // pipes, which leaves the lone pipe with 2 and 1.
        EXPECT_EQ(view.Routes().Nodes().size(), c.Nodes);
        EXPECT_EQ(view.Routes().Sections().size(), c.Sections);
        // The sketch items must match the routing data, so a data element removed without its
        // item, or the reverse, is caught.
        EXPECT_EQ(view.ItemsOf<SketchPipingNode>().size(), c.Nodes);
        EXPECT_EQ(view.ItemsOf<SketchPipingSection>().size(), c.Sections);
        EXPECT_EQ(view.recorded.size() - before, c.Steps) << "undo steps";
        EXPECT_EQ(context.clears, c.Clears) << "selection cleared";
        // Rows without an undo step never start a deletion, so the history is checked only for the
        // others. It must hold exactly two entries for "All", which switches the mode itself, as
        // well as for the deletions that go through the base class.
        if (c.Steps > 0) {
            // Edit mode None while the deletion runs, the user's mode afterwards.
            ASSERT_EQ(context.modes.size(), 2U);
            EXPECT_EQ(context.modes[0], items::SketchEditMode::None);
        }
        // Checked for every row, as a refused or cancelled deletion must leave the mode alone too.
        EXPECT_EQ(context.mode, items::SketchEditMode::Move);
    }
}

TEST(SketchRoutingDeletersTest, DuctAndTrayItemsUseTheRoutingTextsAndTheirOwnSystem) {
    // NodeType picks the system and the factory even when the section is the target, and Node says
    // which of the two is deleted.
    struct Case {
        const char* Name;
        SketchItemType NodeType;
        bool Node;
        std::vector<std::string> Asked;
        std::vector<std::string> Shown;
        std::size_t Nodes;
    };
    const std::string sectionBox =
        "SketchRoutingDeleter/TXT_ConfirmDeletion: SketchRoutingDeleter/TXT_DeleteJustThisSection "
        "[SketchRoutingDeleter/TXT_All|SketchRoutingDeleter/TXT_SectionOnly|SketchRoutingDeleter/TXT_Cancel] "
        "focus 1 cancel 2";
    // Each run is one section with two nodes. Both nodes are connected, so deleting either is
    // refused and 2 remain. Deleting the section takes both ends with it, as no other section uses
    // them, and 0 remain.
    const std::vector<Case> cases = {
        {"a connected duct node is refused", SketchItemType::HvacNode, true, {},
         {"SketchRoutingDeleter/TXT_ConnectedNodesCannotBeDeleted"}, 2},
        {"a connected tray node is refused", SketchItemType::CablewaysNode, true, {},
         {"SketchRoutingDeleter/TXT_ConnectedNodesCannotBeDeleted"}, 2},
        {"a duct, section only: the run goes", SketchItemType::HvacNode, false, {sectionBox}, {}, 0},
        {"a tray, section only: the run goes", SketchItemType::CablewaysNode, false, {sectionBox}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RoutingView view;
        // The casts give both branches of the conditional the same type, which it needs to yield
        // one reference.
        SketchDuctSystem& system = c.NodeType == SketchItemType::HvacNode
                                       ? static_cast<SketchDuctSystem&>(view.facade.Hvac())
                                       : static_cast<SketchDuctSystem&>(view.facade.Cableways());
        auto& factory = static_cast<DuctItemFactory&>(view.registry.GetFactory(c.NodeType));
        // CreateNewRun returns the section and not a node, so the node cases have to fetch their
        // target from the container.
        SketchItem* section = factory.CreateNewRun(c.NodeType, Vector3(), kUp);
        ASSERT_NE(section, nullptr);
        SketchItem* target = section;
        if (c.Node) {
            const auto& nodes = system.Container().Nodes();
            ASSERT_FALSE(nodes.empty());
            // Either end would do, since both are connected to the single section.
            target = ItemOf<SketchDuctElement>(nodes.front().get());
            ASSERT_NE(target, nullptr);
        }
        AnsweringBoxes boxes;
        Context context;
        context.boxes = &boxes;
        const std::size_t before = view.recorded.size();
        deleters::DeleterOf(*target)->Delete(context, *target);
        EXPECT_EQ(boxes.asked, c.Asked);
        EXPECT_EQ(boxes.shown, c.Shown);
        EXPECT_EQ(system.Container().Nodes().size(), c.Nodes);
        // The step count follows from the node count: 0 nodes left means that the deletion ran and
        // recorded one step, 2 left means that it was refused and recorded none.
        EXPECT_EQ(view.recorded.size() - before, c.Nodes == 0 ? 1U : 0U) << "undo steps";
        // Guards against a deleter that was given the wrong system.
        EXPECT_TRUE(view.Piping().IsEmpty()) << "the piping system is not touched";
    }
}

TEST(SketchRoutingFactoriesTest, EachRoutingTypeHasItsFactory) {
    RoutingView view;
    const std::vector<std::pair<SketchItemType, std::string_view>> expected = {
        {SketchItemType::PipingNode, "PipingNodeFactory"},   {SketchItemType::Valve, "PipingNodeFactory"},
        {SketchItemType::PipingSection, "PipingSectionFactory"}, {SketchItemType::HvacNode, "HvacNodeFactory"},
        {SketchItemType::HvacSection, "HvacSectionFactory"},   {SketchItemType::CablewaysNode, "CablewaysNodeFactory"},
        {SketchItemType::CablewaysSection, "CablewaysSectionFactory"},
    };
    for (const auto& [type, name] : expected) {
        // The cast is to a reference, so a factory of another type throws std::bad_cast and fails
        // the test instead of giving null.
        EXPECT_EQ(dynamic_cast<factories::GenericSketchItemFactory&>(view.registry.GetFactory(type)).ClassName(), name) << items::ToString(type);
    }
    // Compares addresses: both types must lead to the same object, not merely to two factories of
    // one class.
    EXPECT_EQ(&view.registry.GetFactory(SketchItemType::PipingNode), &view.registry.GetFactory(SketchItemType::Flange))
        << "one piping node factory serves every fitting";
}

TEST(SketchRoutingFactoriesTest, DuctAndTrayCreateClicksFollowWhatIsUnderTheCursor) {
    RoutingView view;
    auto& hvacNodes = view.registry.GetFactory(SketchItemType::HvacNode);
    auto& trayNodes = view.registry.GetFactory(SketchItemType::CablewaysNode);
    SketchItem* duct = static_cast<DuctItemFactory&>(hvacNodes).CreateNewRun(SketchItemType::HvacNode, {}, kUp);
    SketchItem* tray =
        static_cast<DuctItemFactory&>(trayNodes).CreateNewRun(SketchItemType::CablewaysNode, {4, 0, 0}, kUp);
    ASSERT_NE(duct, nullptr);
    ASSERT_NE(tray, nullptr);
    SketchItem* ductNode = ItemOf<SketchDuctElement>(view.facade.Hvac().Container().Nodes().front().get());
    SketchItem* trayNode = ItemOf<SketchDuctElement>(view.facade.Cableways().Container().Nodes().front().get());

    // The create cursor of a tray node: anywhere but over a tray item.
    struct Hover {
        const char* Name;
        SketchItem* Item;
        bool Tray;
    };
    // The duct row shows that only an item of the tray's own kind blocks the tray cursor.
    for (const Hover& h : std::vector<Hover>{{"nothing", nullptr, true},
                                             {"a duct", duct, true},
                                             {"a tray node", trayNode, false},
                                             {"a tray", tray, false}}) {
        SCOPED_TRACE(h.Name);
        EXPECT_EQ(trayNodes.CanCreate(SketchItemType::CablewaysNode, h.Item), h.Tray);
        // The duct factory allows creation over every row, even over a duct. Its refusal comes
        // only in CreateStandardItem, which is checked next.
        EXPECT_TRUE(hvacNodes.CanCreate(SketchItemType::HvacNode, h.Item));
    }

    // A duct click on a duct item makes nothing; elsewhere a new 1 m run along the surface's normal.
    const std::size_t ducts = view.facade.Hvac().Container().Sections().size();
    // The factory takes the item under the cursor from the view, so this must be set before each
    // click. The position of the click is the same in all three, which leaves the hovered item as
    // the only difference.
    view.hovered = ductNode;
    EXPECT_EQ(hvacNodes.CreateStandardItem({8, 0, 0}, SketchItemType::HvacNode), nullptr);
    view.hovered = duct;
    EXPECT_EQ(hvacNodes.CreateStandardItem({8, 0, 0}, SketchItemType::HvacNode), nullptr);
    // A null result alone would not show that the route stayed unchanged, so the sections are
    // counted too.
    EXPECT_EQ(view.facade.Hvac().Container().Sections().size(), ducts);
    view.hovered = tray;
    SketchItem* made = hvacNodes.CreateStandardItem({8, 0, 0}, SketchItemType::HvacNode);
    ASSERT_NE(made, nullptr);
    // The click asks for a node but gets the section of the new run, which brings its nodes along.
    EXPECT_EQ(made->Type, SketchItemType::HvacSection);
    EXPECT_EQ(view.facade.Hvac().Container().Sections().size(), ducts + 1);
    bool oneMetreUp = false;
    // Searches all nodes so that the test does not depend on their order. The run starts at (8, 0,
    // 0), and its other end must lie InitialHvacLength above it.
    for (const auto& node : view.facade.Hvac().Container().Nodes()) {
        oneMetreUp = oneMetreUp || routing::ApproximatelyEqual(node->Position(), {8, HvacNodeFactory::InitialHvacLength, 0}, 0.001F);
    }
    EXPECT_TRUE(oneMetreUp);

    // A tray click makes a tray run whatever tray type it asks for.
    view.hovered = nullptr;
    // Asks the node factory for a section on purpose: the requested type does not stop it from
    // making a whole run.
    SketchItem* trayRun = trayNodes.CreateStandardItem({12, 0, 0}, SketchItemType::CablewaysSection);
    ASSERT_NE(trayRun, nullptr);
    EXPECT_EQ(trayRun->Type, SketchItemType::CablewaysSection);

    // Sections come only with their nodes.
    EXPECT_THROW(view.registry.GetFactory(SketchItemType::HvacSection)
                     .CreateStandardItem({}, SketchItemType::HvacSection),
                 base::NotImplementedError);
    // The two section factories decline in different ways: the duct one throws, the tray one
    // returns null. Code that calls them through the registry has to cope with both.
    EXPECT_EQ(view.registry.GetFactory(SketchItemType::CablewaysSection)
                  .CreateStandardItem({}, SketchItemType::CablewaysSection),
              nullptr);
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
