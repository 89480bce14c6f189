/*
 * Carries out the viewer's commands by passing them to the camera, selection, clipping, drawings
 * and the open model's services. The model's services come as getters that are asked when a
 * command runs, so a command given too early mostly ends in a runtime error that says what is
 * lacking. SetModelServices has to supply them before the model commands can work. Searches run as
 * routines that report through a callback. Event handlers live as long as the subscription object
 * returned to the caller, while finished custom attribute loads are collected in a list that the
 * caller polls.
 */
#include "api/ViewerServices.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>

#include "api/SorviPidApiFacade.h"
#include "api/controller/LoadAddress.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/search/SearchInputItem.h"
#include "base/Ascii.h"
#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/input/GestureController.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "shared/uri/Uri.h"
#include "shell/UIMapping.h"
#include "shell/settings/SettingsLoadOrderController.h"

namespace qzr::api {

namespace {

// The attribute pairs of a link query as the search reads them, and the object identifiers it names by
// "Uid" (which the search does not know).
struct Condition {
    // Kept as written in the query, still escaped; only the key is unescaped, to decide where a
    // piece belongs.
    std::vector<std::string> Pairs;
    std::vector<core::Guid> Uids;
};

// Splits the query at '&' and sorts the pieces by key. "Tag=P1&CMD!Zoom=1&Uid=xyz" gives the pairs
// "Tag=P1" and "Uid=xyz" and no identifiers: the command is dropped, and "xyz" is no GUID, so that
// piece stays an ordinary pair.
Condition SplitCondition(std::string_view query) {
    Condition condition;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop: for "A=1", end is 3 and start
    // becomes 4. An empty query passes through once and is dropped for its empty key.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = piece.find('=');
        // Without an '=' the whole piece is the key, since substr takes npos as the rest of the
        // text.
        const std::string key(base::Ascii::Trim(shared::Uri::UnescapeDataString(piece.substr(0, equals))));
        if (key.empty() || base::Ascii::StartsWithIgnoreCase(key, "CMD!")) {
            continue;
        }
        if (base::Ascii::EqualsIgnoreCase(key, "Uid") && equals != std::string_view::npos) {
            const auto rest = piece.substr(equals + 1);
            // Only the text up to a further '=' is read as the identifier, so a piece of the form
            // Uid=identifier=more still gives its identifier.
            if (const auto uid = core::Guid::TryParse(
                    base::Ascii::Trim(shared::Uri::UnescapeDataString(rest.substr(0, rest.find('=')))))) {
                condition.Uids.push_back(*uid);
                continue;
            }
        }
        condition.Pairs.emplace_back(piece);
    }
    return condition;
}

model::elements::MasterElementStorage& Elements(const ViewerModelServices& model) {
    return Required(model.Elements, "No model is loaded");
}

model::meshes::AspectController& AspectSwitches(const ViewerModelServices& model) {
    return Required(model.Aspects, "The model has no aspects yet");
}

// A handler on a core::Event, detached when this goes.
template <class... Args>
class EventHandlerSubscription final : public IViewerCommands::EventSubscription {
public:
    EventHandlerSubscription(core::Event<Args...>& event, typename core::Event<Args...>::Handler handler)
        : _subscription(event, std::move(handler)) {}

private:
    core::ScopedSubscription<Args...> _subscription;
};

// The value-changed handlers on the custom attribute stores, which this keeps while it is attached.
class CustomAttributeSubscription final : public IViewerCommands::EventSubscription {
public:
    using Store = attributes::CustomAttributeStore;
    // Several stores can be attached to one subscription. The handler is told neither the
    // attribute nor its new value, only that something changed.
    void Attach(std::shared_ptr<Store> store, std::function<void()> handler) {
        _subscriptions.emplace_back(
            store->AttributeValueChanged,
            [handler = std::move(handler)](const std::string&, const std::optional<std::string>&) {
                handler();
            });
        // Moved only now, because the subscription above still needs the pointer to reach the
        // store's event.
        _stores.push_back(std::move(store));
    }

private:
    // The stores outlive the handlers on them.
    std::vector<std::shared_ptr<Store>> _stores;
    // Declared after _stores, because members are destroyed in reverse order: the handlers are
    // detached while their stores still exist.
    std::vector<core::ScopedSubscription<const std::string&, const std::optional<std::string>&>>
        _subscriptions;
};

// A listener of the message bus, which the bus forgets when this goes.
class MessageSubscription final : public IViewerCommands::EventSubscription {
public:
    // Its token is given to the bus on registering, so the listener lasts exactly as long as this
    // object.
    core::Lifetime Owner;
};

}  // namespace

