/*
 * Holds what the user has selected and tells the rest of the program about changes. Two sets share
 * one state: model elements by identifier, and selectable objects that get their own callbacks;
 * each SetSelection path empties the other set, so a finished operation leaves at most one of them
 * filled. An operation is resolved from Auto first, then applied object by object, and ends with
 * one round of events and a redraw request. Selections form a chain in which the newest is the
 * installed one, and subscriptions refer to the state weakly.
 */
#include "interaction/selection/Selection.h"

#include <cassert>
#include <deque>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/IAttributeTree.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/selection/SelectionState.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using State = SelectionState;

// The installed selection; each keeps the one installed before it.
Selection* g_installed = nullptr;

// Looked up at each use and null while no registry is registered, so callers check the result.
model::elements::MasterElementStorage* Registry() {
    return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
}

}  // namespace

// The operation is a verb phrase that completes the logged sentence. Callers must handle null,
// because the assertion below disappears in builds that define NDEBUG.
SelectionState* InstalledSelectionState(const char* operation) {
    if (Selection* selection = Selection::Installed()) {
        return &selection->State();
    }
    core::Logger().LogError(std::string("The selection cannot ") + operation +
                            ": no selection is installed.");
    // A string literal is a non-null pointer, so its negation is false and the assertion fires,
    // showing the text.
    assert(!"no selection is installed");
    return nullptr;
}

model::elements::ElementStorage* ThreeDElementStorage() {
    auto* registry = Registry();
    return registry == nullptr ? nullptr : &registry->GetThreeDElementStorage();
}

