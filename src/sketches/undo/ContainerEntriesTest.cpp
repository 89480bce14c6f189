#include "sketches/undo/ContainerEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::sketches::undo {
namespace {

using descriptors::BaseDescriptor;
using descriptors::BoxDescriptor;
using descriptors::ContainerDescriptor;
using descriptors::ContainerDescriptorBase;
using model::elements::ElementSource;

ElementIdentifier Sketch(int id) {
    return ElementIdentifier(id, ElementSource::Sketch);
}

core::Guid UidOf(int id) {
    return core::Guid::FromHalves(static_cast<std::uint64_t>(id), 0);
}

int IdOf(const core::Guid& uid) {
    return static_cast<int>(uid.Lo());
}

// Items numbered from 900 on were never registered for the view.
std::optional<ElementIdentifier> Registered(const core::Guid& uid) {
    const int id = IdOf(uid);
    return id > 0 && id < 900 ? std::optional<ElementIdentifier>(Sketch(id)) : std::nullopt;
}

std::shared_ptr<BaseDescriptor> Box(int id, const std::string& name, double x = 0.0) {
    auto box = std::make_shared<BoxDescriptor>();
    box->Type = items::SketchItemType::Cube;
    box->ObjectId = UidOf(id);
    box->Name = name;
    box->Position.X = x;
    return box;
}

std::shared_ptr<ContainerDescriptor> Container(int id, const std::string& name,
                                               std::vector<std::shared_ptr<BaseDescriptor>> children,
                                               bool locked = false) {
    auto container = std::make_shared<ContainerDescriptor>();
    container->Type = items::SketchItemType::Container;
    container->ObjectId = UidOf(id);
    container->Name = name;
    container->ChildItems = std::move(children);
    container->Locked = locked;
    return container;
}

// "5:c[1:a 2:b]": the entry, its container after '@', its children in brackets.
std::string Text(const BaseDescriptor& state) {
    std::string text = std::to_string(IdOf(state.ObjectId)) + ":" + state.Name;
    if (const auto* container = dynamic_cast<const ContainerDescriptorBase*>(&state);
        container != nullptr && container->ChildItems) {
        text += "[";
        for (std::size_t i = 0; i < container->ChildItems->size(); ++i) {
            text += (i > 0 ? " " : "") + Text(*(*container->ChildItems)[i]);
        }
        text += "]";
    }
    return text;
}

std::string Text(const std::vector<ItemEntry>& entries) {
    std::string text;
    for (const ItemEntry& entry : entries) {
        text += (text.empty() ? "" : " ") + Text(*entry.Data);
        if (entry.ContainerId) {
            text += "@" + std::to_string(entry.ContainerId->Id());
        }
    }
    return text;
}

TEST(ContainerEntriesTest, AnUnlockedContainersItemsBecomeEntriesOfTheirOwnAndTheStoredStateStays) {
    const auto nested = Container(6, "n", {Box(3, "c")}, true);
    const auto container = Container(5, "g", {Box(1, "a"), Box(901, "unregistered"), nested});
    const auto locked = Container(7, "p", {Box(8, "column")}, true);
    std::vector<ItemEntry> entries{{std::nullopt, Box(1, "a-before"), Sketch(1)},
                                   {std::nullopt, container, Sketch(5)},
                                   {std::nullopt, locked, Sketch(7)}};
    DecomposeContainers(entries, Registered);
    // The child's entry already there takes the state from the container, in its place; a nested container
    // is split too, locked or not; an item the view never registered is left out; a locked container at the
    // top keeps its items.
    EXPECT_EQ(Text(entries), "1:a@5 5:g[] 7:p[8:column] 6:n[]@5 3:c@6");
    EXPECT_EQ(Text(*container), "5:g[1:a 901:unregistered 6:n[3:c]]") << "the given states are not changed";

    std::vector<ItemEntry> one{{std::nullopt, Container(5, "g", {}), Sketch(5)}};
    DecomposeContainer(one, *Container(5, "g", {Box(1, "a")}), Sketch(5), Registered);
    EXPECT_EQ(Text(one), "5:g[] 1:a@5");
}

TEST(ContainerEntriesTest, AStepsItemsGoIntoTheContainersOfTheSameStep) {
    const auto stored = Container(5, "g", {});
    const auto lockedStored = Container(7, "p", {Box(8, "column"), Box(9, "slab")}, true);
    const std::vector<ItemEntry> entries{
        {Sketch(5), Box(1, "a"), Sketch(1)},          {std::nullopt, stored, Sketch(5)},
        {Sketch(6), Box(3, "c"), Sketch(3)},          {Sketch(5), Container(6, "n", {}), Sketch(6)},
        {Sketch(40), Box(2, "elsewhere"), Sketch(2)}, {Sketch(7), Box(8, "moved column"), Sketch(8)},
        {std::nullopt, lockedStored, Sketch(7)}};
    const std::vector<ItemEntry> composed = ComposeContainers(entries);
    // An item whose container is not part of the step stays on its own, naming its container; a locked
    // container's own item is replaced by the step's state of it.
    EXPECT_EQ(Text(composed), "5:g[1:a 6:n[3:c]] 2:elsewhere@40 7:p[8:moved column 9:slab]");
    EXPECT_EQ(Text(*stored), "5:g[]") << "the stored states are not changed";
    EXPECT_EQ(Text(*lockedStored), "7:p[8:column 9:slab]");
    // The items a composed state holds, at every depth.
    std::vector<int> inside;
    for (const core::Guid& uid : ContainedObjectIds(*composed.front().Data)) {
        inside.push_back(IdOf(uid));
    }
    EXPECT_EQ(inside, (std::vector<int>{1, 6, 3}));
}

// A sketch of boxes and containers as the views keep it: each item's name, x position and container.
// States are written and built as the item classes and the view's restore do: a container's state holds
// its items' states; building a container builds its items inside it; an item goes with its container.
class ContainerSketch : public ISketchRestorer<BaseDescriptor> {
public:
    struct Item {
        std::string Name;
        double X = 0.0;
        std::optional<int> In;
        bool IsContainer = false;
        bool Locked = false;
    };
    std::map<int, Item> Items;