// The getters given to the P&ID facade read _model when they are called, not now, so they find the
// services that SetModelServices brings later. They capture this object, which therefore has to
// stay at its address.
ViewerServices::ViewerServices(std::function<interaction::IMainCameraInterface*()> mainCamera,
                               interaction::Selection& selection,
                               interaction::CameraFittingController* fitting, engine::FontLibrary& fonts,
                               ModelOpener openModel, std::function<void()> resetView, FileLoaders loaders,
                               ModelCacher cacheModel, PlansAndComments plansAndComments)
    : _mainCamera(std::move(mainCamera)),
      _selection(selection),
      _fitting(fitting),
      _openModel(std::move(openModel)),
      _resetView(std::move(resetView)),
      _sorviPid(std::make_unique<SorviPidApiFacade>([this] { return Current(_model.Sheets); },
                                                    [this] { return Current(_model.SheetList); })),
      _loaders(std::move(loaders)),
      _cacheModel(std::move(cacheModel)),
      _plansAndComments(std::move(plansAndComments)),
      _drawings(std::make_unique<ThreeDimensionalDrawingManager>(fonts)) {}

ViewerServices::~ViewerServices() {
    // A live watch means its persistence is still there, with the handler in its event.
    if (!_persistenceWatch.expired()) {
        // The getter may by now return another persistence, for which the stored token means
        // nothing; the handler is detached only from the one it was added to.
        if (auto* persistence = Current(_model.CustomAttributeLoads); persistence == _watchedPersistence) {
            persistence->CustomAttributesFinishedLoading.Unsubscribe(_persistenceToken);
        }
    }
}

// Without an opener the answer is false rather than an error.
bool ViewerServices::OpenModel(const std::string& path, bool fromLink) {
    return _openModel && _openModel(path, fromLink);
}

bool ViewerServices::DefaultConfigLoaded() const {
    return shell::settings::SettingsLoadOrderController::DefaultConfigLoaded();
}

std::string ViewerServices::LoadedModelPath() const {
    return core::Globals::LoadedProjectPath;
}

// Objects named by "Uid" are looked up directly, attribute pairs go through the search. With unite
// the result is everything that any pair or identifier names, otherwise what all pairs and the
// identifiers have in common. The callback gets a sorted list without duplicates, which is empty
// when nothing matches or the query holds no usable piece.
core::Routine ViewerServices::FindElements(std::string query, model::AttributeSource source, bool unite,
                                           std::function<void(std::vector<ElementIdentifier>)> onFound) {
    const Condition condition = SplitCondition(query);
    std::vector<ElementIdentifier> byUid;
    if (!condition.Uids.empty()) {
        byUid = interaction::SelectionController::GetElementIds(std::span<const core::Guid>(condition.Uids));
    }
    auto found = std::make_shared<std::unordered_set<ElementIdentifier>>(byUid.begin(), byUid.end());
    // A query of identifiers alone needs no search service and is answered without a wait.
    if (!condition.Pairs.empty()) {
        auto* search = Current(_model.LinkSearch);
        if (search == nullptr) {
            throw std::runtime_error("The attributes of the model cannot be searched yet");
        }
        // Intersected pairs are one query; united pairs each one of their own.
        std::vector<std::string> queries;
        // The pairs A=1 and B=2 become two queries when united, and the single query "A=1&B=2"
        // otherwise.
        if (unite) {
            queries = condition.Pairs;
        } else {
            std::string joined;
            for (const std::string& pair : condition.Pairs) {
                joined += (joined.empty() ? "" : "&") + pair;
            }
            queries.push_back(std::move(joined));
        }
        // All queries are checked before the search starts, so one invalid query fails the whole
        // request with no partial result.
        for (const std::string& text : queries) {
            if (const auto invalid = search->ValidateQuery(text, source)) {
                throw std::runtime_error("Invalid query " + text + ": " + *invalid);
            }
        }
        // One list per query, sized before the queries are moved away. The callback shares
        // ownership of the lists.
        auto hits = std::make_shared<std::vector<std::vector<ElementIdentifier>>>(queries.size());
        // Made before the yield: g++ 12 destroys the temporaries of a co_yield operand twice.
        core::Routine searching = search->Search(
            std::move(queries), source, [hits](std::size_t index, std::vector<ElementIdentifier> e) {
                // Hits are appended because a query may report more than once; an index beyond the
                // lists is ignored.
                if (index < hits->size()) {
                    (*hits)[index].insert((*hits)[index].end(), e.begin(), e.end());
                }
            });
        co_yield std::move(searching);
        // Tests the identifiers that were asked for, not the objects found for them. If none of
        // them exists in the model, the intersection below is empty, instead of every hit of the
        // pairs being returned.
        if (unite || condition.Uids.empty()) {
            for (const auto& list : *hits) {
                found->insert(list.begin(), list.end());
            }
        } else {
            // Uids and attribute pairs together: the objects both name.
            std::unordered_set<ElementIdentifier> both;
            // Without unite there is exactly one query, so front() exists and holds all hits. If
            // the identifiers name objects 1 and 2 and the pairs hit 2 and 3, only 2 remains.
            for (const auto& element : hits->front()) {
                if (found->contains(element)) {
                    both.insert(element);
                }
            }
            *found = std::move(both);
        }
    }
    std::vector<ElementIdentifier> elements(found->begin(), found->end());
    // The set has no defined order; sorting gives the same list for the same objects each time.
    std::sort(elements.begin(), elements.end());
    onFound(std::move(elements));
}

