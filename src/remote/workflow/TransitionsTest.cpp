/*
 * Checks that transitions keep their values and run their triggers in list order. Recording
 * triggers write into one journal, which each case compares with the order it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/workflow/Transitions.h"

namespace qzr::remote::workflow {
namespace {

// A trigger that writes its kind into a shared journal when it runs.
class RecordingTrigger final : public ITrigger {
public:
    // Keeps a reference to the journal, which therefore has to outlive the trigger.
    RecordingTrigger(std::string type, std::vector<std::string>& journal) : _type(std::move(type)), _journal(journal) {}
    const std::string& Type() const override { return _type; }
    const std::vector<std::string>& Targets() const override { return _targets; }
    void Execute() override { _journal.push_back(_type); }

private:
    std::string _type;
    std::vector<std::string> _targets;
    std::vector<std::string>& _journal;
};

TEST(TransitionsTest, BothConstructorsKeepTheFieldTheValuesAndTheTriggersInOrder) {
    std::vector<std::string> journal;
    // Declared ahead of the cases, since the transitions hold only pointers to these triggers.
    RecordingTrigger mail("mail", journal);
    RecordingTrigger assign("assign", journal);
    RecordingTrigger close("close", journal);

    struct Case {
        const char* name;
        Transition transition;
        std::vector<std::string> executed;
    };
    std::vector<Case> cases;
    cases.push_back({"one trigger", Transition("Status", "Done", "Open", &mail), {"mail"}});
    cases.push_back({"a list", Transition("Status", "Done", "Open", {&assign, &close, &mail}),
                     {"assign", "close", "mail"}});
    // The vector type is spelled out because a bare {} would pick the single-trigger constructor
    // with a null pointer.
    cases.push_back({"an empty list", Transition("Status", "Done", "Open", std::vector<ITrigger*>{}), {}});
    cases.push_back({"an empty place", Transition("Status", "Done", "Open", {&close, nullptr, &assign}),
                     {"close", "assign"}});
    for (auto& [name, transition, executed] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(transition.Field(), "Status");
        EXPECT_EQ(transition.To(), "Done");
        EXPECT_EQ(transition.From(), "Open");
        // The journal is shared by all cases, so what the previous one wrote has to go first.
        journal.clear();
        transition.ExecuteTriggers();
        EXPECT_EQ(journal, executed);
    }
    // Compares addresses: the transition must hold the very triggers it was given.
    EXPECT_EQ(cases[0].transition.Triggers(), std::vector<ITrigger*>{&mail});
    EXPECT_EQ(cases[1].transition.Triggers(), (std::vector<ITrigger*>{&assign, &close, &mail}));
}

// Running the built-in trigger through a transition must leave its targets as they were.
TEST(TransitionsTest, ATriggerKeepsItsKindAndTargetsAndRunsWithoutEffect) {
    Trigger trigger("notify", {"owner", "stakeholders"});
    EXPECT_EQ(trigger.Type(), "notify");
    EXPECT_EQ(trigger.Targets(), (std::vector<std::string>{"owner", "stakeholders"}));
    Transition transition("Priority", "High", "Low", &trigger);
    transition.ExecuteTriggers();
    EXPECT_EQ(trigger.Targets().size(), 2u);
}

}  // namespace
}  // namespace qzr::remote::workflow
