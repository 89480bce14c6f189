#pragma once

#include <memory>

namespace qzr::core {

// A registration's owner as the bus, the initialization observer and the GUI state events see it:
// callbacks run only while their owner is alive. An empty token means "no owner" (lives for the run).
using OwnerToken = std::weak_ptr<const void>;

// Held by an object whose callbacks must stop when it goes away (a scene component, a panel).
// Destroying the Lifetime, or calling End(), expires every token handed out; a token asked for after End
// is expired from the start, so a late registration never outlives its owner.
class Lifetime {
public:
    Lifetime() : _alive(std::make_shared<char>(0)), _token(_alive) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    OwnerToken Token() const { return _token; }
    bool Alive() const { return static_cast<bool>(_alive); }
    void End() { _alive.reset(); }

private:
    std::shared_ptr<const void> _alive;
    // Keeps naming the owner after End, so that it reads as expired rather than as "no owner".
    OwnerToken _token;
};

// True when the token never had an owner, or its owner is still alive.
inline bool OwnerAlive(const OwnerToken& token) {
    const bool hadOwner = token.owner_before(OwnerToken{}) || OwnerToken{}.owner_before(token);
    return !hadOwner || !token.expired();
}

}  // namespace qzr::core
