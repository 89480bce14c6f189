// The event hub over a viewer of the test's own: registrations per channel and request id, the sources
// attached only while a callback needs them, the payloads, a channel that cannot take events losing its
// callbacks, and the life-cycle steps read off the viewer.

#include "api/controller/EventController.h"

#include <gtest/gtest.h>

#include "api/controller/FailureOf.h"
#include "api/controller/ViewerStub.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qzr::api {
namespace {

// A viewer driven by hand: a test calls Click or Selected as the viewer's own source would, and
// sets the public fields that the overrides hand to the controller at its next look. Pointers and
// Selections count the subscriptions alive now, which shows when the controller attaches to a
// source and when it leaves it.
class SourcesViewer final : public ViewerStub {
public:
    // The lifetime is the count: construction raises it and destruction lowers it. The counter
    // belongs to the viewer, so the viewer must outlive each subscription.
    class Attached final : public EventSubscription {
    public:
        explicit Attached(int& count) : _count(count) { ++_count; }
        ~Attached() override { --_count; }

    private:
        int& _count;
    };

    bool Selecting = false;
    std::string Model;
    bool ConfigLoaded = false;
    int Pointers = 0;
    int Selections = 0;
    // Empty until the controller subscribes, and calling an empty std::function throws, so a test
    // must register a callback of the kind before it raises one here.
    std::function<void(const PointerClick&)> Click;
    std::function<void(std::vector<core::Guid>)> Selected;

    bool DefaultConfigLoaded() const override { return ConfigLoaded; }
    std::string LoadedModelPath() const override { return Model; }
    std::unique_ptr<EventSubscription> OnModelPointerClick(
        std::function<void(const PointerClick&)> h) override {
        // One handler is kept, and a later subscription replaces it. It also stays after the
        // subscription ends, since Attached lowers the count but does not clear it.
        Click = std::move(h);
        return std::make_unique<Attached>(Pointers);
    }
    std::unique_ptr<EventSubscription> OnSelectionChanged(
        std::function<void(std::vector<core::Guid>)> h) override {
        Selected = std::move(h);
        return std::make_unique<Attached>(Selections);
    }
    bool ModelSelectionShown() const override { return Selecting; }
    std::vector<model::AttributeSource> AttributeLoads;
    std::vector<model::AttributeSource> TakeFinishedCustomAttributeLoads() override {
        // The exchange leaves an empty list behind, so a finished load is reported to one look and
        // not again at the next.
        return std::exchange(AttributeLoads, {});
    }
};

// A channel that records each delivery and gives a fixed answer. With `takes` false it plays a
// client that can no longer receive events.
class Channel final : public ICallbackHandler {
public:
    explicit Channel(bool takes = true) : _takes(takes) {}
    bool ResultCallback(ErrorType type, const std::optional<std::string>& message, std::int64_t requestId,
                        const core::OrderedJson* data, bool) override {
        // These expectations do not stop the call, so an event with a wrong type or message is
        // still recorded below.
        EXPECT_EQ(type, ErrorType::Success);
        EXPECT_EQ(message, "OK");
        // The payload is copied because the test reads it after the delivery has returned; a null
        // payload is recorded as a default JSON value.
        Got.push_back({requestId, data != nullptr ? *data : core::OrderedJson()});
        return _takes;
    }
    std::vector<std::pair<std::int64_t, core::OrderedJson>> Got;

private:
    bool _takes;
};

class EventControllerTest : public ::testing::Test {
protected:
    // The look at the viewer comes first, so whatever it queues reaches the channels in the same
    // call. The loop then runs until TriggerQueued finds the queue empty.
    void Deliver() {
        // The delivery routine's body, one frame.
        controller.WatchLifeCycle();
        while (controller.TriggerQueued()) {
        }
    }