    std::shared_ptr<const BaseDescriptor> State(int id) const {
        const Item& item = Items.at(id);
        if (!item.IsContainer) {
            return Box(id, item.Name, item.X);
        }
        std::vector<std::shared_ptr<BaseDescriptor>> children;
        for (const auto& [childId, child] : Items) {
            if (child.In == id) {
                children.push_back(std::const_pointer_cast<BaseDescriptor>(State(childId)));
            }
        }
        auto container = Container(id, item.Name, std::move(children), item.Locked);
        container->Position.X = item.X;
        return container;
    }

    // The item and everything inside it, as a deleter removes them.
    std::vector<ElementIdentifier> Remove(int id) {
        std::vector<ElementIdentifier> removed{Sketch(id)};
        std::vector<int> inside;
        for (const auto& [childId, child] : Items) {
            if (child.In == id) {
                inside.push_back(childId);
            }
        }
        for (int childId : inside) {
            for (const auto& more : Remove(childId)) {
                removed.push_back(more);
            }
        }
        Items.erase(id);
        return removed;
    }

    std::optional<std::string> CheckRestore(const std::vector<Entry>&,
                                            const std::vector<ElementIdentifier>&) const override {
        return std::nullopt;
    }

    std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                           const std::vector<ElementIdentifier>& deleted) override {
        std::set<int> gone;
        for (const auto& id : deleted) {
            gone.insert(id.Id());
        }
        for (const Entry& entry : entries) {
            gone.insert(entry.Id.Id());
            for (const core::Guid& uid : ContainedObjectIds(*entry.Data)) {
                gone.insert(IdOf(uid));
            }
        }
        for (int id : gone) {
            if (Items.contains(id)) {
                Remove(id);
            }
        }
        std::vector<ElementIdentifier> built;
        for (const Entry& entry : entries) {
            Build(*entry.Data, std::nullopt);
            built.push_back(entry.Id);
        }
        for (const Entry& entry : entries) {
            if (entry.ContainerId && Items.contains(entry.ContainerId->Id())) {
                Items[entry.Id.Id()].In = entry.ContainerId->Id();
            }
        }
        return built;
    }

