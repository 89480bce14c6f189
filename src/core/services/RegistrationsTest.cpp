/*
 * Checks that the undo steps held by a Registrations object run once, newest first, and that they
 * follow the object through moves, replacement and destruction. Each test registers services
 * through it and then asks the static InstanceLocator what is still there. Since the locator
 * outlives every test, each one has to withdraw what it registered.
 */
#include "core/services/Registrations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

// The locator is process-wide: these tests use service types of their own.
template <int N>
struct Service {
    virtual ~Service() = default;
};

// Each N gives a separate pair of types, so a registration under Service<101> cannot be found
// under Service<102>. A new test should take a number not used yet.
template <int N>
struct Implementation : Service<N> {};

TEST(RegistrationsTest, UninstallWithdrawsEveryRegistrationAndStepOnceNewestFirst) {
    std::vector<std::string> undone;
    auto owned = std::make_shared<Implementation<101>>();
    // Registered by plain pointer, so it has to outlive its registration; declared before
    // registrations, it is destroyed after it.
    Implementation<102> plain;
    Registrations registrations;
    registrations.OnUninstall([&] { undone.push_back("first step"); });
    registrations.Register<Service<101>>(owned, true);
    registrations.Register<Service<102>>(&plain, false);
    registrations.OnUninstall([&] {
        // The registrations made after this step are already withdrawn, those before it still there.
        undone.push_back(std::string("last step") +
                         (InstanceLocator::Resolve<Service<102>>() ? " after 102" : "") +
                         (InstanceLocator::Resolve<Service<101>>() ? " with 101" : ""));
    });
    EXPECT_EQ(InstanceLocator::Resolve<Service<101>>(), owned.get());
    EXPECT_EQ(InstanceLocator::Resolve<Service<102>>(), &plain);

    registrations.Uninstall();
    // The last step runs first and so still finds both services. Then 102 and 101 are withdrawn,
    // and the first step comes last.
    EXPECT_EQ(undone, (std::vector<std::string>{"last step after 102 with 101", "first step"}));
    EXPECT_EQ(InstanceLocator::Resolve<Service<101>>(), nullptr);
    EXPECT_EQ(InstanceLocator::Resolve<Service<102>>(), nullptr);
    EXPECT_TRUE(registrations.Empty());
    registrations.Uninstall();
    EXPECT_EQ(undone.size(), 2U);
}

TEST(RegistrationsTest, TheOwnerUndoesWhatItHoldsWhenItGoesOrIsReplacedAndAMoveHandsItOn) {
    struct Case {
        const char* name;
        void (*act)(Registrations& made);  // what becomes of the registrations that made Service<103>
        bool registeredAfter;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. In the
    // last case, assigning an empty object makes the move assignment run the held steps first.
    for (const Case c : {
             Case{"destroyed", [](Registrations& made) { Registrations gone = std::move(made); }, false},
             Case{"moved into a holder that stays",
                  [](Registrations& made) {
                      // Static, so it outlives both the lambda and `made`: the undo step moves
                      // here and does not run when `made` goes, which is why this case expects the
                      // service to stay.
                      static Registrations holder;
                      holder = std::move(made);
                      made.Uninstall();  // the moved-from owner holds nothing
                  },
                  true},
             Case{"replaced by another installation", [](Registrations& made) { made = Registrations(); },
                  false},
         }) {
        auto service = std::make_shared<Implementation<103>>();
        {
            Registrations made;
            made.Register<Service<103>>(service, false);
            c.act(made);
        }
        // Looked up after the inner block, so the destructor of `made` has run as well.
        EXPECT_EQ(InstanceLocator::Resolve<Service<103>>() != nullptr, c.registeredAfter) << c.name;
        // Withdraws what the moved case leaves behind; otherwise the next case could not register
        // under Service<103>, as the locator refuses a second instance.
        InstanceLocator::UnregisterInstance<Service<103>>(service.get());
    }
}

TEST(RegistrationsTest, ARefusedRegistrationLeavesTheFirstInPlaceWhenTheSecondOwnerGoes) {
    auto first = std::make_shared<Implementation<104>>();
    Registrations firstOwner;
    firstOwner.Register<Service<104>>(first, false);
    {
        Registrations secondOwner;
        // Register records its undo step only after the locator has accepted the instance. The
        // throw skips that, so secondOwner has nothing that could withdraw the first registration
        // when it goes.
        EXPECT_THROW(secondOwner.Register<Service<104>>(std::make_shared<Implementation<104>>(), false),
                     base::ArgumentError);
        EXPECT_TRUE(secondOwner.Empty());
    }
    EXPECT_EQ(InstanceLocator::Resolve<Service<104>>(), first.get());
    firstOwner.Uninstall();
    EXPECT_EQ(InstanceLocator::Resolve<Service<104>>(), nullptr);
}

}  // namespace
}  // namespace qzr::core
