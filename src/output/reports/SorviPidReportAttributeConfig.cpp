/*
 * Decides which P&ID elements a report covers, where its scope starts and which colours it shows.
 * SetExecutionContext copies the open sheets, the sheet in front and the selection out of the
 * controller, and IncludedObjects works from those copies, so it has to be called before a report
 * runs and again when the viewer has changed. The storages, the repository and the controller are
 * asked for anew at each use, because they may not be there yet.
 */
#include "output/reports/SorviPidReportAttributeConfig.h"

#include <algorithm>
#include <unordered_set>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Errors.h"
#include "model/elements/MasterElementStorage.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGenerator.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"

namespace qzr::output {

using model::elements::ElementIdentifier;

SorviPidReportAttributeConfig::SorviPidReportAttributeConfig(SorviPidReportServices services)
    : _services(std::move(services)) {}

std::vector<std::string> SorviPidReportAttributeConfig::AvailableKeys() const {
    return OfferedKeys(attributes::AttributeServices::Keys()[model::AttributeSource::SorviPid],
                       {ReportGenerator::CountKey});
}

std::vector<ElementIdentifier> SorviPidReportAttributeConfig::ElementsIn(
    const std::vector<Drawing>& sheets) const {
    std::vector<ElementIdentifier> elements;
    if (sheets.empty()) {
        return elements;
    }
    // Two things may be missing, the function itself and the repository it returns; calling an
    // empty std::function would throw. Either way the sheets count as having no elements.
    if (pid::SorviPidRepository* repository = _services.Repository ? _services.Repository() : nullptr) {
        for (const ElementIdentifier& element : repository->GetElementsIn(sheets)) {
            elements.push_back(element);
        }
    }
    return elements;
}

std::vector<ElementIdentifier> SorviPidReportAttributeConfig::IncludedObjects() const {
    const bool all = _scope == ReportTarget::Type::All;
    std::vector<Drawing> sheets;
    switch (_scope) {
        case ReportTarget::Type::Selected:
            // The selection is returned as it was copied, sketch items included, without asking
            // any storage.
            return CurrentSelection;
        case ReportTarget::Type::All:
            break;
        case ReportTarget::Type::CurrentDrawing:
            // Without a sheet in front `sheets` stays empty, and the result is empty rather than
            // an error.
            if (CurrentOpenPid) {
                sheets.push_back(CurrentOpenPid);
            }
            break;
        case ReportTarget::Type::AllOpen:
            sheets = AllOpenPids;
            break;
        default:
            // Reached for Visible, and for Unknown when neither InitialiseScope nor SetScope has
            // chosen a scope.
            throw base::ArgumentOutOfRangeError("The P&ID report has no scope " + ReportTarget::Name(_scope));
    }
    model::elements::MasterElementStorage* storage = _services.Elements ? _services.Elements() : nullptr;
    std::vector<ElementIdentifier> elements;
    if (all) {
        if (!storage || !storage->GetSorviPidElementStorage()) {
            // Fails instead of returning a partial list, since an empty result would look like
            // sheets without elements. The other scopes do without the storage and then leave out
            // the drawn items.
            throw base::InvalidOperationError("The P&ID sheets' elements are not loaded yet");
        }
        for (const ElementIdentifier& element : storage->GetSorviPidElementStorage()->Ids()) {
            elements.push_back(element);
        }
    } else {
        elements = ElementsIn(sheets);
    }
    // The items drawn on the sheets, routing left out (it has no item of its own).
    auto* sketches =
        storage ? dynamic_cast<pid::SorviPidSketchElementStorage*>(storage->GetSorviPidSketchElementStorage())
                : nullptr;
    if (!sketches) {
        return elements;
    }
    // The ids are copied first, so that the loop below does not walk the storage's own collection
    // while it asks that storage for items and sheets.
    std::vector<ElementIdentifier> drawn;
    for (const ElementIdentifier& element : sketches->Ids()) {
        drawn.push_back(element);
    }
    const model::SerializationModel::DrawingElementPtrEqual same;
    for (const ElementIdentifier& element : drawn) {
        if (sketches->GetSketchItem(element.Id()) == nullptr) {
            continue;
        }
        // All takes an item whatever its sheet, even when it has none. The other scopes need a
        // sheet that equals one in `sheets`: with A and B open, an item on B is kept and one on C
        // is passed over. With no sheets, none_of is true for every item, so none is added.
        if (!all) {
            const auto sheet = sketches->GetSorviPid(element.Id());
            if (!sheet || std::none_of(sheets.begin(), sheets.end(),
                                       [&](const Drawing& open) { return same(open, sheet); })) {
                continue;
            }
        }
        elements.push_back(element);
    }
    return elements;
}

std::string SorviPidReportAttributeConfig::GetHexColor(const ElementIdentifier& element) const {
    pid::SorviPidController* controller = _services.Controller ? _services.Controller() : nullptr;
    return controller ? controller->GetHexColorForPidElement(element)
                      : ReportGenerator::UnavailableValueFullText;
}

void SorviPidReportAttributeConfig::InitialiseScope() {
    if (_scope != ReportTarget::Type::Unknown) {
        return;
    }
    // Reads the selection from the controller, not from CurrentSelection, so the choice does not
    // depend on SetExecutionContext having run. IncludedObjects does depend on it: a scope of
    // Selected covers what was last copied.
    pid::SorviPidController* controller = _services.Controller ? _services.Controller() : nullptr;
    // The definition's scope wins over a selection: with AllOpen in the definition, selected
    // elements do not change the start.
    if (_definition && _definition->InitialScope != ReportTarget::Type::Unknown) {
        _scope = _definition->InitialScope;
    } else if (controller && !controller->SelectedElements().empty()) {
        _scope = ReportTarget::Type::Selected;
    } else {
        _scope = ReportTarget::Type::CurrentDrawing;
    }
}

void SorviPidReportAttributeConfig::SetExecutionContext() {
    pid::SorviPidController* controller = _services.Controller ? _services.Controller() : nullptr;
    if (!controller) {
        return;
    }
    // The three are taken together so that they describe the same moment. A missing load manager
    // clears the sheet in front, whereas a missing controller keeps all earlier values.
    AllOpenPids = controller->OpenDrawings();
    CurrentOpenPid =
        controller->ViewLoadManager() ? controller->ViewLoadManager()->GetCurrentOpenPid() : nullptr;
    CurrentSelection = controller->SelectedElements();
}

void SetReportExecutionContext(IReportAttributeConfig& config) {
    if (auto* pid = dynamic_cast<SorviPidReportAttributeConfig*>(&config)) {
        pid->SetExecutionContext();
    }
}

}  // namespace qzr::output
