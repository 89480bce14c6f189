#pragma once

// The transition and trigger records of the ticket templates: a change of one property from one value to
// another, and the triggers to run when it happens. This program defines no trigger kinds: running a
// trigger does nothing of its own, and nothing runs a transition's triggers yet.

#include <string>
#include <vector>

namespace qzr::remote::workflow {

class ITrigger {
public:
    virtual ~ITrigger() = default;
    virtual const std::string& Type() const = 0;
    virtual const std::vector<std::string>& Targets() const = 0;
    virtual void Execute() = 0;
};

class ITransition;

class Trigger final : public ITrigger {
public:
    Trigger(std::string type, std::vector<std::string> targets);

    const std::string& Type() const override { return _type; }
    const std::vector<std::string>& Targets() const override { return _targets; }
    // No trigger kind is defined: nothing happens.
    void Execute() override {}

private:
    std::string _type;
    std::vector<std::string> _targets;
};

class ITransition {
public:
    virtual ~ITransition() = default;
    virtual const std::string& Field() const = 0;
    virtual const std::string& To() const = 0;
    virtual const std::string& From() const = 0;
    virtual const std::vector<ITrigger*>& Triggers() const = 0;
    virtual void ExecuteTriggers() = 0;
};

// The triggers are the caller's; a transition only names them, and they must outlive it.
class Transition final : public ITransition {
public:
    Transition(std::string field, std::string to, std::string from, ITrigger* trigger);
    Transition(std::string field, std::string to, std::string from, std::vector<ITrigger*> triggers);

    const std::string& Field() const override { return _field; }
    const std::string& To() const override { return _to; }
    const std::string& From() const override { return _from; }
    const std::vector<ITrigger*>& Triggers() const override { return _triggers; }
    // Runs each trigger in list order (an empty place is passed over).
    void ExecuteTriggers() override;

private:
    void Initilize(std::string field, std::string to, std::string from, std::vector<ITrigger*> triggers);

    std::string _field;
    std::string _to;
    std::string _from;
    std::vector<ITrigger*> _triggers;
};

}  // namespace qzr::remote::workflow
