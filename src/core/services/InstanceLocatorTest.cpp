/*
 * Exercises the service locator together with the initialization observer it announces to, through
 * registration, lookup, removal and clearing. Services are template instances, and each number
 * gives a distinct type and so a distinct key in the shared registry. Tests that register a stack
 * object by plain pointer have to drop that entry before the object leaves scope, or the locator
 * would keep a dangling address. ClearAll is not limited to one test's types: it empties the
 * registry except for types marked long-lived.
 */
#include "core/services/InstanceLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using testing::ScopedLogCapture;

// The locator is process-wide, so every test uses service types of its own.
template <int N>
struct Service {
    // Being polymorphic does not affect the key: the locator applies typeid to the type T itself,
    // so an Implementation<1> registered as Service<1> is stored under Service<1>.
    virtual ~Service() = default;
};

template <int N>
struct Implementation : Service<N> {};

// Records the order in which owned services are destroyed.
template <int N>
struct Tracked {
    // In the initializers the names in parentheses are the parameters, so the name is moved from
    // the parameter and the reference is bound to the caller's vector.
    Tracked(std::vector<std::string>& destroyed, std::string name)
        : destroyed(destroyed), name(std::move(name)) {}
    ~Tracked() { destroyed.push_back(name); }
    // A reference, so the vector has to be declared before the tracked objects and outlive them:
    // their destructors still write to it.
    std::vector<std::string>& destroyed;
    std::string name;
};

TEST(InstanceLocatorTest, ResolveGivesTheServiceRegisteredUnderTheNamedTypeOrNull) {
    using S = Service<1>;
    EXPECT_EQ(InstanceLocator::Resolve<S>(), nullptr);

    auto service = std::make_shared<Implementation<1>>();
    // S has to be named here. Deduced from the argument, T would be Implementation<1>, and the
    // lookup of S below would find nothing.
    InstanceLocator::RegisterInstance<S>(service, false);
    EXPECT_EQ(InstanceLocator::Resolve<S>(), service.get());
    EXPECT_EQ(InstanceLocator::Resolve<Implementation<1>>(), nullptr);  // registered under the interface only

    InstanceLocator::UnregisterInstance<S>(service.get());
    EXPECT_EQ(InstanceLocator::Resolve<S>(), nullptr);
}

TEST(InstanceLocatorTest, ASecondRegistrationOfATypeFailsAndTheFirstStays) {
    using S = Service<2>;
    S first;
    S second;
    InstanceLocator::RegisterInstance(&first, false);
    try {
        // Asks for an announcement, but Add throws before RegisterInstance reaches Notify, so
        // observers never hear of the rejected instance.
        InstanceLocator::RegisterInstance(&second, true);
        FAIL() << "a second registration must fail";
    } catch (const base::ArgumentError& error) {
        const std::string text = error.what();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. What TypeName writes between the namespace and the final name is left open.
        EXPECT_EQ(text.rfind("An item with the same key has already been added. Key: qzr::core::", 0), 0u)
            << text;
        EXPECT_TRUE(text.ends_with("Service<2>")) << text;
    }
    EXPECT_EQ(InstanceLocator::Resolve<S>(), &first);
    // Add checks for null before it stores anything, so Service<3> stays unregistered and needs no
    // removal afterwards.
    EXPECT_THROW(InstanceLocator::RegisterInstance<Service<3>>(static_cast<Service<3>*>(nullptr), false),
                 base::ArgumentNullError);
    InstanceLocator::UnregisterInstance(&first);
}

TEST(InstanceLocatorTest, UnregisteringAnotherInstanceKeepsTheRegistrationAndIsLogged) {
    using S = Service<4>;
    ScopedLogCapture log;
    S current;
    S late;
    InstanceLocator::RegisterInstance(&current, false);
    // Remove compares the stored address with this one and returns false, so the announcement of
    // the current service is not withdrawn either.
    InstanceLocator::UnregisterInstance(&late);
    EXPECT_EQ(InstanceLocator::Resolve<S>(), &current);
    EXPECT_EQ(log->Count(LogLevel::Warning, "UnregisterInstance ignored"), 1);

    InstanceLocator::UnregisterInstance(&current);
    InstanceLocator::UnregisterInstance(&current);  // nothing registered any more: silently nothing
    // Counts all lines captured: the one warning for the mismatch is still the only one, so
    // neither the matching removal nor the repeated one logged anything.
    EXPECT_EQ(log->Lines().size(), 1u);
}

TEST(InstanceLocatorTest, OnlyARegistrationWithNotifyAnnouncesTheService) {
    using Quiet = Service<5>;
    using Loud = Service<6>;
    Quiet quiet;
    Loud loud;
    std::vector<std::string> calls;
    // Both observers are added before either service is announced, so they wait, and the recorded
    // calls show which registration released them.
    InitializationObserver::Observe<Quiet>([&](Quiet*) { calls.push_back("quiet"); });
    InitializationObserver::Observe<Loud>([&](Loud*) { calls.push_back("loud"); });

    InstanceLocator::RegisterInstance(&quiet, false);
    InstanceLocator::RegisterInstance(&loud, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"loud"}));

    InitializationObserver::Notify(&quiet);  // a repository announces itself once its file is loaded
    EXPECT_EQ(calls, (std::vector<std::string>{"loud", "quiet"}));
    InstanceLocator::UnregisterInstance(&quiet);
    InstanceLocator::UnregisterInstance(&loud);
}

