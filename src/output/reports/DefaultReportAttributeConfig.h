#pragma once

// The report attribute configuration of the 3D model, and the store that keeps one configuration per
// attribute source while the program runs.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/reports/ReportAttributeSettings.h"

namespace qzr::interaction {
class Selection;
}
namespace qzr::model::meshes {
class AspectController;
}

namespace qzr::output {

class DefaultReportAttributeConfig final : public ReportAttributeSettings {
public:
    using Aspects = std::function<const model::meshes::AspectController*()>;

    // The selection may be null (nothing is selected then); without aspect switches (none given, or none
    // answered) every aspect counts as switched on.
    explicit DefaultReportAttributeConfig(interaction::Selection* selection, Aspects aspects = {});

    // The source's attribute keys (with the changeable ones when sketch elements are included), "Color"
    // and "Count", sorted.
    std::vector<std::string> AvailableKeys() const override;
    // Selected: the selected objects; Visible: the shown model elements with a part of a switched-on
    // aspect; All: every element of the model, then, when sketch elements are included, the elements
    // with changeable attributes.
    std::vector<model::elements::ElementIdentifier> IncludedObjects() const override;
    model::AttributeSource AttributeSource() const override { return model::AttributeSource::Default; }
    // The fill colour, else the current primary colour.
    std::string GetHexColor(const model::elements::ElementIdentifier& element) const override;
    void InitialiseScope() override;

private:
    interaction::Selection* _selection;
    Aspects _aspects;
};

// One stored configuration per attribute source, kept until the program ends.
class ReportAttributesPersistenceManager final {
public:
    using Factory = std::function<std::shared_ptr<IReportAttributeConfig>(model::AttributeSource)>;

    // `create` makes a new, empty configuration of a source; it raises base::NotImplementedError for a
    // source it does not know.
    explicit ReportAttributesPersistenceManager(Factory create) : _create(std::move(create)) {}

    // The stored configuration of the source, made when there is none.
    std::shared_ptr<IReportAttributeConfig> operator[](model::AttributeSource source);
    // Stores a new, empty configuration for the source, replacing any stored one.
    std::shared_ptr<IReportAttributeConfig> CreateNew(model::AttributeSource source);

private:
    Factory _create;
    std::unordered_map<model::AttributeSource, std::shared_ptr<IReportAttributeConfig>> _configs;
};

}  // namespace qzr::output