    std::optional<ElementIdentifier> ElementIdentifierOf(const core::Guid& uid) const override {
        return Registered(uid);
    }

    // "1:a=3@5 5:c": each item with its x position when not 0 and its container.
    std::string Text() const {
        std::ostringstream text;
        for (const auto& [id, item] : Items) {
            text << (text.tellp() > 0 ? " " : "") << id << ':' << item.Name;
            if (item.X != 0.0) {
                text << '=' << item.X;
            }
            if (item.In) {
                text << '@' << *item.In;
            }
        }
        return text.str();
    }

private:
    void Build(const BaseDescriptor& state, std::optional<int> in) {
        const int id = IdOf(state.ObjectId);
        const auto* container = dynamic_cast<const ContainerDescriptorBase*>(&state);
        Items[id] = Item{state.Name, state.Position.X, in, container != nullptr,
                         container != nullptr && container->Locked};
        if (container != nullptr && container->ChildItems) {
            for (const auto& child : *container->ChildItems) {
                Build(*child, id);
            }
        }
    }
};

struct ContainerView {
    ContainerSketch Scene;
    SnapshotManager<BaseDescriptor> History{50};
    SketchUnRedoManager<BaseDescriptor> Manager{History, Scene};

    // As the views record: a change inside a locked container is a change of the whole container.
    void Record(int id) {
        if (const auto& in = Scene.Items.at(id).In; in && Scene.Items.at(*in).Locked) {
            id = *in;
        }
        const auto& item = Scene.Items.at(id);
        Manager.SaveChanges(
            {Entry{item.In ? std::optional(Sketch(*item.In)) : std::nullopt, Scene.State(id), Sketch(id)}},
            {}, false);
    }
    using Entry = ItemEntry;

    // One step: "container 5 c", "locked 5 c" and "box 1 a@5" make an item (in container 5) and record it
    // ("box! 1 a" makes it without recording);
    // "x 1 3" moves item 1 to x 3, "rename 5 d" renames item 5, "into 1 5" puts item 1 into container 5,
    // "out 1" takes it out to the top, each recording the item; "load 5" records the whole sketch as loaded;
    // "delete 5" deletes the item and what it holds; "undo", "redo".
    void Run(const std::string& step) {
        std::istringstream words(step);
        std::string verb, name;
        int id = 0;
        words >> verb >> id >> name;
        if (verb == "undo") {
            Manager.Undo();
        } else if (verb == "redo") {
            Manager.Redo();
        } else if (verb == "delete") {
            const auto removed = Scene.Remove(id);
            Manager.SaveChanges({}, removed, false);
        } else if (verb == "load") {
            std::vector<Entry> top;
            for (const auto& [itemId, item] : Scene.Items) {
                if (!item.In) {
                    top.push_back(Entry{std::nullopt, Scene.State(itemId), Sketch(itemId)});
                }
            }
            Manager.SaveChanges(std::move(top), {}, true);
        } else if (verb == "x") {
            Scene.Items.at(id).X = std::stod(name);
            Record(id);
        } else if (verb == "rename") {
            Scene.Items.at(id).Name = name;
            Record(id);
        } else if (verb == "into") {
            Scene.Items.at(id).In = std::stoi(name);
            Record(id);
        } else if (verb == "out") {
            Scene.Items.at(id).In.reset();
            Record(id);
        } else {
            const auto at = name.find('@');
            ContainerSketch::Item item{name.substr(0, at), 0.0, std::nullopt, !verb.starts_with("box"),
                                       verb.starts_with("locked")};
            if (at != std::string::npos) {
                item.In = std::stoi(name.substr(at + 1));
            }
            Scene.Items[id] = item;
            if (!verb.ends_with('!')) {
                Record(id);
            }
        }
    }
};

struct ContainerCase {
    const char* name;
    std::vector<std::string> steps;
    std::string scene;
};

class ContainerUndoTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerUndoTest, TheSketchAfterTheStepsIsTheExpectedOne) {
    const ContainerCase& c = GetParam();
    ContainerView view;
    for (const std::string& step : c.steps) {
        view.Run(step);
    }
    EXPECT_EQ(view.Scene.Text(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerUndoTest,
    ::testing::Values(
        // The container's later change, undone, keeps the move its item made after the container's
        // previous state was recorded: the item is not taken from a copy inside the container's state.
        ContainerCase{"UndoingAContainersChangeKeepsTheLaterMoveOfItsItem",
                      {"container 5 c", "box 1 a@5", "x 1 3", "rename 5 d", "undo"},
                      "1:a=3@5 5:c"},
        ContainerCase{"UndoingTheMoveThenPutsTheItemBackInsideTheContainer",
                      {"container 5 c", "box 1 a@5", "x 1 3", "rename 5 d", "undo", "undo"},
                      "1:a@5 5:c"},
        ContainerCase{"RedoingBothGivesTheLastState",
                      {"container 5 c", "box 1 a@5", "x 1 3", "rename 5 d", "undo", "undo", "redo", "redo"},
                      "1:a=3@5 5:d"},
        ContainerCase{"UndoingAMoveOutOfAContainerPutsTheItemBack",
                      {"container 5 c", "box 1 a@5", "box 2 b@5", "out 1", "rename 5 d", "undo", "undo"},
                      "1:a@5 2:b@5 5:c"},
        ContainerCase{"RedoingTheMoveOutTakesItOutAgain",
                      {"container 5 c", "box 1 a@5", "out 1", "undo", "redo"},
                      "1:a 5:c"},
        ContainerCase{"UndoingAMoveIntoAContainerTakesTheItemOutAgain",
                      {"container 5 c", "box 1 a", "into 1 5", "rename 5 d", "undo", "undo"},
                      "1:a 5:c"},
        ContainerCase{"RedoingTheMoveIntoPutsItInAgain",
                      {"container 5 c", "box 1 a", "into 1 5", "rename 5 d", "undo", "undo", "redo", "redo"},
                      "1:a@5 5:d"},
        ContainerCase{"UndoingAContainersDeletionBringsItBackWithItsItems",
                      {"container 5 c", "box 1 a@5", "box 2 b@5", "x 2 4", "delete 5", "undo"},
                      "1:a@5 2:b=4@5 5:c"},
        ContainerCase{"RedoingTheDeletionDeletesThemAgain",
                      {"container 5 c", "box 1 a@5", "box 2 b@5", "delete 5", "undo", "redo"},
                      ""},
        ContainerCase{
            "NestedContainersKeepTheirItemsAcrossUndo",
            {"container 5 c", "container 6 n@5", "box 1 a@6", "rename 5 d", "x 1 2", "undo", "undo"},
            "1:a@6 5:c 6:n@5"},
        // A loaded container's item has a state of its own from the load: its first move is undone to it.
        ContainerCase{"AnItemOfALoadedContainerIsUndoneToItsLoadedState",
                      {"container! 5 c", "box! 1 a@5", "box! 2 b@5", "load", "x 1 3", "undo"},
                      "1:a@5 2:b@5 5:c"},
        // A locked container is recorded with its items; its later change restores them whole.
        ContainerCase{"ALockedContainerIsRestoredWithItsItems",
                      {"locked 5 p", "box 1 a@5", "rename 5 q", "undo"},
                      "1:a@5 5:p"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContainerUndoTest, AnUnlockedContainersStateHoldsNoItemsAndEachItemNamesItsContainer) {
    ContainerView view;
    for (const char* step :
         {"container 5 c", "box 1 a@5", "locked 7 p", "box 8 column@7", "rename 5 d", "rename 7 q"}) {
        view.Run(step);
    }
    const auto* container = view.History.CurrentState(Sketch(5));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(Text(*container->Data), "5:d[]");
    const auto* item = view.History.CurrentState(Sketch(1));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->ContainerId.has_value());
    EXPECT_EQ(*item->ContainerId, Sketch(5));
    const auto* locked = view.History.CurrentState(Sketch(7));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(Text(*locked->Data), "7:q[8:column]") << "a locked container keeps its items";
    EXPECT_EQ(view.History.CurrentState(Sketch(8)), nullptr) << "and its items have no entries of their own";
}

}  // namespace
}  // namespace qzr::sketches::undo
