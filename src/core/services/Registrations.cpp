#include "core/services/Registrations.h"

#include <utility>

namespace qzr::core {

Registrations::Registrations(Registrations&& other) noexcept : _undo(std::exchange(other._undo, {})) {}

Registrations& Registrations::operator=(Registrations&& other) noexcept {
    if (this != &other) {
        Uninstall();
        _undo = std::exchange(other._undo, {});
    }
    return *this;
}

Registrations::~Registrations() {
    Uninstall();
}

void Registrations::OnUninstall(std::function<void()> undo) {
    if (undo) {
        _undo.push_back(std::move(undo));
    }
}

void Registrations::Uninstall() {
    // A step may install or uninstall again (a service that goes may register its successor): the steps
    // run from a list of their own.
    std::vector<std::function<void()>> steps = std::exchange(_undo, {});
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        (*step)();
    }
}

}  // namespace qzr::core
