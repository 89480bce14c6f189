#pragma once

// The report attribute configuration of the P&ID sheets: the same keys, definition and scope as the 3D
// one, over the sheets' elements and the items drawn on them. Whoever runs a report first tells it which
// sheets are open, which one is in front and what is selected there (SetExecutionContext).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/schema/DrawingElement.h"
#include "output/reports/ReportAttributeSettings.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::pid {
class SorviPidController;
class SorviPidRepository;
}  // namespace qzr::pid

namespace qzr::output {

// What a P&ID report reads of the viewer; each may answer none while the sheets are not there.
struct SorviPidReportServices {
    // The registry of every element (its P&ID and P&ID sketch storages).
    std::function<model::elements::MasterElementStorage*()> Elements;
    // The sheets' repository, which finds the elements of a sheet.
    std::function<pid::SorviPidRepository*()> Repository;
    // The P&ID viewer: the selection on the sheet in front, the open sheets and the elements' colours.
    std::function<pid::SorviPidController*()> Controller;
};

class SorviPidReportAttributeConfig final : public ReportAttributeSettings {
public:
    using Drawing = std::shared_ptr<model::SerializationModel::DrawingElement>;

    explicit SorviPidReportAttributeConfig(SorviPidReportServices services);

    // The P&ID source's attribute keys (with the changeable ones when sketch elements are included) and
    // "Count", sorted.
    std::vector<std::string> AvailableKeys() const override;
    // Selected: CurrentSelection; All: every sheet element, then the drawn items; CurrentDrawing and
    // AllOpen: the elements of those sheets, then the items drawn on them.
    std::vector<model::elements::ElementIdentifier> IncludedObjects() const override;
    model::AttributeSource AttributeSource() const override { return model::AttributeSource::SorviPid; }
    // The viewer's colour of the element.
    std::string GetHexColor(const model::elements::ElementIdentifier& element) const override;
    // Selected while elements are selected on the sheet in front, else CurrentDrawing.
    void InitialiseScope() override;

    // The sheets open in the viewer, the one in front, and its selected elements.
    std::vector<Drawing> AllOpenPids;
    Drawing CurrentOpenPid;
    std::vector<model::elements::ElementIdentifier> CurrentSelection;
    // Takes the three from the viewer as it is now (nothing changes without a viewer).
    void SetExecutionContext();

private:
    std::vector<model::elements::ElementIdentifier> ElementsIn(const std::vector<Drawing>& sheets) const;

    SorviPidReportServices _services;
};

// Sets the execution context when the configuration is a P&ID one; others are left as they are.
void SetReportExecutionContext(IReportAttributeConfig& config);

}  // namespace qzr::output
