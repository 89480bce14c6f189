/*
 * Keeps the pop-up's text in step with one element at a time, chosen by a resting pointer or by
 * the selection. Either trigger drops the running load and the old text, checks that a load can
 * give something to show, and queues a loader whose callback stores the values and rebuilds the
 * text. The stored values outlive the text, so a changed setting can redraw it without loading
 * again. Whatever ends the interest in an element must therefore clear both the values and the
 * pending load.
 */
#include "attributes/panel/AttributeInfoViewer.h"

#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"

namespace qzr::attributes {

// Where a load delivers: the viewer forgets it when the load is aborted or the viewer goes, so a late
// result lands nowhere.
struct AttributeInfoViewer::Pending {
    AttributeInfoViewer* Viewer = nullptr;
};

namespace {

// Five lines are the fallback when there is no GUI state; otherwise the sheets and the 3D view
// each read their own key.
std::int32_t Limit(const core::GuiStateHandler* gui, AttributeSource source) {
    if (gui == nullptr) {
        return 5;
    }
    return gui->GetValue<std::int32_t>(source == AttributeSource::SorviPid
                                           ? core::ConfigKey::SorviPidPreviewAttributesLimit
                                           : core::ConfigKey::PreviewAttributesLimit);
}

}  // namespace

// The subscription captures this, so its token is kept for the destructor to end it.
AttributeInfoViewer::AttributeInfoViewer(AttributesPanelServices services, AttributeSource source)
    : _services(std::move(services)), _source(source) {
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // The sheets' text is not rebuilt when their limit changes; the next one uses it.
            if (_source == AttributeSource::Default &&
                (e.Key == core::ConfigKey::Measure || e.Key == core::ConfigKey::PreviewAttributesLimit)) {
                RefreshInfoText();
            }
        });
}

AttributeInfoViewer::~AttributeInfoViewer() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    AbortCurrentAttributesLoader();
}

// Starts the new mode from nothing: values, text and load of the old mode go, and the next rest
// may pick again without a movement before it.
void AttributeInfoViewer::SetUseTooltip(bool useTooltip) {
    _useTooltip = useTooltip || _source == AttributeSource::SorviPid;
    AbortCurrentAttributesLoader();
    _attributes.reset();
    _raycastNeeded = true;
    SetInfoViewText({});
}

// The values are cleared even when no new load follows; otherwise a later change of the limit
// would bring back the text of the former selection.
void AttributeInfoViewer::OnSelectionChanged(const std::vector<ElementIdentifier>& selected) {
    if (_useTooltip) {
        return;
    }
    AbortCurrentAttributesLoader();
    SetInfoViewText({});
    _attributes.reset();
    auto* keys = _services.Keys();
    if (selected.size() != 1 || keys == nullptr || _services.Executor() == nullptr ||
        (*keys)[_source].PriorityAttributeKeys().empty()) {
        return;
    }
    Load(selected.front());
}

// Measuring hides the text but keeps the values, so the call made when measuring ends shows them
// again without a load.
void AttributeInfoViewer::RefreshInfoText() {
    auto* manager = _services.Keys();
    const auto* gui = _services.GuiState();
    const bool measuring = _source == AttributeSource::Default && gui != nullptr &&
                           gui->GetValue<bool>(core::ConfigKey::Measure);
    if (!_attributes || manager == nullptr || measuring) {
        SetInfoViewText({});
        return;
    }
    SetInfoViewText(
        BuildInfoText(*_attributes, (*manager)[_source].PriorityAttributeKeys(), Limit(gui, _source)));
}

