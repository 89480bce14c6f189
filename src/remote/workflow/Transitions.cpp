/*
 * Stores triggers and transitions by moving their arguments in, and runs a transition's triggers
 * one after another within the call.
 */
#include "remote/workflow/Transitions.h"

#include <utility>

namespace qzr::remote::workflow {

Trigger::Trigger(std::string type, std::vector<std::string> targets)
    : _type(std::move(type)), _targets(std::move(targets)) {}

// A null trigger is kept as a one-element list holding null, which ExecuteTriggers skips.
Transition::Transition(std::string field, std::string to, std::string from, ITrigger* trigger) {
    Initilize(std::move(field), std::move(to), std::move(from), std::vector<ITrigger*>{trigger});
}

Transition::Transition(std::string field, std::string to, std::string from, std::vector<ITrigger*> triggers) {
    Initilize(std::move(field), std::move(to), std::move(from), std::move(triggers));
}

// Both constructors end here, so a single trigger and a list are held the same way.
void Transition::Initilize(std::string field, std::string to, std::string from,
                           std::vector<ITrigger*> triggers) {
    _field = std::move(field);
    _to = std::move(to);
    _from = std::move(from);
    _triggers = std::move(triggers);
}

void Transition::ExecuteTriggers() {
    for (ITrigger* trigger : _triggers) {
        if (trigger != nullptr) {
            trigger->Execute();
        }
    }
}

}  // namespace qzr::remote::workflow
