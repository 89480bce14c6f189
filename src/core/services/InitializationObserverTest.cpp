#include "core/services/InitializationObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using testing::ScopedLogCapture;

// The observer is process-wide, so every test waits for service types of its own.
template <int N>
struct Service {
    int id = N;
};

class InitializationObserverTest : public ::testing::Test {
protected:
    void TearDown() override { InitializationObserver::Clear(); }
};

TEST_F(InitializationObserverTest, ACallbackRunsOnceWhetherItCameBeforeOrAfterTheAnnouncement) {
    using S = Service<1>;
    S first;
    S second;
    std::vector<std::string> calls;
    InitializationObserver::Observe<S>(
        [&](S* s) { calls.push_back(s == &first ? "early:first" : "early:?"); });
    EXPECT_TRUE(calls.empty());

    InitializationObserver::Notify(&first);
    InitializationObserver::Observe<S>([&](S* s) { calls.push_back(s == &first ? "late:first" : "late:?"); });
    InitializationObserver::Notify(&second);  // only the first announcement counts

    EXPECT_EQ(calls, (std::vector<std::string>{"early:first", "late:first"}));
}

TEST_F(InitializationObserverTest, WaitingCallbacksRunInRegistrationOrderAndGoneOwnersAreSkipped) {
    using S = Service<2>;
    std::vector<std::string> calls;
    auto gone = std::make_unique<Lifetime>();
    Lifetime alive;
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("a"); }, alive.Token());
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("gone"); }, gone->Token());
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("b"); });
    gone.reset();

    S service;
    InitializationObserver::Notify(&service);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    // An owner that is gone is skipped for an announced service too.
    Lifetime ended;
    const OwnerToken endedToken = ended.Token();
    ended.End();
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("ended"); }, endedToken);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(InitializationObserverTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
    using S = Service<3>;
    ScopedLogCapture log;
    std::vector<std::string> calls;
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("before"); });
    InitializationObserver::Observe<S>([](S*) { throw std::runtime_error("not ready"); });
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("after"); });

    S service;
    InitializationObserver::Notify(&service);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              (std::vector<std::string>{"Can't send Initialization Event:not ready"}));
}

TEST_F(InitializationObserverTest, RemoveObserveDropsTheOwnersCallbacksForOneTypeOrAll) {
    using A = Service<4>;
    using B = Service<5>;
    std::vector<std::string> calls;
    Lifetime owner;
    Lifetime other;
    InitializationObserver::Observe<A>([&](A*) { calls.push_back("owner A"); }, owner.Token());
    InitializationObserver::Observe<B>([&](B*) { calls.push_back("owner B"); }, owner.Token());
    InitializationObserver::Observe<A>([&](A*) { calls.push_back("other A"); }, other.Token());
    InitializationObserver::Observe<A>([&](A*) { calls.push_back("nobody's A"); });

    InitializationObserver::RemoveObserve<A>(owner.Token());
    InitializationObserver::RemoveObserve(OwnerToken{});  // must not drop the callbacks without owner
    A a;
    InitializationObserver::Notify(&a);
    EXPECT_EQ(calls, (std::vector<std::string>{"other A", "nobody's A"}));

    InitializationObserver::RemoveObserve(owner.Token());
    B b;
    InitializationObserver::Notify(&b);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(InitializationObserverTest, ACallbackMayWithdrawALaterCallbackOfTheSameAnnouncement) {
    using S = Service<6>;
    std::vector<std::string> calls;
    Lifetime later;
    InitializationObserver::Observe<S>([&](S* s) {
        calls.push_back("first");
        InitializationObserver::RemoveObserve(later.Token());
        // Observing again from inside a delivery is answered at once.
        InitializationObserver::Observe<S>([&, s](S* t) { calls.push_back(t == s ? "nested" : "nested:?"); });
    });
    InitializationObserver::Observe<S>([&](S*) { calls.push_back("withdrawn"); }, later.Token());

    S service;
    InitializationObserver::Notify(&service);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested"}));
}

TEST_F(InitializationObserverTest, AnImmediateCallThatFailsReachesTheCaller) {
    using S = Service<7>;
    S service;
    InitializationObserver::Notify(&service);
    EXPECT_THROW(InitializationObserver::Observe<S>([](S*) { throw std::runtime_error("caller's fault"); }),
                 std::runtime_error);
}

TEST_F(InitializationObserverTest, ForgettingAnAnnouncementLetsASuccessorBeAnnounced) {
    using S = Service<8>;
    S old;
    S successor;
    InitializationObserver::Notify(&old);
    InitializationObserver::ForgetAnnouncement(&successor);  // not the announced one: nothing happens
    S* seen = nullptr;
    InitializationObserver::Observe<S>([&](S* s) { seen = s; });
    EXPECT_EQ(seen, &old);

    InitializationObserver::ForgetAnnouncement(&old);
    seen = nullptr;
    InitializationObserver::Observe<S>([&](S* s) { seen = s; });
    EXPECT_EQ(seen, nullptr);
    InitializationObserver::Notify(&successor);
    EXPECT_EQ(seen, &successor);
}

TEST_F(InitializationObserverTest, ClearDropsWaitingCallbacksAndAllButTheKeptAnnouncements) {
    using Kept = Service<9>;
    using Dropped = Service<10>;
    using Waiting = Service<11>;
    Kept kept;
    Dropped dropped;
    InitializationObserver::Notify(&kept);
    InitializationObserver::Notify(&dropped);
    bool waitedCalled = false;
    InitializationObserver::Observe<Waiting>([&](Waiting*) { waitedCalled = true; });

    InitializationObserver::Clear({typeid(Kept)});

    Kept* keptSeen = nullptr;
    Dropped* droppedSeen = nullptr;
    InitializationObserver::Observe<Kept>([&](Kept* s) { keptSeen = s; });
    InitializationObserver::Observe<Dropped>([&](Dropped* s) { droppedSeen = s; });
    EXPECT_EQ(keptSeen, &kept);
    EXPECT_EQ(droppedSeen, nullptr);
    Waiting waiting;
    InitializationObserver::Notify(&waiting);
    EXPECT_FALSE(waitedCalled);
}

}  // namespace
}  // namespace qzr::core