namespace {

// Tests only the number against the current storage, not the source: with 5 elements, 0 to 4 are
// valid. Callers have to know that the identifier is a model element.
bool IsValidThreeD(const ElementIdentifier& id) {
    auto* storage = ThreeDElementStorage();
    return storage != nullptr && id.Id() >= 0 && id.Id() < storage->ElementsCount();
}

// True only for an object with a recorded lifetime that has expired. An object without an entry,
// or whose entry holds no token, counts as alive.
bool Destroyed(const State& s, ISelectable* selectable) {
    const auto it = s.lifetimes.find(selectable);
    return it != s.lifetimes.end() && it->second && it->second->expired();
}

// Returns whether the set changed, which the toggle operation relies on. Selecting expects an
// identifier that was already checked; deselecting checks it here, because the set can still hold
// one that the current storage does not have.
bool SetThreeDElementState(State& s, const ElementIdentifier& element, bool selected) {
    auto* storage = ThreeDElementStorage();
    if (selected) {
        if (!s.currentSelectedObjects.insert(element).second) {
            return false;
        }
        if (storage != nullptr) {
            storage->GetElementProperties(element).SetIsSelected(true);
        }
        return true;
    }
    if (s.currentSelectedObjects.erase(element) == 0) {
        return false;
    }
    if (storage != nullptr && IsValidThreeD(element)) {
        storage->GetElementProperties(element).SetIsSelected(false);
    }
    return true;
}

void UnselectAllISelectableObjects(State& s) {
    const SelectedElementSet selected = std::move(s.currentSelectedElements);
    // A moved-from set has unspecified contents, so it is cleared explicitly. Emptying it before
    // the callbacks means that an object asking for the selection in OnDeselect finds it empty.
    s.currentSelectedElements.clear();
    for (ISelectable* object : selected) {
        if (!Destroyed(s, object)) {
            object->OnDeselect();
        }
    }
    // Must come after the loop, which needs the lifetimes to skip destroyed objects.
    s.lifetimes.clear();
}

void UnselectAllModelObjects(State& s) {
    const SelectedObjectSet selected = std::move(s.currentSelectedObjects);
    s.currentSelectedObjects.clear();
    if (auto* storage = ThreeDElementStorage()) {
        for (const ElementIdentifier& id : selected) {
            // Identifiers outside the current storage are dropped from the selection without
            // touching any element.
            if (IsValidThreeD(id)) {
                storage->GetElementProperties(id).SetIsSelected(false);
            }
        }
    }
}

// Declared ahead because SetSelectableState needs it, while its definition depends on RaiseEvents
// further down.
void ClearState(State& s, bool raiseEvents);

// Keeps the rule that an object which is not multi-selectable is selected alone. With such an A
// selected, adding a multi-selectable B drops A; adding a multi-selectable C gives B and C; adding
// another single-only D leaves just D. Returns whether the object's own state changed.
bool SetSelectableState(State& s, ISelectable* selectable, bool selected) {
    if (selected) {
        if (selectable->MultiSelectable()) {
            // Looking at a set of size 1 is enough, since a single-only object never shares the
            // set with others.
            if (s.currentSelectedElements.size() == 1 &&
                !(*s.currentSelectedElements.begin())->MultiSelectable()) {
                ClearState(s, false);
            }
        } else {
            // Checked before clearing; otherwise selecting the same object again would deselect
            // and reselect it.
            if (s.currentSelectedElements.contains(selectable)) {
                return false;
            }
            ClearState(s, false);
        }
        if (!s.currentSelectedElements.insert(selectable).second) {
            return false;
        }
        // Recorded before OnSelect, so the object's lifetime is known by the time its callback
        // runs.
        s.lifetimes[selectable] = selectable->SelectableLifetime();
        selectable->OnSelect();
        return true;
    }
    if (s.currentSelectedElements.erase(selectable) == 0) {
        return false;
    }
    // Read before the entry is erased, because an object without an entry would pass as alive.
    const bool destroyed = Destroyed(s, selectable);
    s.lifetimes.erase(selectable);
    if (!destroyed) {
        selectable->OnDeselect();
    }
    return true;
}

// One object of a select operation; `toggledState` carries the state the first object of a toggle got.
template <typename SetState>
void ApplyOperation(SelectOperation operation, std::optional<bool>& toggledState, SetState setState) {
    switch (operation) {
        case SelectOperation::Exclusive:
        // Both only select here; for Exclusive the caller has already cleared the old selection.
        case SelectOperation::Add:
            setState(true);
            break;
        case SelectOperation::Remove:
            setState(false);
            break;
        case SelectOperation::ToggleByFirstItem:
            // The first object decides for the whole list. If the first is selected and the second
            // is not, the first is deselected and the second stays unselected; if the first is
            // unselected, every following object is selected too.
            if (!toggledState) {
                // Try to deselect; when that changes nothing, select.
                toggledState = !setState(false);
                if (*toggledState) {
                    setState(true);
                }
            } else {
                setState(*toggledState);
            }
            break;
        // Callers resolve Auto beforehand; one that still arrives here changes nothing.
        case SelectOperation::Auto:
            break;
    }
}

// Raises the events whether or not a set changed. The button state is updated before the
// model-element event, so handlers of that event already find it current.
void RaiseEvents(State& s, const std::optional<HitInfo>& hitInfo) {
    s.onElementSelectionChanged.Invoke(ElementSelectionChangedEventArgs{s.currentSelectedElements, hitInfo});
    if (auto* gui = core::GuiStateHandler::Instance()) {
        // Depends on model elements alone: with only selectable objects selected the button is
        // disabled.
        gui->Set(core::ConfigKey::ObjectColorizeButtonDisabled, s.currentSelectedObjects.empty());
    }
    s.onSelectionChanged.Invoke(SelectionChangedEventArgs{s.currentSelectedObjects, hitInfo});
    s.plainChanged.Invoke();
}

// The live object of a sketch item, spraying or point of interest that can be selected.
ISelectable* SelectableOf(const ElementIdentifier& id) {
    auto* registry = Registry();
    if (registry == nullptr) {
        return nullptr;
    }
    // Stays null for an unlisted source or a missing storage, and the cast at the end then yields
    // null as well, as it does for an element that is not selectable.
    model::elements::ISceneElement* element = nullptr;
    if (id.Source == ElementSource::Sketch) {
        if (auto* storage =
                dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage())) {
            element = storage->GetElement(id.Id());
        }
    } else if (id.Source == ElementSource::Spraying) {
        if (auto* storage = dynamic_cast<model::elements::SprayingElementStorage*>(
                registry->GetSprayingElementStorage())) {
            element = storage->GetElement(id.Id());
        }
    } else if (id.Source == ElementSource::PointOfInterest) {
        if (auto* storage = dynamic_cast<model::elements::PointOfInterestElementStorage*>(
                registry->GetPointOfInterestElementStorage())) {
            element = storage->GetElement(id.Id());
        }
    }
    return dynamic_cast<ISelectable*>(element);
}

void RequestUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// Empties both sets and requests a redraw even when it raises no events. Callers that pass false
// either raise them once at the end of their operation or want a silent clear.
void ClearState(State& s, bool raiseEvents) {
    UnselectAllISelectableObjects(s);
    UnselectAllModelObjects(s);
    if (raiseEvents) {
        RaiseEvents(s, std::nullopt);
    }
    RequestUpdate();
}

}  // namespace

SelectionSubscription::SelectionSubscription(std::weak_ptr<SelectionState> state,
                                             std::function<void(SelectionState&)> remove)
    : _state(std::move(state)), _remove(std::move(remove)) {}

// Starts from empty members, so the Reset inside the assignment has nothing to remove.
SelectionSubscription::SelectionSubscription(SelectionSubscription&& other) noexcept {
    *this = std::move(other);
}

SelectionSubscription& SelectionSubscription::operator=(SelectionSubscription&& other) noexcept {
    // Without this test a self-move would unsubscribe the handler it is meant to keep.
    if (this != &other) {
        // Takes off the handler this object held so far before it accepts another one.
        Reset();
        _state = std::exchange(other._state, {});
        // Leaves the source empty, so its destructor does not remove the handler that was handed
        // over.
        _remove = std::exchange(other._remove, {});
    }
    return *this;
}

SelectionSubscription::~SelectionSubscription() {
    Reset();
}

// The locked pointer keeps the state alive while the handler is removed. If the selection is
// already gone, there is nothing to remove, and a second call does nothing.
void SelectionSubscription::Reset() {
    if (const std::shared_ptr<SelectionState> state = _state.lock(); state && _remove) {
        _remove(*state);
    }
    _state.reset();
    _remove = nullptr;
}

bool SelectionSubscription::Active() const {
    return _remove != nullptr && !_state.expired();
}

// Becomes the installed selection and remembers the former one, so destroying it can bring that
// one back.
Selection::Selection() : _state(std::make_shared<SelectionState>()), _previous(g_installed) {
    g_installed = this;
}

Selection::~Selection() {
    // Selections usually go in the reverse order of their making; one that goes sooner leaves the chain.
    if (g_installed == this) {
        g_installed = _previous;
        return;
    }
    // With A, B and C made in this order, destroying B finds C, whose predecessor is B, and links
    // it to A. When C goes later, A is installed and not the destroyed B.
    for (Selection* later = g_installed; later != nullptr; later = later->_previous) {
        if (later->_previous == this) {
            later->_previous = _previous;
            return;
        }
    }
}

Selection* Selection::Installed() {
    return g_installed;
}

core::Event<const ElementSelectionChangedEventArgs&>& Selection::OnElementSelectionChanged() {
    return _state->onElementSelectionChanged;
}

core::Event<const SelectionChangedEventArgs&>& Selection::OnSelectionChanged() {
    return _state->onSelectionChanged;
}

// The operations of a selection on its own state.

SelectionSubscription Selection::SubscribeElementSelectionChanged(
    std::function<void(const ElementSelectionChangedEventArgs&)> handler) {
    return SubscribeTo(*this, &SelectionState::onElementSelectionChanged, std::move(handler));
}

