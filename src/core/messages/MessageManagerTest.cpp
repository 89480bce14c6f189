/*
 * Drives the message bus through its public calls and pins the rules listeners rely on: call
 * order, returned counts, removal during a send, owner lifetime, duplicate keys, failures and
 * destruction. Each test builds its own bus, so no listener carries over to another test.
 * Listeners write into locals of the test, which are compared after the sends. Tests that check
 * log lines install the capture before they create the bus. An owner given as `{}` is an empty
 * token, which counts as alive for the whole run.
 */
#include "core/messages/MessageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using testing::ScopedLogCapture;

// Collects names in call order, so one vector comparison checks both who was called and when. Its
// listeners keep a pointer to it, so it must stay in place for as long as a send can reach them.
struct Recorder {
    std::vector<std::string> calls;

    MessageManager::Callback<bool> Listener(std::string name) {
        return [this, name = std::move(name)](const bool&, const MessageInfo&) { calls.push_back(name); };
    }
};

TEST(MessageManagerTest, SendCallsTheNewestFirstAndReturnsHowManyWereCalled) {
    MessageManager bus;
    Recorder rec;
    bus.Register<bool>(MessageType::SketchMode, {}, rec.Listener("first"));
    bus.Register<bool>(MessageType::SketchMode, {}, rec.Listener("second"));
    bus.Register<bool>(MessageType::SketchMode, {}, rec.Listener("third"));
    // Each type has its own channel, so this listener must not raise the count below from 3 to 4.
    bus.Register<bool>(MessageType::DrawingMode, {}, rec.Listener("other type"));

    EXPECT_EQ(bus.Send(MessageType::SketchMode, true), 3);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"third", "second", "first"}));
    // No channel exists for this type, so the send returns 0 before it walks anything.
    EXPECT_EQ(bus.Send(MessageType::HelpMode, true), 0);  // a type nobody listens to
}

TEST(MessageManagerTest, ListenersReceiveTheDataAndTheMessageInfo) {
    MessageManager bus;
    std::string data;
    MessageInfo info;
    bus.Register<std::string>(MessageType::BeforeLoadSettings, {},
                              [&](const std::string& d, const MessageInfo& i) {
                                  data = d;
                                  info = i;
                              });
    // Only the address matters; the bus never reads the value behind a sender.
    const int sender = 0;

    // T is spelled out because a bare literal would be deduced as a character array, which Send
    // refuses at compile time.
    bus.Send<std::string>(MessageType::BeforeLoadSettings, "Default", &sender);
    EXPECT_EQ(data, "Default");
    EXPECT_EQ(info.Type, MessageType::BeforeLoadSettings);
    EXPECT_TRUE(info.Sender.Is(&sender));

    // The literal must pick the const char* constructor. Taken as const void*, it would become an
    // object sender and IsText would fail.
    bus.Send<std::string>(MessageType::BeforeLoadSettings, "View", "ChangeVisible");
    EXPECT_TRUE(info.Sender.IsText("ChangeVisible"));
    EXPECT_EQ(info.Sender.Object(), nullptr);

    bus.Send<std::string>(MessageType::BeforeLoadSettings, "View");
    EXPECT_TRUE(info.Sender.IsNone());
}

TEST(MessageManagerTest, AListenerMayUnregisterItselfAndOthersWhileItIsCalled) {
    MessageManager bus;
    Recorder rec;
    ListenerHandle older = bus.Register<bool>(MessageType::SorviPidMode, {}, rec.Listener("older"));
    // Declared before the registration because the callback reads it by reference, and Register
    // fills it in only on returning.
    ListenerHandle self;
    // The callback's captured state must survive its own removal until it returns.
    auto text = std::make_shared<std::string>("self");
    self = bus.Register<bool>(MessageType::SorviPidMode, {}, [&, text](const bool&, const MessageInfo&) {
        bus.Unregister(self);
        bus.Unregister(older);  // not reached yet in this send: it must not be called any more
        rec.calls.push_back(*text);
    });
    // The stored callback now holds the last reference to the string, so its push_back after both
    // Unregister calls works only if the callback is still intact.
    text.reset();

    // The walk meets self at index 1, which marks both listeners as removed; older at index 0 is
    // then skipped, giving 1. The list is compacted when the send ends.
    EXPECT_EQ(bus.Send(MessageType::SorviPidMode, true), 1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"self"}));
    EXPECT_EQ(bus.Send(MessageType::SorviPidMode, true), 0);
    EXPECT_EQ(bus.ListenerCount(MessageType::SorviPidMode), 0);
}

