/*
 * Checks that Event tolerates handlers changing the subscriptions while it fires, and that
 * ScopedSubscription ends its subscription with its scope.
 */
#include "core/messages/Event.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzr::core {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderAndMayUnsubscribeDuringInvoke) {
    Event<int> event;
    std::vector<std::string> calls;
    // Captured by reference, so the first handler sees the token assigned after it was subscribed.
    Event<int>::Token second = 0;
    Event<int>::Token first = event.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        event.Unsubscribe(first);   // removes itself
        event.Unsubscribe(second);  // and a later handler, which must then not run
    });
    second = event.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });
    event.Subscribe([&](int v) {
        calls.push_back("third" + std::to_string(v));
        event.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });

    // First and third count; second was removed before its turn, and the late handler lies beyond
    // the count taken at the start.
    EXPECT_EQ(event.Invoke(1), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third1"}));
    calls.clear();
    // Third adds another late handler here, but only the one from the previous call runs.
    EXPECT_EQ(event.Invoke(2), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"third2", "late2"}));
}

TEST(EventTest, ScopedSubscriptionUnsubscribesAtScopeEnd) {
    Event<> event;
    int n = 0;
    {
        ScopedSubscription<> sub(event, [&] { ++n; });
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(event.Empty());
}

}  // namespace
}  // namespace qzr::core
