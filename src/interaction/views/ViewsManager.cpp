/*
 * Captures the state of the running scene into view objects and writes such objects back to it.
 * The static `UpdateViewModel` and `PutIntoForce` do this for whatever services and camera they
 * are given, while the instance methods pass the manager's own `_scene` and `_camera`. Services
 * are looked up with `Scene::Ask` at the moment of use, and a null result skips that part of the
 * work or takes a default. `CreateView` and `EditView` both end in `CreateFromAnswer`, the one
 * place that adds to `_views`; `ApplyView` also moves `_activeView`.
 */
#include "interaction/views/ViewsManager.h"

#include <algorithm>

#include "base/Ascii.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/clipping/ClippingInstaller.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "model/render/DayNightCycle.h"
#include "model/render/RenderController.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::views {

namespace {

constexpr const char* kViewTerm = "UIScripts/Menu/Views/ViewsViewController/TXT_View";

using Scene = ViewSceneServices;

// Falls back both on an empty text and on a text equal to the key, so that a term without a
// translation does not show its path to the user.
std::string Localized(const Scene& scene, const char* key, const char* fallback) {
    const auto* localizer = Scene::Ask(scene.Localizer);
    std::string text = localizer != nullptr ? localizer->Localize(key) : std::string();
    return text.empty() || text == key ? std::string(fallback) : text;
}

// An empty list stands for "every aspect on", the form `UpdateViewModel` stores when no aspect was
// off. For a list such as {"Piping"}, that aspect stays on and the others are switched off by
// name. Names that no aspect carries have no effect.
void ApplyAspects(const Scene& scene, const std::vector<std::string>& names) {
    auto* aspects = Scene::Ask(scene.Aspects);
    if (aspects == nullptr) {
        return;
    }
    aspects->SetAllAspectStates(true);
    if (names.empty()) {
        return;
    }
    for (const std::int32_t aspect : aspects->GetAllAspects()) {
        const std::string& name = aspects->GetAspectName(aspect);
        aspects->SetAspectState(aspect, std::find(names.begin(), names.end(), name) != names.end());
    }
}

// Works in two passes: the first brings the store back to the plain model, the second lays the
// view's exceptions over it. A view holds just the elements that differ, so without the first pass
// elements hidden before would stay hidden.
void ApplyElementStates(const Scene& scene, const ElementStateMap& states, bool replace) {
    model::elements::MasterElementStorage* elements = Scene::Ask(scene.Elements);
    if (elements == nullptr) {
        return;
    }
    auto& store = elements->GetThreeDElementStorage();
    auto* aspects = Scene::Ask(scene.Aspects);
    for (auto properties : store.AllElementProperties()) {
        // Colours the user gave survive unless `replace` is set; the enabling below happens either
        // way.
        if (replace && properties.GetExtendedFilledColor().IsAnyPartOverridden) {
            properties.SetFilledColor(std::nullopt);
        }
        if (!properties.GetEnabled()) {
            properties.SetEnabled(true);
        }
    }
    for (const auto& [uid, state] : states) {
        model::elements::ElementProperties properties;
        // An element the view knows may be absent from the loaded model; it is skipped and the
        // rest of the view still applies.
        if (!store.TryGetElementProperties(uid, properties)) {
            continue;
        }
        if (state.CheckState) {
            properties.SetEnabled(*state.CheckState);
        }
        if (state.Color) {
            properties.SetFilledColor(*state.Color);
        }
        // Aspect colours are stored by name and must be turned into the aspect's number first.
        // Names unknown to the aspect service are passed over.
        if (state.AspectColors && aspects != nullptr) {
            for (const auto& [name, color] : *state.AspectColors) {
                std::int32_t aspect = 0;
                if (aspects->TryGetAspectValue(name, aspect)) {
                    properties.SetAspectColor(aspect, color);
                }
            }
        }
    }
    // Called once after both passes rather than for each element, so the objects take their final
    // colours in one go.
    model::render::ColorController::UpdateAllObjectsColor();
}

// Needs `view.HighlightEnabled` to hold a value, as it is dereferenced unchecked; `PutIntoForce`
// tests it before the call. The GUI switch is set even when the view has no element list or a
// service is absent.
void ApplyHighlight(const Scene& scene, const IViewModel& view) {
    if (auto* gui = Scene::Ask(scene.GuiState)) {
        gui->Set(core::ConfigKey::Highlight, *view.HighlightEnabled);
    }
    auto* highlight = Scene::Ask(scene.Highlight);
    model::elements::MasterElementStorage* elements = Scene::Ask(scene.Elements);
    if (!view.HighlightedElements || highlight == nullptr || elements == nullptr) {
        return;
    }
    // With the switch off, the stored list is not applied but the current highlight is cleared.
    if (!*view.HighlightEnabled) {
        highlight->ClearHighlight();
        return;
    }
    std::vector<model::elements::ElementIdentifier> ids;
    auto& store = elements->GetThreeDElementStorage();
    for (const core::Guid& uid : *view.HighlightedElements) {
        model::elements::ElementIdentifier id;
        // Views store unique identifiers, the highlight takes storage identifiers. Elements that
        // the store does not find drop out of the new highlight.
        if (store.TryGetElementStorageIdentifier(uid, id)) {
            ids.push_back(id);
        }
    }
    highlight->SetHighlight(ids);
}

}  // namespace

