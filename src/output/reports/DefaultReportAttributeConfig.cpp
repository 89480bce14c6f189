/*
 * Decides which objects and keys a report on the 3D model covers, and keeps one configuration per
 * attribute source. InitialiseScope settles an Unknown scope first; IncludedObjects then turns the
 * scope into a list of elements and throws while it is still Unknown. The elements, colours and
 * changeable attributes come from the shared AttributeServices, so the Visible and All scopes need
 * a loaded model, while Selected needs only the selection. ReportAttributesPersistenceManager
 * hands out shared pointers, so callers asking for the same source edit the same configuration.
 */
#include "output/reports/DefaultReportAttributeConfig.h"

#include <algorithm>
#include <unordered_set>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Errors.h"
#include "interaction/selection/Selection.h"
#include "model/ids/PartInfo.h"
#include "model/meshes/AspectController.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGenerator.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::output {

using model::elements::ElementIdentifier;

namespace {

// Whether any part of the element belongs to a switched-on aspect (every aspect is, without switches).
bool HasPartOfActiveAspect(const model::elements::ElementStorage& model, const ElementIdentifier& element,
                           const model::meshes::AspectController* aspects) {
    // An element without parts is never visible, with or without aspect switches.
    const std::int32_t parts = model.GetPartsCount(element.Id());
    if (!aspects) {
        return parts > 0;
    }
    for (std::int32_t part = 0; part < parts; ++part) {
        if (aspects->IsAspectEnabled(model.GetPart(element.Id(), part).Aspect())) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The selection is not owned and must outlive this object. The aspects function is called anew for
// each Visible query, so a change of controller is picked up.
DefaultReportAttributeConfig::DefaultReportAttributeConfig(interaction::Selection* selection, Aspects aspects)
    : _selection(selection), _aspects(std::move(aspects)) {}

std::vector<std::string> DefaultReportAttributeConfig::AvailableKeys() const {
    return OfferedKeys(attributes::AttributeServices::Keys()[model::AttributeSource::Default],
                       {ReportGenerator::ColorKey, ReportGenerator::CountKey});
}

std::vector<ElementIdentifier> DefaultReportAttributeConfig::IncludedObjects() const {
    switch (_scope) {
        case ReportTarget::Type::Selected: {
            std::vector<ElementIdentifier> selected;
            if (_selection) {
                const auto& ids = _selection->SelectedObjectIds();
                selected.assign(ids.begin(), ids.end());
                // Gives the rows an order that depends on the identifiers, not on how the
                // selection keeps them.
                std::sort(selected.begin(), selected.end());
            }
            return selected;
        }
        case ReportTarget::Type::Visible:
        case ReportTarget::Type::All: {
            std::vector<ElementIdentifier> elements;
            const model::elements::MasterElementStorage* storage = attributes::AttributeServices::Elements();
            // An error rather than an empty list, so that a report started too early is not taken
            // for one of an empty model.
            if (!storage) {
                throw base::InvalidOperationError("The model's elements are not loaded yet");
            }
            const model::elements::ElementStorage& model = storage->GetThreeDElementStorage();
            std::vector<ElementIdentifier> all;
            for (const ElementIdentifier& element : model.Ids()) {
                all.push_back(element);
            }
            if (_scope == ReportTarget::Type::Visible) {
                // The function itself may be empty, and calling an empty std::function throws;
                // both that and a null answer end as "no switches".
                const model::meshes::AspectController* aspects = _aspects ? _aspects() : nullptr;
                for (const ElementIdentifier& element : all) {
                    // Both must hold: the element is enabled and at least one of its parts has an
                    // aspect that is on.
                    if (model.GetEnabled(element.Id()) && HasPartOfActiveAspect(model, element, aspects)) {
                        elements.push_back(element);
                    }
                }
                return elements;
            }
            elements = std::move(all);
            if (IncludeSketchElements()) {
                // Starts with the model's own elements, so those keep their place and are not
                // added again. An element with attributes in two repositories is appended once, at
                // its first appearance.
                std::unordered_set<ElementIdentifier> seen(elements.begin(), elements.end());
                auto& changeable =
                    attributes::AttributeServices::ChangeableAttributes()[model::AttributeSource::Default];
                for (const auto& repository : changeable.Repositories()) {
                    for (const auto& [element, values] : repository->GetAttributeLookupGroup()) {
                        if (seen.insert(element).second) {
                            elements.push_back(element);
                        }
                    }
                }
            }
            return elements;
        }
        default:
            // Unknown ends here too, which is why InitialiseScope has to run before the objects
            // are asked for.
            throw base::ArgumentOutOfRangeError("The 3D report has no scope " + ReportTarget::Name(_scope));
    }
}

// Without loaded elements, or when neither colour exists, the cell gets the unavailable text
// instead of an error, so one element cannot stop a report.
std::string DefaultReportAttributeConfig::GetHexColor(const ElementIdentifier& element) const {
    const model::elements::MasterElementStorage* storage = attributes::AttributeServices::Elements();
    if (!storage) {
        return ReportGenerator::UnavailableValueFullText;
    }
    auto color = storage->GetFilledColor(element);
    if (!color) {
        color = storage->CalculateCurrentPrimaryColor(element);
    }
    return color ? shared::ColorHelper::GetHexFromColor(*color, false)
                 : ReportGenerator::UnavailableValueFullText;
}

// Changes only an Unknown scope, so calling it again keeps a scope already chosen. The
// definition's scope wins over the selection: with objects selected and an initial scope of All,
// the result is All.
void DefaultReportAttributeConfig::InitialiseScope() {
    if (_scope != ReportTarget::Type::Unknown) {
        return;
    }
    if (_definition && _definition->InitialScope != ReportTarget::Type::Unknown) {
        _scope = _definition->InitialScope;
    } else if (_selection && !_selection->SelectedObjectIds().empty()) {
        _scope = ReportTarget::Type::Selected;
    } else {
        _scope = ReportTarget::Type::Visible;
    }
}

// Looks the source up with find, because the map's own operator would store a null configuration
// for a new source.
std::shared_ptr<IReportAttributeConfig> ReportAttributesPersistenceManager::operator[](
    model::AttributeSource source) {
    if (const auto found = _configs.find(source); found != _configs.end()) {
        return found->second;
    }
    return CreateNew(source);
}

std::shared_ptr<IReportAttributeConfig> ReportAttributesPersistenceManager::CreateNew(
    model::AttributeSource source) {
    // Runs before the map is touched, so when the factory throws, the stored configuration stays.
    // Holders of a replaced configuration keep the old object and do not see the new one.
    auto config = _create(source);
    _configs[source] = config;
    return config;
}

}  // namespace qzr::output