TEST(MessageManagerTest, AListenerRegisteredDuringASendHearsOnlyLaterSends) {
    MessageManager bus;
    Recorder rec;
    bool added = false;
    bus.Register<bool>(MessageType::PhotoMode, {}, [&](const bool&, const MessageInfo&) {
        rec.calls.push_back("adder");
        if (!added) {
            // Registrations without a key are never refused as duplicates, so without this flag
            // the second send would add another "late".
            added = true;
            bus.Register<bool>(MessageType::PhotoMode, {}, rec.Listener("late"));
        }
    });

    // The first send starts from a list of size 1 and visits index 0 only; "late" lands at index
    // 1, behind the walk. The second starts from size 2 and calls "late", then "adder".
    EXPECT_EQ(bus.Send(MessageType::PhotoMode, true), 1);
    EXPECT_EQ(bus.Send(MessageType::PhotoMode, true), 2);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"adder", "late", "adder"}));
}

TEST(MessageManagerTest, ListenersOfGoneOwnersAreRemovedWithALogLineAndNotCounted) {
    ScopedLogCapture log;
    MessageManager bus;
    Recorder rec;
    auto gone = std::make_unique<Lifetime>();
    Lifetime alive;
    // The key keeps the owner's address after the owner is destroyed. The bus only compares it and
    // never dereferences it. The name is what the log line checked below shows.
    bus.Register<bool>(MessageType::ScreenshotMode, gone->Token(), {gone.get(), "Gone::OnMode"},
                       rec.Listener("gone"));
    bus.Register<bool>(MessageType::ScreenshotMode, alive.Token(), rec.Listener("alive"));
    // This expires the token but does not notify the bus; the listener stays in the list until the
    // next send finds it.
    gone.reset();

    EXPECT_EQ(bus.Send(MessageType::ScreenshotMode, true), 1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"alive"}));
    EXPECT_EQ(bus.ListenerCount(MessageType::ScreenshotMode), 1);
    EXPECT_EQ(log->Count(LogLevel::Info, "Type = ScreenshotMode Callback = Gone::OnMode"), 1);
}

TEST(MessageManagerTest, ASecondRegistrationOfTheSameCallbackIsRefusedWithAWarning) {
    ScopedLogCapture log;
    MessageManager bus;
    Recorder rec;
    int component = 0;
    const CallbackKey key{&component, "SketchToggle::OnSketchMode"};

    EXPECT_TRUE(bus.Register<bool>(MessageType::SketchMode, {}, key, rec.Listener("first")));
    // The empty owner of the first registration counts as alive, so the key is taken. The refusal
    // gives a handle with Id 0, which converts to false.
    EXPECT_FALSE(bus.Register<bool>(MessageType::SketchMode, {}, key, rec.Listener("second")));
    // The same handler of another object, and the same key for another type, are listeners of their own.
    int other = 0;
    EXPECT_TRUE(bus.Register<bool>(MessageType::SketchMode, {}, {&other, key.Name}, rec.Listener("other")));
    EXPECT_TRUE(bus.Register<bool>(MessageType::DrawingMode, {}, key, rec.Listener("drawing")));

    EXPECT_EQ(
        log->Texts(LogLevel::Warning),
        (std::vector<std::string>{
            "This listener is registered already! Type = SketchMode Callback = SketchToggle::OnSketchMode"}));
    EXPECT_EQ(bus.Send(MessageType::SketchMode, true), 2);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"other", "first"}));

    // Matches object and name within this type only: "first" goes, while "other" and "drawing"
    // stay. The key is then free to be registered again.
    bus.Unregister(MessageType::SketchMode, key);
    EXPECT_TRUE(bus.Register<bool>(MessageType::SketchMode, {}, key, rec.Listener("again")));
}

TEST(MessageManagerTest, AKeyOfAGoneOwnerDoesNotBlockANewComponentAtTheSameAddress) {
    ScopedLogCapture log;
    MessageManager bus;
    Recorder rec;
    int address = 0;  // stands for a component allocated where a destroyed one lived
    auto old = std::make_unique<Lifetime>();
    bus.Register<bool>(MessageType::HelpMode, old->Token(), {&address, "Panel::OnHelp"}, rec.Listener("old"));
    old.reset();

    Lifetime successor;
    // No send has run since the old owner ended, so its listener is still in the list with an
    // equal key. The duplicate check must pass over it.
    EXPECT_TRUE(bus.Register<bool>(MessageType::HelpMode, successor.Token(), {&address, "Panel::OnHelp"},
                                   rec.Listener("new")));
    EXPECT_EQ(log->Count(LogLevel::Warning, "registered already"), 0);
    EXPECT_EQ(bus.Send(MessageType::HelpMode, true), 1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"new"}));
}