SelectionSubscription Selection::SubscribeSelectionChanged(
    std::function<void(const SelectionChangedEventArgs&)> handler) {
    return SubscribeTo(*this, &SelectionState::onSelectionChanged, std::move(handler));
}

const SelectedObjectSet& Selection::SelectedObjectIds() const {
    return _state->currentSelectedObjects;
}
// With several elements selected this is the first in the set's own order, which need not be the
// first one picked.
std::optional<ElementIdentifier> Selection::SelectedObject() const {
    const auto& ids = SelectedObjectIds();
    return ids.empty() ? std::nullopt : std::optional<ElementIdentifier>(*ids.begin());
}
const SelectedElementSet& Selection::SelectedElements() const {
    return _state->currentSelectedElements;
}
// Meaningful for objects in the selection; one that is not recorded also gives true. The cast only
// serves the lookup, whose keys are non-const pointers.
bool Selection::IsAlive(const ISelectable* object) const {
    return !Destroyed(*_state, const_cast<ISelectable*>(object));
}
// Can be shorter than the set of selected objects, since destroyed ones and those without an
// identity are left out.
std::vector<ElementIdentifier> Selection::SelectedElementIds() const {
    std::vector<ElementIdentifier> ids;
    for (ISelectable* object : SelectedElements()) {
        if (!Destroyed(*_state, object) && object->Id() != ElementIdentifier::Empty) {
            ids.push_back(object->Id());
        }
    }
    return ids;
}
std::vector<ElementIdentifier> Selection::SelectedObjects() const {
    const SelectedObjectSet& objects = SelectedObjectIds();
    std::vector<ElementIdentifier> ids(objects.begin(), objects.end());
    const auto elements = SelectedElementIds();
    ids.insert(ids.end(), elements.begin(), elements.end());
    return ids;
}
// Counts the same entries that SelectedObjects lists: one model element set aside, two selectable
// objects of which one has an empty identifier count as 1.
std::int32_t Selection::SelectedObjectsCount() const {
    return static_cast<std::int32_t>(SelectedObjectIds().size() + SelectedElementIds().size());
}

void Selection::SetSelection(const ElementIdentifier& objectToSelect, SelectOperation operation,
                             const std::optional<HitInfo>& hitInfo) {
    SetSelection(std::span<const ElementIdentifier>(&objectToSelect, 1), operation, hitInfo);
}

void Selection::SetSelection(const core::Guid& uid, SelectOperation operation) {
    SetSelection(std::span<const core::Guid>(&uid, 1), operation);
}

// The whole list is translated first and passed on in one call, so a toggle is decided once and
// the events come once.
void Selection::SetSelection(std::span<const core::Guid> uids, SelectOperation operation) {
    const auto ids = SelectionController::GetElementIds(uids);
    SetSelection(std::span<const ElementIdentifier>(ids), operation);
}

void Selection::SetSelection(std::span<const ElementIdentifier> objectsToSelect, SelectOperation operation,
                             const std::optional<HitInfo>& hitInfo) {
    SelectionState& s = *_state;
    // Resolved before the comparison below, as Auto may turn out to be Exclusive.
    operation = SelectionController::CheckAutoSelect(operation);
    if (operation == SelectOperation::Exclusive) {
        // Silent, because the events at the end report the final state and listeners should not
        // see the empty step between.
        ClearState(s, false);
    }
    UnselectAllISelectableObjects(s);
    std::vector<ISelectable*> collected;
    std::optional<bool> toggledState;
    for (const ElementIdentifier& id : objectsToSelect) {
        switch (id.Source) {
            case ElementSource::ThreeD: {
                // Identifiers from outside (links, saved files, another model) are checked first.
                if (!IsValidThreeD(id)) {
                    core::Logger().LogError("Not a model element: " + id.ToString());
                    // Leaves the switch and not the loop, so the remaining identifiers are still
                    // handled.
                    break;
                }
                ApplyOperation(operation, toggledState,
                               [&](bool selected) { return SetThreeDElementState(s, id, selected); });
                break;
            }
            case ElementSource::Sketch:
            case ElementSource::Spraying:
            case ElementSource::PointOfInterest:
                if (ISelectable* selectable = SelectableOf(id)) {
                    // Gathered instead of applied at once, so that all of them share one toggle
                    // decision and one round of events.
                    collected.push_back(selectable);
                }
                break;
            default:
                core::Logger().LogError("Not supported - Tried calling for: " +
                                        model::elements::ToString(id.Source));
                break;
        }
    }
    if (!collected.empty()) {
        // This overload raises the events and requests the redraw itself, hence the return. It
        // also empties the model-element set, so a list that mixes both kinds ends without model
        // elements.
        SetSelection(std::span<ISelectable* const>(collected), operation, hitInfo);
        return;
    }
    // Reached for an empty list too: with Exclusive, that clears the selection and announces it.
    RaiseEvents(s, hitInfo);
    RequestUpdate();
}