// Without addToSelection the given objects replace the current selection.
void ViewerServices::Select(const std::vector<ElementIdentifier>& elements, bool addToSelection) {
    _selection.SetSelection(
        std::span<const ElementIdentifier>(elements),
        addToSelection ? interaction::SelectOperation::Add : interaction::SelectOperation::Exclusive);
}

void ViewerServices::ClearSelection() {
    _selection.ClearSelection();
}

void ViewerServices::Fit(const std::vector<ElementIdentifier>& elements, bool fitToObjectCenter) {
    // The controller is held by a reference that can become empty, so it is asked for and checked
    // at each call.
    auto* fitting = _fitting.Get();
    if (fitting == nullptr) {
        throw std::runtime_error("The camera cannot be fitted yet");
    }
    fitting->FitObjects(std::span<const ElementIdentifier>(elements), fitToObjectCenter);
}

void ViewerServices::Highlight(const std::vector<ElementIdentifier>& elements) {
    Required(_model.Background, "Objects cannot be highlighted yet")
        .SetHighlight(std::unordered_set<ElementIdentifier>(elements.begin(), elements.end()));
}

void ViewerServices::ClearHighlight() {
    Required(_model.Background, "Objects cannot be highlighted yet").ClearHighlight();
}

// An empty colour is passed on to the storage as it is, for each element.
void ViewerServices::SetFilledColor(const std::vector<ElementIdentifier>& elements,
                                    const std::optional<math::types::Color32>& color) {
    const model::elements::MasterElementStorage& storage = Elements(_model);
    for (const ElementIdentifier& id : elements) {
        storage.SetFilledColor(id, color);
    }
    // Done once after the loop, so that a long list causes one colour update instead of one per
    // element.
    model::render::ColorController::UpdateAllObjectsColor();
}

void ViewerServices::SetVisibility(const std::vector<ElementIdentifier>& elements, bool visible) {
    const model::elements::MasterElementStorage& storage = Elements(_model);
    for (const ElementIdentifier& id : elements) {
        storage.SetEnabled(id, visible);
    }
}

// Goes through the model's own 3D elements rather than the given list, because those left out must
// be hidden too. An empty list hides them all, and ids the storage does not hold have no effect.
void ViewerServices::ShowOnly(const std::vector<ElementIdentifier>& elements) {
    const model::elements::MasterElementStorage& storage = Elements(_model);
    const std::unordered_set<ElementIdentifier> shown(elements.begin(), elements.end());
    for (const ElementIdentifier& id : storage.AllThreeDElements()) {
        // Elements of another source keep their visibility.
        if (id.Source == model::elements::ElementSource::ThreeD) {
            storage.SetEnabled(id, shown.contains(id));
        }
    }
}