TEST(MessageManagerTest, UnregisteringAKeyRemovesTheLiveListenerNotItsDeadTwin) {
    MessageManager bus;
    Recorder rec;
    int address = 0;
    auto old = std::make_unique<Lifetime>();
    bus.Register<bool>(MessageType::HelpMode, old->Token(), {&address, "Panel::OnHelp"}, rec.Listener("old"));
    old.reset();
    Lifetime successor;
    bus.Register<bool>(MessageType::HelpMode, successor.Token(), {&address, "Panel::OnHelp"},
                       rec.Listener("new"));

    // Both listeners carry this key, the dead one first in the list. Stopping at the first match
    // would leave "new" registered and the send below would return 1.
    bus.Unregister(MessageType::HelpMode, {&address, "Panel::OnHelp"});
    EXPECT_EQ(bus.Send(MessageType::HelpMode, true), 0);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(bus.ListenerCount(MessageType::HelpMode), 0);
}

TEST(MessageManagerTest, ARegistrationMadeAfterItsOwnerEndedIsNeverCalled) {
    MessageManager bus;
    Recorder rec;
    Lifetime owner;
    owner.End();
    // The registration itself is accepted; the expired token makes the first send drop it instead
    // of calling it.
    bus.Register<bool>(MessageType::HelpMode, owner.Token(), rec.Listener("late"));
    EXPECT_EQ(bus.Send(MessageType::HelpMode, true), 0);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(MessageManagerTest, AFailingOrMismatchedListenerIsLoggedAndTheOthersStillRun) {
    ScopedLogCapture log;
    MessageManager bus;
    Recorder rec;
    bus.Register<bool>(MessageType::DocumentMode, {}, rec.Listener("oldest"));
    // The key serves here to put a name in the error log; a null target is accepted like any
    // other.
    bus.Register<int>(MessageType::DocumentMode, {}, {nullptr, "Counter::OnMode"},
                      [&](const int&, const MessageInfo&) { rec.calls.push_back("int"); });
    bus.Register<bool>(MessageType::DocumentMode, {},
                       [](const bool&, const MessageInfo&) { throw std::runtime_error("broken listener"); });

    // The newest throws but was already counted (1), the int listener is skipped before counting,
    // and "oldest" brings the count to 2.
    EXPECT_EQ(bus.Send(MessageType::DocumentMode, true), 2);  // the thrower was called; the int one not
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"oldest"}));
    EXPECT_EQ(log->Count(LogLevel::Error, "broken listener"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "Callback = Counter::OnMode"), 1);
}

TEST(MessageManagerTest, NestedSendsOfTheSameTypeReachEveryListener) {
    MessageManager bus;
    std::vector<int> seen;
    bus.Register<int>(MessageType::PdfZoomChanged, {},
                      [&](const int& v, const MessageInfo&) { seen.push_back(v); });
    ListenerHandle forwarder;
    forwarder = bus.Register<int>(MessageType::PdfZoomChanged, {}, [&](const int& v, const MessageInfo&) {
        seen.push_back(-v);
        if (v == 1) {
            // Must come before the nested send, which then skips this listener and reaches only
            // the older one.
            bus.Unregister(forwarder);
            EXPECT_EQ(bus.Send(MessageType::PdfZoomChanged, 2), 1);  // only the older listener is left
        }
    });

    // The forwarder records -1 and sends 2; the nested walk records 2 and leaves the list
    // uncompacted because the outer send is still running. The outer walk then reaches index 0 and
    // records 1, so it called 2 listeners.
    EXPECT_EQ(bus.Send(MessageType::PdfZoomChanged, 1), 2);
    EXPECT_EQ(seen, (std::vector<int>{-1, 2, 1}));
    EXPECT_EQ(bus.ListenerCount(MessageType::PdfZoomChanged), 1);
}

TEST(MessageManagerTest, AListenerMayDestroyTheManager) {
    auto bus = std::make_unique<MessageManager>();
    Recorder rec;
    // Being older, it would be next after the destroyer, so a send that carried on would show up
    // as "never" in the record.
    bus->Register<bool>(MessageType::CommentChanged, {}, rec.Listener("never"));
    bus->Register<bool>(MessageType::CommentChanged, {}, [&](const bool&, const MessageInfo&) {
        rec.calls.push_back("destroyer");
        // Destroys the bus while its Send is still on the stack. The send holds its own reference
        // to this listener, so the callback can finish; the send then sees the manager is gone and
        // returns without touching the channel.
        bus.reset();
    });

    MessageManager* raw = bus.get();
    // After this call raw dangles, so the checks below use only bus and the recorder.
    EXPECT_EQ(raw->Send(MessageType::CommentChanged, true), 1);
    EXPECT_EQ(bus, nullptr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"destroyer"}));
}

}  // namespace
}  // namespace qzr::core
