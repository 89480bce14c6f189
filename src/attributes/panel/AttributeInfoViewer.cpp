#include "attributes/panel/AttributeInfoViewer.h"

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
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

AttributeInfoViewer::AttributeInfoViewer() = default;

AttributeInfoViewer::~AttributeInfoViewer() {
    AbortCurrentAttributesLoader();
}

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
    _raycastNeeded = true;
    SetInfoViewText({});
    AbortCurrentAttributesLoader();
}

void AttributeInfoViewer::PointerRested(const math::types::Vector2& position) {
    if (!_raycastNeeded) {
        return;
    }
    _raycastNeeded = false;
    AbortCurrentAttributesLoader();
    using model::render::RenderController;
    auto* keys = core::InstanceLocator::Resolve<AttributeKeyManager>();
    auto* storage = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    auto* selection = interaction::SelectionController::Instance();
    if (keys == nullptr || storage == nullptr || selection == nullptr ||
        core::ExecutionController::Instance() == nullptr ||
        RenderController::CurrentRenderMode() == RenderController::RenderMode::SorviPid ||
        RenderController::CurrentRenderMode() == RenderController::RenderMode::Pdf ||
        (*keys)[AttributeSource::Default].PriorityAttributeKeys().empty()) {
        return;
    }
    const auto hit = selection->GetSelectedElementId(position);
    if (!hit || (hit->ObjectInfo.ObjectType != interaction::ObjectType::Element &&
                 hit->ObjectInfo.ObjectType != interaction::ObjectType::MeshPart)) {
        SetInfoViewText({});
        return;
    }
    _pending = std::make_shared<Pending>();
    _pending->Viewer = this;
    _currentAttributesLoader = std::make_shared<AttributeLookupGroupLoader>(
        [pending = _pending](const ElementIdentifier&, AttributeValues attributes) {
            AttributeInfoViewer* viewer = pending->Viewer;
            if (viewer == nullptr || attributes.empty()) {
                return;
            }
            auto* manager = core::InstanceLocator::Resolve<AttributeKeyManager>();
            const bool measuring = core::GuiStateHandler::Is(core::ConfigKey::Measure);
            const std::int32_t limit = core::GuiStateHandler::Instance() != nullptr
                                           ? core::GuiStateHandler::Instance()->GetValue<std::int32_t>(
                                                 core::ConfigKey::PreviewAttributesLimit)
                                           : 5;
            if (manager != nullptr && !measuring) {
                viewer->SetInfoViewText(BuildInfoText(
                    attributes, (*manager)[AttributeSource::Default].PriorityAttributeKeys(), limit));
            }
        },
        hit->ObjectInfo.ElementId, AttributeSource::Default, true);
    core::ExecutionController::Instance()->EnqueueJob(_currentAttributesLoader);
}

void AttributeInfoViewer::SetInfoViewText(std::string text) {
    if (text == _infoText) {
        return;
    }
    _infoText = std::move(text);
    InfoTextChanged.Invoke(_infoText);
}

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
