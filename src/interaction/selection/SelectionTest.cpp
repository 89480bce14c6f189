/*
 * Exercises selections through the scope that installs them and through the static controller
 * calls that act on the installed one. The tests create and drop scopes in chosen orders, then
 * check which selection is installed, whose handlers ran and what a leftover subscription or
 * handle still reaches. Each selection carries its own handlers, colour and selected objects, so
 * acting on one must leave the others as they were. The last test needs a process with no
 * selection installed, and therefore relies on the scopes of the tests before it having ended.
 */
#include "interaction/selection/Selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/SelectionController.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

// Invokes the event directly with an empty set, so handlers run although nothing in the selection
// has changed.
void Raise(Selection& selection) {
    const SelectedObjectSet none;
    selection.OnSelectionChanged().Invoke(SelectionChangedEventArgs{none, std::nullopt});
}

TEST(SelectionTest, ASubscriptionThatOutlivesItsSelectionLeavesTheNextSelectionsHandlersAlone) {
    std::vector<std::string> heard;
    std::optional<ScopedSelection> first;
    first.emplace();
    SelectionSubscription old = (*first)->SubscribeSelectionChanged(
        [&](const SelectionChangedEventArgs&) { heard.push_back("old"); });
    EXPECT_TRUE(old.Active());
    // Ending the scope ends the selection's lifetime, which is what makes the subscription
    // inactive; its own Reset has not run yet.
    first.reset();
    EXPECT_FALSE(old.Active());

    // The next selection numbers its handlers afresh: the old subscription's number is taken again.
    ScopedSelection second;
    SelectionSubscription current = second->SubscribeSelectionChanged(
        [&](const SelectionChangedEventArgs&) { heard.push_back("current"); });
    // Were this to remove by number from whichever selection is alive, "current" would lose its
    // handler and `heard` would stay empty after the next Raise.
    old.Reset();
    Raise(*second);
    EXPECT_EQ(heard, std::vector<std::string>{"current"});

    // A subscription that goes removes its handler from the selection it was made on.
    current.Reset();
    Raise(*second);
    EXPECT_EQ(heard, std::vector<std::string>{"current"});
}

TEST(SelectionTest, ASelectionMadeInsideAnotherActsUntilItGoesThenTheOuterOneActsWithItsOwnState) {
    ScopedSelection outer;
    SelectionController::SetHighlightColor({0.0F, 1.0F, 0.0F, 1.0F});
    {
        ScopedSelection inner;
        // The inner selection starts from the default colour instead of inheriting the outer one's
        // green, and its blue is gone once the block ends.
        EXPECT_EQ(Selection::Installed(), &*inner);
        EXPECT_EQ(SelectionController::HighlightColor(), SelectionController::DefaultHighlightColor);
        SelectionController::SetHighlightColor({0.0F, 0.0F, 1.0F, 1.0F});
    }
    EXPECT_EQ(Selection::Installed(), &*outer);
    EXPECT_EQ(SelectionController::HighlightColor(), math::types::Color(0.0F, 1.0F, 0.0F, 1.0F));

    // One that goes out of turn leaves the others in their order.
    auto a = std::make_unique<ScopedSelection>();
    auto b = std::make_unique<ScopedSelection>();
    // `a` lies between `outer` and `b`. Dropping it must not disturb `b`, and dropping `b`
    // afterwards must lead to `outer`, not back to the vanished `a`.
    a.reset();
    EXPECT_EQ(Selection::Installed(), &**b);
    b.reset();
    EXPECT_EQ(Selection::Installed(), &*outer);
    EXPECT_TRUE(outer->SelectedObjectIds().empty());
    EXPECT_EQ(outer->SelectedObjectsCount(), 0);
}

// An object that counts what the selection told it.
struct CountingSelectable final : ISelectable {
    // Both test objects keep the default id, so two distinct pointers name one element: the
    // pointer set holds two entries, and the id list repeats the same id.
    void OnSelect() override { ++selected; }
    void OnDeselect() override { ++deselected; }
    bool MultiSelectable() const override { return true; }
    model::elements::ElementIdentifier Id() const override { return id; }
    model::elements::ElementIdentifier id{3, model::elements::ElementSource::Sketch};
    int selected = 0;
    int deselected = 0;
};