std::vector<IViewerCommands::Aspect> ViewerServices::Aspects() const {
    const model::meshes::AspectController& switches = AspectSwitches(_model);
    std::vector<Aspect> aspects;
    for (const std::int32_t number : switches.GetAllAspects()) {
        aspects.push_back(Aspect{number, switches.GetAspectName(number), switches.IsAspectEnabled(number)});
    }
    return aspects;
}

void ViewerServices::SetAspectState(std::int32_t aspect, bool enabled) {
    AspectSwitches(_model).SetAspectState(aspect, enabled);
}

// No camera gives an empty result here, while SetCamera and LookAt throw.
std::optional<IViewerCommands::CameraPose> ViewerServices::Camera() const {
    const interaction::IMainCameraInterface* camera = _mainCamera ? _mainCamera() : nullptr;
    if (camera == nullptr) {
        return std::nullopt;
    }
    return CameraPose{camera->Position(), camera->Rotation()};
}

// Turns the selection into identifiers that callers can use outside the viewer. Without an element
// storage the list is empty even if something is selected.
std::vector<core::Guid> ViewerServices::SelectedObjectUids(
    const interaction::Selection& selection, const model::elements::MasterElementStorage* elements) {
    std::vector<core::Guid> uids;
    if (elements == nullptr) {
        return uids;
    }
    for (const ElementIdentifier& id : selection.SelectedObjectIds()) {
        uids.push_back(elements->GetUid(id));
    }
    // Sorted so that the result does not depend on the order in which the selection lists its
    // objects.
    std::sort(uids.begin(), uids.end());
    return uids;
}

void ViewerServices::SetCamera(const CameraPose& pose) {
    interaction::IMainCameraInterface* camera = _mainCamera ? _mainCamera() : nullptr;
    if (camera == nullptr) {
        throw std::runtime_error("There is no main camera");
    }
    camera->SetPosition(pose.Position);
    camera->SetRotation(pose.Rotation);
}

// The shared entry to all clipping commands: each one fails with the same error while no clipping
// controller is set.
interaction::clipping::ClippingController& ViewerServices::ClippingOfTheRun() const {
    if (_clipping == nullptr) {
        throw std::runtime_error("The view cannot be clipped now");
    }
    return *_clipping;
}

// The flag chooses between two separate kinds of clipping. SetClippingOffset takes the same flag,
// which has to match for the offset to reach the clipping set here.
void ViewerServices::ClipToElements(const std::vector<ElementIdentifier>& elements, bool selection) {
    auto& clipping = ClippingOfTheRun();
    const std::span<const ElementIdentifier> objects(elements);
    if (selection) {
        clipping.SetSorviVolumeClipping(objects);
    } else {
        clipping.SetVolumeClipping(objects);
    }
}

void ViewerServices::SetClippingOffset(bool selection, float offset) {
    auto& clipping = ClippingOfTheRun();
    if (selection) {
        clipping.SetSorviVolumeClippingOffset(offset);
    } else {
        clipping.SetVolumeClippingOffset(offset);
    }
}

void ViewerServices::ClipToBox(const math::types::Bounds& box) {
    ClippingOfTheRun().SetVolumeClipping(box, true);
}

// Reports the mode by name. Boxes are filled for volume clipping only; in the other modes the list
// stays empty, even though a mode is active.
IViewerCommands::Clipping ViewerServices::ActiveClipping() const {
    using interaction::clipping::ClippingMode;
    const auto& controller = ClippingOfTheRun();
    Clipping clipping;
    switch (controller.ActiveClippingMode()) {
        case ClippingMode::None:
            clipping.Mode = "None";
            break;
        case ClippingMode::Volume:
            clipping.Mode = "Volume";
            for (const math::types::Bounds& box : controller.ClippingBounds()) {
                clipping.Boxes.push_back(box);
            }
            break;
        case ClippingMode::GridMeasure:
            clipping.Mode = "GridMeasure";
            break;
        case ClippingMode::Sorvi:
            clipping.Mode = "Sorvi";
            break;
    }
    return clipping;
}

void ViewerServices::ClearClipping() {
    ClippingOfTheRun().DisableClipping();
}