// Callers abort the previous load first. Replacing the pending record without that would leave the
// old one pointing at this viewer, and its late result could overwrite the new element's values.
void AttributeInfoViewer::Load(const ElementIdentifier& element) {
    _pending = std::make_shared<Pending>();
    _pending->Viewer = this;
    _currentAttributesLoader = std::make_shared<AttributeLookupGroupLoader>(
        [pending = _pending](const ElementIdentifier&, AttributeValues attributes) {
            AttributeInfoViewer* viewer = pending->Viewer;
            // An empty result changes nothing; the text was already cleared before the load began.
            if (viewer == nullptr || attributes.empty()) {
                return;
            }
            viewer->_attributes = std::move(attributes);
            viewer->RefreshInfoText();
        },
        element, _source, _source == AttributeSource::Default);
    if (auto* executor = _services.Executor()) {
        executor->EnqueueJob(_currentAttributesLoader);
    }
}

// The limit counts written lines, not keys tried. With limit 2 and keys Tag, Service, Status,
// where Service is empty, the text holds Tag and Status. A limit of zero or less gives an empty
// text.
std::string AttributeInfoViewer::BuildInfoText(const AttributeValues& attributes,
                                               const std::vector<std::string>& priorityKeys,
                                               std::int32_t limit) {
    std::string text;
    std::int32_t lines = 0;
    for (const auto& key : priorityKeys) {
        if (lines >= limit) {
            break;
        }
        const auto found = attributes.find(key);
        if (found == attributes.end() || !found->second || found->second->empty()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += key + ": " + *found->second;
        ++lines;
    }
    return text;
}

void AttributeInfoViewer::PointerMoved() {
    if (!_useTooltip) {
        return;
    }
    _attributes.reset();
    _raycastNeeded = true;
    SetInfoViewText({});
    AbortCurrentAttributesLoader();
}

void AttributeInfoViewer::PointerRested(const math::types::Vector2& position) {
    if (!_useTooltip || !_raycastNeeded) {
        return;
    }
    // Cleared before the checks below, so a rest that finds nothing is not tried again until the
    // pointer moves or the mode is set anew.
    _raycastNeeded = false;
    AbortCurrentAttributesLoader();
    using model::render::RenderController;
    auto* keys = _services.Keys();
    if (keys == nullptr || _services.Executor() == nullptr ||
        (*keys)[_source].PriorityAttributeKeys().empty()) {
        return;
    }
    std::optional<ElementIdentifier> element;
    if (_source == AttributeSource::SorviPid) {
        // Only over a sheet in front.
        if (RenderController::CurrentRenderMode() != RenderController::RenderMode::SorviPid ||
            !_hitProvider) {
            return;
        }
        element = _hitProvider(position);
    } else {
        auto* storage = _services.Elements();
        auto* selection = _services.Picking();
        if (storage == nullptr || selection == nullptr ||
            RenderController::CurrentRenderMode() == RenderController::RenderMode::SorviPid ||
            RenderController::CurrentRenderMode() == RenderController::RenderMode::Pdf) {
            return;
        }
        const auto hit = selection->GetSelectedElementId(position);
        // Hits of other object types leave the element unset and end up as no hit.
        if (hit && (hit->ObjectInfo.ObjectType == interaction::ObjectType::Element ||
                    hit->ObjectInfo.ObjectType == interaction::ObjectType::MeshPart)) {
            element = hit->ObjectInfo.ElementId;
        }
    }
    if (!element) {
        _attributes.reset();
        SetInfoViewText({});
        return;
    }
    Load(*element);
}

// Listeners hear of real changes only, so clearing an empty text is silent. The text is stored
// before the event, so InfoText already gives the new one inside a handler.
void AttributeInfoViewer::SetInfoViewText(std::string text) {
    if (text == _infoText) {
        return;
    }
    _infoText = std::move(text);
    InfoTextChanged.Invoke(_infoText);
}

// Cutting the link to the viewer makes a result that still arrives harmless, whatever the loader
// does with the abort flag. With nothing running the call has no effect.
void AttributeInfoViewer::AbortCurrentAttributesLoader() {
    if (_pending) {
        _pending->Viewer = nullptr;
        _pending.reset();
    }
    if (_currentAttributesLoader) {
        _currentAttributesLoader->SetAbort(true);
        _currentAttributesLoader.reset();
    }
}

}  // namespace qzr::attributes
