#pragma once

// The package open in the window, as the window's user interfaces read it: the start-up that opens it and
// getters of what the libraries installed for it. The window makes one over the start scene and hands its
// getters to the libraries' user-interface installers, which then read the open package's services when
// they act instead of looking them up:
//
//   tools::InstallSomething(*this, _services.Package.Service(&Setup::Trees,
//   &trees::TreesInstallation::Trees));
//       hands a std::function<trees::TreeManager*()>;
//   _services.Package.Installation(&Setup::Model)
//       a std::function<const model::ModelInstallation*()>;
//   _services.Package.Getter([](const Setup& setup) { return setup.ModelPaths(); })
//       anything else read from the start-up, or the value-initialised result while none is open.
//
// Every getter answers the start-up that is open when it is called: none (null) on the start screen,
// before a package is chosen and once the scene has gone; the next package's once another is opened.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/Setup.h"
#include "engine/scene/Ref.h"

namespace qzr::app {

namespace open_package {

// The object a member of an installation points at (held by raw, unique, shared or scene pointer), or
// the member itself when it is held by value.
template <class T>
T* PointerOf(T* pointer) {
    return pointer;
}
template <class T, class D>
T* PointerOf(const std::unique_ptr<T, D>& pointer) {
    return pointer.get();
}
template <class T>
T* PointerOf(const std::shared_ptr<T>& pointer) {
    return pointer.get();
}
template <class T>
T* PointerOf(const engine::Ref<T>& pointer) {
    return pointer.Get();
}
template <class T>
const T* PointerOf(const T& value) {
    return &value;
}

}  // namespace open_package

class OpenPackage {
public:
    OpenPackage() = default;
    // `current` answers the start-up being opened or open (null while there is none).
    explicit OpenPackage(std::function<const Setup*()> current) : _current(std::move(current)) {}

    // The start-up of the package being opened or open; null on the start screen.
    const Setup* Current() const { return _current ? _current() : nullptr; }

    // A getter of what `read` answers of the open start-up (a value-initialised result while none is open).
    template <class Read>
    auto Getter(Read read) const {
        using Result = std::invoke_result_t<const Read&, const Setup&>;
        return std::function<Result()>([current = _current, read = std::move(read)]() -> Result {
            const Setup* setup = current ? current() : nullptr;
            return setup != nullptr ? read(*setup) : Result{};
        });
    }

    // A getter of one of the open start-up's installations (`&Setup::Trees`, `&Setup::Model`, ...).
    template <class Of>
    std::function<const Of*()> Installation(const Of& (Setup::*which)() const) const {
        return Getter([which](const Setup& setup) { return &(setup.*which)(); });
    }

    // A getter of one service an installation of the open start-up holds
    // (`&Setup::Trees, &trees::TreesInstallation::Trees`).
    template <class Of, class Member>
    auto Service(const Of& (Setup::*which)() const, Member Of::*member) const {
        return Getter([which, member](const Setup& setup) {
            return open_package::PointerOf((setup.*which)().*member);
        });
    }

private:
    std::function<const Setup*()> _current;
};

}  // namespace qzr::app