ViewsManager::ViewsManager(IMainCameraInterface* camera, ViewSceneServices scene)
    : _camera(camera), _scene(std::move(scene)) {}

ViewsManager::~ViewsManager() = default;

void ViewsManager::Awake() {
    core::InstanceLocator::RegisterInstance<ViewsManager>(this, true);
}

void ViewsManager::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<ViewsManager>(this);
}

// Counts the views in the list: with none the number is 1, with one it is 2.
std::string ViewsManager::DefaultName() const {
    return Localized(_scene, kViewTerm, "View") + " " + std::to_string(_views.size() + 1);
}

ViewPtr ViewsManager::CaptureView(const ViewSceneServices& scene, const IMainCameraInterface* camera,
                                  const ViewAreas& areas) {
    auto view = std::make_shared<SettingsView>();
    UpdateViewModel(scene, camera, *view, areas);
    return view;
}

ViewPtr ViewsManager::CaptureView(const IMainCameraInterface* camera, const ViewAreas& areas) {
    return CaptureView(RegisteredViewSceneServices(), camera, areas);
}

void ViewsManager::UpdateViewModel(const IMainCameraInterface* camera, IViewModel& view,
                                   const ViewAreas& areas) {
    UpdateViewModel(RegisteredViewSceneServices(), camera, view, areas);
}

void ViewsManager::PutIntoForce(IMainCameraInterface* camera, const IViewModel& view, bool replace) {
    PutIntoForce(RegisteredViewSceneServices(), camera, view, replace);
}

void ViewsManager::UpdateViewModel(const ViewSceneServices& scene, const IMainCameraInterface* camera,
                                   IViewModel& view, const ViewAreas& areas) {
    if (areas.Camera) {
        if (camera != nullptr) {
            view.CameraPosition = camera->Position();
            // Built from the forward direction and a fixed up axis, which is what drops the roll.
            view.CameraRotation =
                math::types::Quaternion::LookRotation(camera->Forward(), math::types::Vector3(0, 1, 0));
            view.CameraTarget = camera->Target();
        }
    }
    if (areas.Aspects) {
        if (const auto* aspects = Scene::Ask(scene.Aspects)) {
            auto names = std::make_shared<std::vector<std::string>>();
            bool all = true;
            for (const std::int32_t aspect : aspects->GetAllAspects()) {
                if (aspects->IsAspectEnabled(aspect)) {
                    names->push_back(aspects->GetAspectName(aspect));
                } else {
                    all = false;
                }
            }
            // If every aspect is on, the list is emptied, so the view does not depend on the names
            // of the aspects present today. `ApplyAspects` reads the empty list as all on.
            if (all) {
                names->clear();
            }
            view.ActiveAspects = std::move(names);
        }
    }
    if (areas.Clipping) {
        const clipping::ViewClipping clipping = clipping::CaptureViewClipping();
        view.VolumeClippingActive = clipping.VolumeClippingActive;
        view.VolumeClippingBounds = clipping.VolumeClippingBounds;
        view.CutoutActive = clipping.CutoutActive;
        view.CutoutPosition = clipping.CutoutPosition;
    }
    model::elements::MasterElementStorage* elements = Scene::Ask(scene.Elements);
    if (areas.ElementStates && elements != nullptr) {
        // Only the elements that differ from the plain model: a view applies on a shown model without the
        // user's colours. A colour counts only when the user gave it, not the one the element has.
        auto states = std::make_shared<ElementStateMap>();
        for (const auto properties : elements->GetThreeDElementStorage().AllElementProperties()) {
            const bool enabled = properties.GetEnabled();
            const auto filled = properties.GetExtendedFilledColor();
            // The element's colour is taken just when some part of it is overridden; otherwise it
            // counts as having none, and an enabled element is then left out of the map.
            const auto color = filled.IsAnyPartOverridden ? filled.Color : std::nullopt;
            if (enabled && !color) {
                continue;
            }
            ElementState state;
            state.CheckState = enabled;
            state.Color = color;
            (*states)[properties.Uid()] = state;
        }
        view.ObjectProperties = std::move(states);
    }
    if (areas.DayNightCycle) {
        if (const auto* cycle = Scene::Ask(scene.DayNight)) {
            view.DayNightCycleStartTime = cycle->StartTime();
            view.DayNightCycleTimeMultiplier = cycle->TimeMultiplier();
        }
    }
    if (areas.Highlight) {
        const auto* gui = Scene::Ask(scene.GuiState);
        // Without a GUI state the switch is recorded as off, so a ticked highlight area gives this
        // member a value in either case.
        view.HighlightEnabled = gui != nullptr && gui->GetValue<bool>(core::ConfigKey::Highlight);
        auto* highlight = Scene::Ask(scene.Highlight);
        if (highlight != nullptr && elements != nullptr) {
            auto list = std::make_shared<std::vector<core::Guid>>();
            for (const auto& id : highlight->Affected()) {
                list->push_back(elements->GetUid(id));
            }
            // Sorting makes the stored list independent of the order in which the highlight
            // service reports its elements.
            std::sort(list->begin(), list->end());
            view.HighlightedElements = std::move(list);
        }
    }
}