// The distances are written to the two interface values instead of being set on the camera here.
void ViewerServices::SetClipPlanes(double nearDistance, double farDistance) {
    shell::UIMapping::SetValue(interaction::UIID::NearClipPlane, nearDistance);
    shell::UIMapping::SetValue(interaction::UIID::FarClipPlane, farDistance);
}

// The position is set first and on its own, so the camera moves even when the target gives no
// direction to turn to.
void ViewerServices::LookAt(const math::types::Vector3& position, const math::types::Vector3& target) {
    interaction::IMainCameraInterface* camera = _mainCamera ? _mainCamera() : nullptr;
    if (camera == nullptr) {
        throw std::runtime_error("There is no main camera");
    }
    camera->SetPosition(position);
    // Through the camera's controller, as a rotation that is set: a turned container alone would be
    // turned back by the orbit controller in the next frame. A target on the position keeps the rotation.
    const math::types::Vector3 forward = target - position;
    if (forward.sqrMagnitude() > 0.0F) {
        camera->SetRotation(math::types::Quaternion::LookRotation(forward));
    }
}

void ViewerServices::ResetView() {
    if (!_resetView) {
        throw std::runtime_error("The view cannot be reset here");
    }
    _resetView();
}

// Replaces all getters at once. The drawings keep their own copy of the link cache getter and must
// be given the new one, or points would go on using the old; the P&ID facade reads _model and
// needs nothing.
void ViewerServices::SetModelServices(ViewerModelServices services) {
    _model = std::move(services);
    _drawings->SetLinkCaches(_model.LinkCaches);
}

ISorviPidApiFacade* ViewerServices::SorviPid() {
    return _sorviPid.get();
}

// The identifiers are collected anew at each change; the event's own arguments are not used. The
// handler refers to this object, so the subscription must not outlive it.
std::unique_ptr<IViewerCommands::EventSubscription> ViewerServices::OnSelectionChanged(
    std::function<void(std::vector<core::Guid>)> handler) {
    return std::make_unique<EventHandlerSubscription<const interaction::SelectionChangedEventArgs&>>(
        _selection.OnSelectionChanged(),
        [this, handler = std::move(handler)](const interaction::SelectionChangedEventArgs&) {
            // While no model is loaded the handler is still called, with an empty list.
            handler(SelectedObjectUids(_selection, Current(_model.Elements)));
        });
}

std::unique_ptr<IViewerCommands::EventSubscription> ViewerServices::OnModelPointerClick(
    std::function<void(const PointerClick&)> handler) {
    return std::make_unique<EventHandlerSubscription<const interaction::PointerEventData&>>(
        interaction::GestureController::OnModelPointerClick(),
        [handler = std::move(handler),
         guiState = _model.GuiState](const interaction::PointerEventData& data) {
            PointerClick click;
            click.Button = data.button;
            click.Dragging = data.dragging;
            click.X = data.position.x;
            click.Y = data.position.y;
            // A model point only where the view shows the model itself.
            const core::GuiStateHandler* state = Current(guiState);
            // A missing state counts as the normal 3D view, so clicks still carry a model
            // position.
            const auto mode = state != nullptr ? state->GetValue<core::ModeType>(core::ConfigKey::Mode)
                                               : core::ModeType::Default3DViewer;
            // The position needs both a fitting mode and a ray that hit the model. Otherwise it
            // stays as PointerClick starts it, and the click is reported all the same.
            if ((mode == core::ModeType::Default3DViewer || mode == core::ModeType::SketchMode) &&
                data.pointerCurrentRaycast && data.pointerCurrentRaycast->modelHit) {
                // Scene coordinates go back to engineering ones, the system in which commands such
                // as DrawLine take their positions.
                click.ModelPosition = math::Extensions::ToLargeEngineeringCoordinates(
                    data.pointerCurrentRaycast->worldPosition);
            }
            handler(click);
        });
}

std::unique_ptr<IViewerCommands::EventSubscription> ViewerServices::OnLinkClicked(
    std::function<void(const LinkClick&)> handler) {
    // Without a message bus the result is null instead of an error, so the caller has to check it.
    auto* messages = Current(_model.Messages);
    if (messages == nullptr) {
        return nullptr;
    }
    // Made before registering because the bus needs its token. The caller owns it, and dropping it
    // ends the listening.
    auto subscription = std::make_unique<MessageSubscription>();
    messages->Register<attributes::LinkInfos>(
        core::MessageType::LinkClicked, subscription->Owner.Token(),
        [handler = std::move(handler)](const attributes::LinkInfos& link, const core::MessageInfo&) {
            handler({link.Url, link.Template, link.AssociatedObject});
        });
    return subscription;
}