TEST(SelectionTest, ASelectionHandedToAServiceActsOnItsOwnStateWhicheverIsInstalled) {
    ScopedSelection handed;
    std::vector<std::string> heard;
    const SelectionSubscription own = handed->SubscribeSelectionChanged(
        [&](const SelectionChangedEventArgs&) { heard.push_back("handed"); });
    ScopedSelection installed;
    const SelectionSubscription other = installed->SubscribeSelectionChanged(
        [&](const SelectionChangedEventArgs&) { heard.push_back("installed"); });

    CountingSelectable a;
    CountingSelectable b;
    handed->SetSelection(&a, SelectOperation::Exclusive);
    handed->SetSelection(&b, SelectOperation::Add);
    EXPECT_EQ(handed->SelectedElements(), (SelectedElementSet{&a, &b}));
    EXPECT_EQ(handed->SelectedObjectsCount(), 2);
    EXPECT_EQ(handed->SelectedObjects(), (std::vector<model::elements::ElementIdentifier>{a.id, a.id}))
        << "both objects stand for the same element here";
    EXPECT_TRUE(installed->SelectedElements().empty()) << "the installed one is left alone";
    EXPECT_EQ(heard, (std::vector<std::string>{"handed", "handed"}));

    // A toggle takes the first object's new state for all: both go.
    const std::vector<ISelectable*> both{&a, &b};
    // `a` comes first and is selected, so the toggle means deselect for the whole span. This
    // raises the third event on `handed`.
    handed->SetSelection(std::span<ISelectable* const>(both), SelectOperation::ToggleByFirstItem);
    EXPECT_TRUE(handed->SelectedElements().empty());
    EXPECT_EQ(a.deselected, 1);
    EXPECT_EQ(b.deselected, 1);
    handed->SetSelection(&a, SelectOperation::Exclusive);
    handed->ClearSelection(false);
    EXPECT_EQ(a.deselected, 2);
    // Exclusive, Add, toggle and the second Exclusive raise one event each, which makes four; the
    // final clear still calls OnDeselect, hence the count of 2 for `a`.
    EXPECT_EQ(heard.size(), 4U) << "a clear without its events raises none";
}

TEST(SelectionTest, AHandleGivesItsSelectionOnlyWhileItIsThere) {
    const SelectionHandle none;
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(SelectionHandle(nullptr).Get(), nullptr);

    auto first = std::make_unique<ScopedSelection>();
    const SelectionHandle handle(&**first);
    const SelectionHandle copy = handle;
    EXPECT_EQ(handle.Get(), &**first);
    // Another selection made where the first stood is not the first one's.
    first.reset();
    ScopedSelection next;
    // `next` is alive and installed here, yet neither the handle nor its copy may fall back to it.
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST(SelectionTest, WithoutAnInstalledSelectionTheHighlightAndHoldChangeNothingAndSaySo) {
    // A precondition for everything below, so a failure ends the test at once.
    ASSERT_EQ(Selection::Installed(), nullptr);
    // A debug build runs this call in a child process that must die. With NDEBUG it simply runs
    // here, before the capturing logger is set, so its message is not among those counted below.
    EXPECT_DEBUG_DEATH(SelectionController::SetHighlightColor({0.0F, 1.0F, 0.0F, 1.0F}), "");
#ifdef NDEBUG
    auto logger = std::make_shared<testing::CapturingLogger>();
    const auto previous = core::SetLogger(logger);
    SelectionController::SetHighlightColor({0.0F, 1.0F, 0.0F, 1.0F});
    const math::types::Color colour = SelectionController::HighlightColor();
    const bool selects = SelectionController::ShouldSelectionHappen();
    // The former logger returns before the checks, so the counts cover just the three calls above
    // and later tests do not log into this one.
    core::SetLogger(previous);
    EXPECT_EQ(colour, SelectionController::DefaultHighlightColor);
    EXPECT_FALSE(selects);
    EXPECT_EQ(logger->Count(core::LogLevel::Error,
                            "The selection cannot change its highlight colour: no selection is installed."),
              1);
    EXPECT_EQ(logger->Count(core::LogLevel::Error, "The selection cannot give its highlight colour"), 1);
    EXPECT_EQ(logger->Count(core::LogLevel::Error, "The selection cannot say whether it may change"), 1);
#endif
}

}  // namespace
}  // namespace qzr::interaction