// The scene is captured before the list changes. Views of the same name, case aside, are then
// removed and the new one goes to the end: with "plant" in the list, "Plant" takes its place. No
// areas means a cancelled dialog, and neither the list nor the active view changes.
ViewPtr ViewsManager::CreateFromAnswer(const std::optional<ViewAreas>& areas, const std::string& name) {
    if (!areas) {
        return nullptr;
    }
    ViewPtr view = CaptureView(_scene, _camera, *areas);
    std::erase_if(_views,
                  [&](const ViewPtr& known) { return base::Ascii::EqualsIgnoreCase(known->Name, name); });
    view->Name = name;
    _views.push_back(view);
    _activeView = view;
    return view;
}

// Without a dialog the callback runs before this method returns; with one it runs when the dialog
// answers, so whatever it captures must live until then.
void ViewsManager::CreateView(ViewCallback callback) {
    auto* dialog = Scene::Ask(_scene.SaveDialog);
    if (dialog == nullptr) {
        callback(CreateFromAnswer(ViewAreas{}, DefaultName()));
        return;
    }
    // The answer may come after this component is gone. The lambda tests the weak token before it
    // touches `this`, and the caller then gets null as for a cancelled dialog.
    std::weak_ptr<const void> alive = lifetimeToken();
    dialog->Show(DefaultName(), nullptr,
                 [this, alive, callback](std::optional<ViewAreas> areas, const std::string& name) {
                     callback(alive.expired() ? nullptr : CreateFromAnswer(areas, name));
                 });
}

void ViewsManager::EditView(const ViewPtr& view, ViewCallback callback) {
    auto* dialog = Scene::Ask(_scene.SaveDialog);
    // A null `view` makes this the same as creating one: default name and no preset.
    const std::string name = view ? view->Name : DefaultName();
    if (dialog == nullptr) {
        callback(CreateFromAnswer(ViewAreas{}, name));
        return;
    }
    std::weak_ptr<const void> alive = lifetimeToken();
    dialog->Show(name, view.get(),
                 [this, alive, callback](std::optional<ViewAreas> areas, const std::string& chosen) {
                     callback(alive.expired() ? nullptr : CreateFromAnswer(areas, chosen));
                 });
}

// Removing the active view also clears `_activeView`, which would otherwise keep the object alive
// and report a view that is no longer listed.
void ViewsManager::RemoveView(const ViewPtr& view) {
    std::erase(_views, view);
    if (_activeView == view) {
        _activeView.reset();
    }
}

void ViewsManager::ApplyView(const ViewPtr& view, bool replace) {
    if (!view) {
        return;
    }
    // Marks the view as active even if it is not in `_views`; membership is not checked.
    _activeView = view;
    PutIntoForce(_scene, _camera, *view, replace);
}

void ViewsManager::PutIntoForce(const ViewSceneServices& scene, IMainCameraInterface* camera,
                                const IViewModel& view, bool replace) {
    if (view.ActiveAspects) {
        ApplyAspects(scene, *view.ActiveAspects);
    }
    if (view.ObjectProperties) {
        ApplyElementStates(scene, *view.ObjectProperties, replace);
    }
    // The four clipping values are handed over as they are, set or not. The call stands before the
    // camera block, so that a camera move it causes is overridden by the view's own camera.
    clipping::ApplyViewClipping(view.VolumeClippingBounds, view.VolumeClippingActive, view.CutoutPosition,
                                view.CutoutActive);
    if (view.HighlightEnabled) {
        ApplyHighlight(scene, view);
    }
    if (camera != nullptr) {
        if (view.CameraPosition) {
            camera->SetPosition(*view.CameraPosition);
        }
        if (view.CameraRotation) {
            camera->SetRotation(*view.CameraRotation);
        }
        if (view.CameraTarget) {
            camera->SetTarget(*view.CameraTarget);
        }
    }
    if (auto* cycle = Scene::Ask(scene.DayNight)) {
        if (view.DayNightCycleStartTime) {
            cycle->SetStartTime(*view.DayNightCycleStartTime);
        }
        if (view.DayNightCycleTimeMultiplier) {
            cycle->SetTimeMultiplier(*view.DayNightCycleTimeMultiplier);
        }
    }
    // Requested last, after all parts are in place, so the update shows the complete view.
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::interaction::views