    // The viewer is declared before the controller, so it is destroyed after it: the controller
    // holds a reference to it, and the controller's subscriptions still lower the viewer's
    // counters when they go.
    SourcesViewer viewer;
    EventController controller{viewer};
    std::shared_ptr<Channel> first = std::make_shared<Channel>();
    std::shared_ptr<Channel> second = std::make_shared<Channel>();
};

// The rows run in order on one controller, each building on the registrations the earlier ones
// left. Two pointer callbacks share one subscription: the count stays 1 when the second is added
// and when the first is removed, and falls to 0 with the last.
TEST_F(EventControllerTest, ARequestIdServesOneRegistrationPerChannelAndTheSourcesFollowTheCallbacks) {
    using T = EventCallbackType;
    struct Row {
        const char* what;
        std::function<void()> action;
        // The message expected, or empty when the action must succeed.
        std::string failure;
        int pointers;
        int selections;
    };
    const std::vector<Row> rows{
        {"pointer 7 on the first",
         [&] {
             controller.AddCallbackHandler({T::PointerClicked, 7, first, false});
         },
         "", 1, 0},
        {"7 again, another kind",
         [&] {
             // The id is taken on this channel even though the kind differs. The selection count
             // stays 0, so a refused registration attaches no source.
             controller.AddCallbackHandler({T::SelectionChanged, 7, first, false});
         },
         "The RequestId '7' is already in use by another event callback", 1, 0},
        {"7 on the second channel",
         [&] {
             // The same id is free on another channel, because ids are told apart per channel.
             controller.AddCallbackHandler({T::PointerClicked, 7, second, false});
         },
         "", 1, 0},
        {"selection 8",
         [&] {
             controller.AddCallbackHandler({T::SelectionChanged, 8, first, false});
         },
         "", 1, 1},
        {"remove 9", [&] { controller.RemoveCallbackHandler(first.get(), 9); },
         "The RequestId '9' is not associated with any event callback", 1, 1},
        {"remove 7 of the first", [&] { controller.RemoveCallbackHandler(first.get(), 7); }, "", 1, 1},
        {"remove 7 of the second", [&] { controller.RemoveCallbackHandler(second.get(), 7); }, "", 0, 1},
        {"remove 8", [&] { controller.RemoveCallbackHandler(first.get(), 8); }, "", 0, 0},
    };
    for (const Row& row : rows) {
        // This runs the action, so it must come before the counts are read.
        EXPECT_EQ(testsupport::FailureOf(row.action), row.failure) << row.what;
        EXPECT_EQ(viewer.Pointers, row.pointers) << row.what;
        EXPECT_EQ(viewer.Selections, row.selections) << row.what;
    }
}

// Clicks go to request 3 on the first channel and selections to request 4 on the second, so an
// event that reaches the wrong kind of callback shows up on the other channel.
TEST_F(EventControllerTest, ClicksAndSelectionsBecomePayloadsForTheirCallbacksOnly) {
    controller.AddCallbackHandler({EventCallbackType::PointerClicked, 3, first, false});
    controller.AddCallbackHandler({EventCallbackType::SelectionChanged, 4, second, false});
    using Click = IViewerCommands::PointerClick;
    struct Row {
        Click click;
        // None where the click must reach no callback, as for button 5 or the row whose flag is
        // true.
        std::optional<core::OrderedJson> payload;
    };
    const std::vector<Row> rows{
        {Click{2, false, 10.5F, 20.0F, std::nullopt},
         core::OrderedJson::parse(R"({"PointerClicked": {"Button": "Middle", "X": 10.5, "Y": 20.0}})")},
        {Click{0, false, 1.0F, 2.0F, math::Vector3D(1.25, -2.5, 30.0)},
         core::OrderedJson::parse(R"({"PointerClicked": {"Button": "Left", "X": 1.0, "Y": 2.0,
                                    "ModelPosition": {"X": 1.25, "Y": -2.5, "Z": 30.0}}})")},
        {Click{1, true, 1.0F, 2.0F, std::nullopt}, std::nullopt},
        {Click{5, false, 1.0F, 2.0F, std::nullopt}, std::nullopt},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so that one click accounts for whatever is found after the
        // delivery.
        first->Got.clear();
        viewer.Click(row.click);
        Deliver();
        if (row.payload) {
            // An assertion rather than an expectation, since reading the first entry of an empty
            // list would be undefined.
            ASSERT_EQ(first->Got.size(), 1U) << *row.payload;
            EXPECT_EQ(first->Got[0].first, 3);
            EXPECT_EQ(first->Got[0].second, *row.payload);
        } else {
            EXPECT_TRUE(first->Got.empty()) << row.click.Button;
        }
    }
    EXPECT_TRUE(second->Got.empty());
    const core::Guid uid = core::Guid::FromHalves(0x0123456789abcdefULL, 0x0fedcba987654321ULL);
    viewer.Selected({uid});
    Deliver();
    ASSERT_EQ(second->Got.size(), 1U);
    EXPECT_EQ(second->Got[0].second["SelectionChanged"]["Objects"],
              core::OrderedJson::array({uid.ToString()}));
    // The last click row cleared this list and delivered nothing, so an entry here could come only
    // from the selection.
    EXPECT_TRUE(first->Got.empty());
}

// Three registrations start out. The first click makes the refusing channel lose request 1, which
// leaves two: its own selection callback 2 and the other channel's pointer callback 1.
TEST_F(EventControllerTest, AChannelThatCannotTakeAnEventLosesItsCallbacksOfThatKind) {
    auto gone = std::make_shared<Channel>(false);
    controller.AddCallbackHandler({EventCallbackType::PointerClicked, 1, gone, false});
    controller.AddCallbackHandler({EventCallbackType::SelectionChanged, 2, gone, false});
    controller.AddCallbackHandler({EventCallbackType::PointerClicked, 1, first, false});
    viewer.Click({0, false, 0.0F, 0.0F, std::nullopt});
    Deliver();
    EXPECT_EQ(gone->Got.size(), 1U);
    EXPECT_EQ(first->Got.size(), 1U);
    EXPECT_EQ(controller.CallbackCount(), 2U);
    // The second click shows both halves: the refusing channel stays at one event while the other
    // goes from one to two.
    viewer.Click({0, false, 0.0F, 0.0F, std::nullopt});
    Deliver();
    EXPECT_EQ(gone->Got.size(), 1U) << "removed at its first event";
    EXPECT_EQ(first->Got.size(), 2U);
    EXPECT_EQ(viewer.Selections, 1) << "its other callback stays";
}