void Selection::SetSelection(std::span<ISelectable* const> objectsToSelect, SelectOperation operation,
                             const std::optional<HitInfo>& hitInfo) {
    SelectionState& s = *_state;
    operation = SelectionController::CheckAutoSelect(operation);
    if (operation == SelectOperation::Exclusive) {
        ClearState(s, false);
    }
    UnselectAllModelObjects(s);
    std::optional<bool> toggledState;
    for (ISelectable* object : objectsToSelect) {
        if (object == nullptr) {
            // Null entries are skipped, yet an Exclusive call has already cleared the old
            // selection by now.
            continue;
        }
        ApplyOperation(operation, toggledState,
                       [&](bool selected) { return SetSelectableState(s, object, selected); });
    }
    RaiseEvents(s, hitInfo);
    RequestUpdate();
}

// A null object leaves the selection untouched and raises no events, whatever the operation.
void Selection::SetSelection(ISelectable* objectToSelect, SelectOperation operation) {
    if (objectToSelect == nullptr) {
        return;
    }
    ISelectable* const list[] = {objectToSelect};
    SetSelection(std::span<ISelectable* const>(list), operation);
}

void Selection::ClearSelection(bool triggerSelectionChangedEvents) {
    ClearState(*_state, triggerSelectionChangedEvents);
}

// Joins the boxes of the selected model elements or, if there are none, of the selected sketches,
// sprayings and points of interest. The result is empty when nothing selected has a usable box,
// and callers must check for that.
std::optional<math::types::Bounds> Selection::GetSelectionWorldBounds() const {
    const SelectionState& s = *_state;
    std::optional<math::types::Bounds> box;
    if (!s.currentSelectedObjects.empty()) {
        auto* storage = ThreeDElementStorage();
        if (storage == nullptr) {
            return std::nullopt;
        }
        for (const ElementIdentifier& id : s.currentSelectedObjects) {
            if (!IsValidThreeD(id)) {
                continue;
            }
            const math::types::Bounds bounds = storage->GetElementProperties(id).Bounds();
            if (box) {
                box->Encapsulate(bounds);
            } else {
                // The first box is taken as it is; starting from a default box would draw that one
                // into the result. Spans of 0 to 1 and 4 to 5 on an axis join to 0 to 5.
                box = bounds;
            }
        }
        return box;
    }
    // Objects without a box of their own are skipped, so a fit never flies to the origin.
    auto* registry = Registry();
    for (ISelectable* object : s.currentSelectedElements) {
        // The lifetime is tested before Id is called, since a destroyed object must not be
        // touched.
        if (Destroyed(s, object) || registry == nullptr) {
            continue;
        }
        const ElementIdentifier id = object->Id();
        if (id.Source != ElementSource::Sketch && id.Source != ElementSource::Spraying &&
            id.Source != ElementSource::PointOfInterest) {
            continue;
        }
        const math::types::Bounds bounds = registry->GetBounds(id);
        if (box) {
            box->Encapsulate(bounds);
        } else {
            box = bounds;
        }
    }
    return box;
}

}  // namespace qzr::interaction