TEST(InstanceLocatorTest, ASuccessorIsHandedToObserversInsteadOfTheUnregisteredService) {
    using S = Service<7>;
    S old;
    S successor;
    InstanceLocator::RegisterInstance(&old, true);
    InstanceLocator::UnregisterInstance(&old);

    S* seen = nullptr;
    // Observing hands over an already announced service at once. Had the removal not withdrawn the
    // announcement, this callback would receive the old object here.
    InitializationObserver::Observe<S>([&](S* s) { seen = s; });
    EXPECT_EQ(seen, nullptr);  // not the unregistered one
    InstanceLocator::RegisterInstance(&successor, true);
    EXPECT_EQ(seen, &successor);
    InstanceLocator::UnregisterInstance(&successor);
}

TEST(InstanceLocatorTest, ClearAllKeepsTheLongLivedServicesAndTheirAnnouncements) {
    using Kept = Service<8>;
    using Plain = Service<9>;
    using Quiet = Service<10>;
    // The mark lasts for the rest of the process, as the locator has no call to take it back. Kept
    // therefore survives later clears too and must be unregistered by hand below.
    InstanceLocator::MarkLongLived<Kept>();
    Kept kept;
    Plain plain;
    Quiet quiet;
    InstanceLocator::RegisterInstance(&kept, true);
    InstanceLocator::RegisterInstance(&plain, true);
    // Registered without an announcement to show that ClearAll goes by the long-lived mark alone
    // and drops this entry as well.
    InstanceLocator::RegisterInstance(&quiet, false);
    bool waitingCalled = false;
    InitializationObserver::Observe<Service<11>>([&](Service<11>*) { waitingCalled = true; });

    InstanceLocator::ClearAll();

    EXPECT_EQ(InstanceLocator::Resolve<Kept>(), &kept);
    EXPECT_EQ(InstanceLocator::Resolve<Plain>(), nullptr);
    EXPECT_EQ(InstanceLocator::Resolve<Quiet>(), nullptr);
    // A component made for the next model still gets the kept service, and nothing of the old model.
    Kept* keptSeen = nullptr;
    Plain* plainSeen = nullptr;
    InitializationObserver::Observe<Kept>([&](Kept* s) { keptSeen = s; });
    InitializationObserver::Observe<Plain>([&](Plain* s) { plainSeen = s; });
    EXPECT_EQ(keptSeen, &kept);
    EXPECT_EQ(plainSeen, nullptr);
    // Callbacks that waited before the clear are gone with it.
    Service<11> late;
    // This announcement would reach the callback added before the clear if that one were still
    // waiting.
    InstanceLocator::RegisterInstance(&late, true);
    EXPECT_FALSE(waitingCalled);

    InstanceLocator::UnregisterInstance(&kept);
    InstanceLocator::UnregisterInstance(&late);
}

TEST(InstanceLocatorTest, ClearAllDestroysOwnedServicesNewestFirstAndNotBorrowedOnes) {
    std::vector<std::string> destroyed;
    // The temporary pointer is moved into the locator, which becomes the sole owner, so the reset
    // in ClearAll is what runs the destructor.
    InstanceLocator::RegisterInstance(std::make_shared<Tracked<12>>(destroyed, "older"), false);
    InstanceLocator::RegisterInstance(std::make_shared<Tracked<13>>(destroyed, "newer"), false);
    {
        Tracked<14> borrowed(destroyed, "borrowed");
        // This entry has the highest order number and is reset first, yet its pointer has no
        // owner, so nothing is destroyed. The object adds its name only when the block ends, after
        // the checks.
        InstanceLocator::RegisterInstance(&borrowed, false);
        InstanceLocator::ClearAll();
        EXPECT_EQ(destroyed, (std::vector<std::string>{"newer", "older"}));
        EXPECT_EQ(InstanceLocator::Resolve<Tracked<14>>(), nullptr);
    }
}

// A service that unregisters itself as it is destroyed, as components do.
struct SelfRemoving {
    // During ClearAll the entry is already erased, so Remove finds nothing and returns without a
    // log line.
    ~SelfRemoving() { InstanceLocator::UnregisterInstance(this); }
};

// The destructor locks the registry's mutex again, and a std::shared_mutex is not recursive. This
// works because ClearAll moves the entries to a local vector and unlocks before it resets them.
TEST(InstanceLocatorTest, AServiceMayUseTheLocatorWhileClearAllDestroysIt) {
    InstanceLocator::RegisterInstance(std::make_shared<SelfRemoving>(), false);
    InstanceLocator::ClearAll();
    EXPECT_EQ(InstanceLocator::Resolve<SelfRemoving>(), nullptr);
}

}  // namespace
}  // namespace qzr::core
