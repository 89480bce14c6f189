#pragma once

// The state of the program's one selection: the selected model elements and interactive objects, their
// change events, the highlight colour and the hold that stops selection by pointer. The interaction's
// rig (AddInteraction) creates it and owns it for as long as the 3D view lives, and the installers hand it
// to the services that select or follow the selection. While it lives it is the installed selection, to
// which the selection controller binds when it wakes and on which SelectionController's static highlight
// colour and hold act. A test makes its own with ScopedSelection. Without an installed selection those
// statics change nothing and log an error.
//
// Subscribers hold a SelectionSubscription, which unsubscribes when it goes and does nothing when the
// selection went first, so no subscriber can outlive the selection's events and touch them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "interaction/picking/ObjectInfo.h"
#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::interaction {

class ISelectable;

enum class SelectOperation : std::int32_t {
    Exclusive = 0,
    Add = 1,
    Remove = 2,
    ToggleByFirstItem = 3,
    Auto = 4,
};

// Where a selection was made.
struct HitInfo {
    interaction::ObjectInfo ObjectInfo;
    math::types::Vector3 Location;
    math::types::Vector3 SurfaceNormal;
};

using SelectedElementSet = std::unordered_set<ISelectable*>;
using SelectedObjectSet = std::unordered_set<model::elements::ElementIdentifier>;

struct ElementSelectionChangedEventArgs {
    // Live view of the selected objects.
    const SelectedElementSet& NewValue;
    std::optional<interaction::HitInfo> HitInfo;
};

struct SelectionChangedEventArgs {
    // Live view of the selected model elements.
    const SelectedObjectSet& SelectedObjects;
    std::optional<interaction::HitInfo> HitInfo;
};

// What the selection holds; its members are the selection controller's own.
struct SelectionState;

// A handler of one of the selection's events, removed when this goes or is reset.
class SelectionSubscription {
public:
    SelectionSubscription() = default;
    SelectionSubscription(std::weak_ptr<SelectionState> state, std::function<void(SelectionState&)> remove);
    SelectionSubscription(const SelectionSubscription&) = delete;
    SelectionSubscription& operator=(const SelectionSubscription&) = delete;
    SelectionSubscription(SelectionSubscription&& other) noexcept;
    SelectionSubscription& operator=(SelectionSubscription&& other) noexcept;
    ~SelectionSubscription();

    // Removes the handler now, if its selection is still there.
    void Reset();
    // The handler is subscribed to a selection that is still there.
    bool Active() const;

private:
    std::weak_ptr<SelectionState> _state;
    std::function<void(SelectionState&)> _remove;
};

class Selection {
public:
    // Becomes the installed selection until it goes; the one installed before comes back then.
    Selection();
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection();

    // The selection the static operations act on, or none.
    static Selection* Installed();

    core::Event<const ElementSelectionChangedEventArgs&>& OnElementSelectionChanged();
    core::Event<const SelectionChangedEventArgs&>& OnSelectionChanged();

    // The operations on this selection, for the services it is handed to.
    SelectionSubscription SubscribeElementSelectionChanged(
        std::function<void(const ElementSelectionChangedEventArgs&)> handler);
    SelectionSubscription SubscribeSelectionChanged(
        std::function<void(const SelectionChangedEventArgs&)> handler);

    const SelectedObjectSet& SelectedObjectIds() const;
    std::optional<model::elements::ElementIdentifier> SelectedObject() const;
    const SelectedElementSet& SelectedElements() const;
    // False for a selected object that is gone (destroyed while selected); only such an object's pointer is
    // compared, never followed.
    bool IsAlive(const ISelectable* object) const;
    // The identifiers of the selected objects that are still there and have one.
    std::vector<model::elements::ElementIdentifier> SelectedElementIds() const;
    // The selected model elements, then the selected objects' identifiers.
    std::vector<model::elements::ElementIdentifier> SelectedObjects() const;
    std::int32_t SelectedObjectsCount() const;
    // The box round the selected model elements, else round the selected objects that have one.
    std::optional<math::types::Bounds> GetSelectionWorldBounds() const;

    void SetSelection(const model::elements::ElementIdentifier& objectToSelect, SelectOperation operation,
                      const std::optional<HitInfo>& hitInfo = std::nullopt);
    void SetSelection(const core::Guid& uid, SelectOperation operation);
    void SetSelection(std::span<const core::Guid> uids, SelectOperation operation);
    void SetSelection(std::span<const model::elements::ElementIdentifier> objectsToSelect,
                      SelectOperation operation, const std::optional<HitInfo>& hitInfo = std::nullopt);
    void SetSelection(std::span<ISelectable* const> objectsToSelect, SelectOperation operation,
                      const std::optional<HitInfo>& hitInfo = std::nullopt);
    void SetSelection(ISelectable* objectToSelect, SelectOperation operation);
    void ClearSelection(bool triggerSelectionChangedEvents = true);

    SelectionState& State() { return *_state; }
    std::weak_ptr<SelectionState> Lifetime() const { return _state; }

private:
    std::shared_ptr<SelectionState> _state;
    Selection* _previous = nullptr;
};

// A service's hold on the selection it was handed, for a service that may outlive it (labels and
// panels that go with the scene's teardown): it gives the selection while that is there, and none after
// it went or when none was handed.
class SelectionHandle {
public:
    SelectionHandle() = default;
    explicit SelectionHandle(Selection* selection)
        : _selection(selection),
          _alive(selection == nullptr ? std::weak_ptr<SelectionState>() : selection->Lifetime()) {}

    Selection* Get() const { return _alive.expired() ? nullptr : _selection; }

private:
    Selection* _selection = nullptr;
    std::weak_ptr<SelectionState> _alive;
};

// A selection of a test's own, installed while the test runs.
class ScopedSelection {
public:
    Selection& operator*() { return _selection; }
    Selection* operator->() { return &_selection; }

private:
    Selection _selection;
};

}  // namespace qzr::interaction