// Attaches the same handler to the stores of both sources. The result is null without a manager,
// but a subscription that holds no store when neither source has one.
std::unique_ptr<IViewerCommands::EventSubscription> ViewerServices::OnCustomAttributeValueChanged(
    std::function<void()> handler) {
    auto* manager = Current(_model.CustomAttributes);
    if (manager == nullptr) {
        return nullptr;
    }
    auto subscription = std::make_unique<CustomAttributeSubscription>();
    for (const model::AttributeSource source :
         {model::AttributeSource::Default, model::AttributeSource::SorviPid}) {
        if (auto store = (*manager)[source]) {
            subscription->Attach(std::move(store), handler);
        }
    }
    return subscription;
}

// Meant to be polled: it makes sure a handler is on the current persistence and hands out the
// sources finished since the last call. A load that ends before the first call is not seen, as
// nothing listens yet.
std::vector<model::AttributeSource> ViewerServices::TakeFinishedCustomAttributeLoads() {
    auto* persistence = Current(_model.CustomAttributeLoads);
    // The address alone is not enough, since a new persistence could be created where the old one
    // lay. The watch expires with the old handler, so a new subscription is made in that case too.
    if (persistence != nullptr && (persistence != _watchedPersistence || _persistenceWatch.expired())) {
        // After this block only the handler holds the watch, so it lives exactly as long as the
        // handler stays in the event. Its value is never read.
        auto watch = std::make_shared<const bool>(true);
        _persistenceToken = persistence->CustomAttributesFinishedLoading.Subscribe(
            [watch, finished = _finishedAttributeLoads](model::AttributeSource source) {
                finished->push_back(source);
            });
        _persistenceWatch = watch;
        _watchedPersistence = persistence;
    }
    // Returns the list and leaves an empty one behind, so each finished load is reported once.
    return std::exchange(*_finishedAttributeLoads, {});
}

// False as well when no function was given to ask.
bool ViewerServices::ModelSelectionShown() const {
    return _modelSelectionShown && _modelSelectionShown();
}

void ViewerServices::SetPointsOfInterest(PointOfInterestPlacer points) {
    _drawings->SetPointsOfInterest(std::move(points));
}

void ViewerServices::DrawLine(const shared::ApiModel::DrawLineParameter& line) {
    _drawings->DrawLine(line);
}

void ViewerServices::SetObjReader(ObjModelReader reader) {
    _drawings->SetObjReader(std::move(reader));
}

void ViewerServices::PlaceObj(const shared::ApiModel::PlaceObjParameter& model) {
    // The address is checked against the loaded model's path first, and the drawings then get the
    // path this check returns, not the text of the command.
    const std::string path = LoadAddress::Check(model.ObjLocalPath, LoadedModelPath());
    // A relative path is refused, as it would depend on the program's working folder.
    if (!std::filesystem::path(path).is_absolute()) {
        throw std::runtime_error("The OBJ model '" + model.ObjLocalPath + "' is no local file");
    }
    _drawings->PlaceObj(model, path);
}

void ViewerServices::PlaceText(const shared::ApiModel::PlaceTextParameter& text) {
    _drawings->PlaceText(text);
}

void ViewerServices::PlacePoi(const shared::ApiModel::PlacePoiParameter& point) {
    _drawings->PlacePoi(point);
}

bool ViewerServices::DestroyDrawing(const std::string& drawingId) {
    return _drawings->Destroy(drawingId);
}

// The old result is cleared before the new text goes in, so the two never stand together. Without
// search the text is only put into the field, and the highlight stays.
void ViewerServices::SearchFallback(const std::string& text, bool search) {
    auto& panel = Required(_model.SearchInput, "There is no search to fall back to");
    panel.ClearResult();
    panel.SetInputText(text);
    if (search) {
        panel.StartSearch();
        ClearHighlight();
    }
}

}  // namespace qzr::api