// Each step sets the viewer's state, takes one look and compares what was raised. The controller
// remembers the last look, so the steps depend on their order.
TEST_F(EventControllerTest, TheLifeCycleStepsAreCountedAsTheViewerTakesThemAndReachTheirCallbacks) {
    controller.AddCallbackHandler({EventCallbackType::LifeCycle, 5, first, false});
    int readyCalls = 0;
    controller.SetReadyNotification([&] { ++readyCalls; });
    // Compared as text, so the order of the names is checked along with the numbers.
    const auto counts = [&] { return controller.GetLifeCycleCounts().dump(); };
    EXPECT_EQ(counts(), R"({"WaitingForModelSelection":0,"ModelLoadingStarted":0,"ModelFinishedLoading":0,)"
                        R"("CustomAttributesFinishedLoading":0})");
    using model::AttributeSource;
    struct Step {
        bool selecting;
        std::string model;
        bool loaded;
        // Custom attribute states whose loads ended since the last look.
        std::vector<AttributeSource> attributeLoads;
        // Each step raised with its source where that is not "Undefined".
        std::vector<std::string> raised;
    };
    // With no model open, a loaded configuration raises nothing (second row). Model A raises its
    // start while not loaded and its finish once loaded. Attribute loads are raised in the order
    // of the list, with SorviPid reported as Sorvipid and Default as ThreeD.
    const std::vector<Step> steps{
        {true, "", false, {}, {"WaitingForModelSelection"}},
        {true, "", true, {}, {}},
        {false, "/models/A", false, {}, {"ModelLoadingStarted"}},
        {false,
         "/models/A",
         true,
         {AttributeSource::Default},
         {"ModelFinishedLoading", "CustomAttributesFinishedLoading ThreeD"}},
        {false, "/models/A", true, {}, {}},
        // A reset of the view loads the configuration again, not the model.
        {false, "/models/A", false, {}, {}},
        {false,
         "/models/A",
         true,
         {AttributeSource::SorviPid, AttributeSource::Default},
         {"CustomAttributesFinishedLoading Sorvipid", "CustomAttributesFinishedLoading ThreeD"}},
        {true, "", false, {}, {"WaitingForModelSelection"}},
        // A model that opens and loads between two looks.
        {false, "/models/B", true, {}, {"ModelLoadingStarted", "ModelFinishedLoading"}},
    };
    for (const Step& step : steps) {
        // All of the state is set before the delivery, so the controller sees each step as a
        // single change.
        viewer.Selecting = step.selecting;
        viewer.Model = step.model;
        viewer.ConfigLoaded = step.loaded;
        // A copy, because the look empties the viewer's list.
        viewer.AttributeLoads = step.attributeLoads;
        first->Got.clear();
        Deliver();
        std::vector<std::string> raised;
        for (const auto& [id, payload] : first->Got) {
            EXPECT_EQ(id, 5);
            const std::string source = payload["Source"].get<std::string>();
            raised.push_back(payload["LifeCycle"].get<std::string>() +
                             (source == "Undefined" ? "" : " " + source));
        }
        // Compares order as well as content: for model B the start must come before the finish,
        // although one look finds both.
        EXPECT_EQ(raised, step.raised) << step.model;
    }
    // The sums of the table: the attribute loads are one in the fourth row and two in the seventh.
    // The configuration reload in the seventh row adds no second finish for model A.
    EXPECT_EQ(counts(), R"({"WaitingForModelSelection":2,"ModelLoadingStarted":2,"ModelFinishedLoading":2,)"
                        R"("CustomAttributesFinishedLoading":3})");
    EXPECT_TRUE(controller.ModelFinishedLoading());
    // The hosting page hears of each model that finished loading.
    EXPECT_EQ(readyCalls, 2);
    EXPECT_EQ(controller.CurrentState(), LifeCycleEvents::ModelFinishedLoading);
}

TEST(EventCallbackTypeTest, NamesAreReadIgnoringCase) {
    EXPECT_EQ(ParseEventCallbackType("selectionchanged"), EventCallbackType::SelectionChanged);
    EXPECT_EQ(ParseEventCallbackType("LIFECYCLE"), EventCallbackType::LifeCycle);
    EXPECT_EQ(ParseEventCallbackType("CustomAttributeValueChanged"),
              EventCallbackType::CustomAttributeValueChanged);
    // The beginning of a name is not enough; the whole name has to match.
    EXPECT_EQ(ParseEventCallbackType("Selection"), std::nullopt);
    EXPECT_EQ(ParseEventCallbackType(""), std::nullopt);
}

}  // namespace
}  // namespace qzr::api
