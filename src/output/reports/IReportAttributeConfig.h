#pragma once

// What goes into a report: the definition it follows, the column keys in order, keys loaded but not
// shown, and the scope (which objects). One class for the 3D model, one for the P&ID sheets.

#include <memory>
#include <string>
#include <vector>

#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"
#include "output/reports/ReportTarget.h"

namespace qzr::output {

class ReportDefinition;

class IReportAttributeConfig {
public:
    virtual ~IReportAttributeConfig() = default;

    // The column keys in column order; writing replaces the contents of the configuration's own list.
    virtual const std::vector<std::string>& ActiveKeys() const = 0;
    virtual void SetActiveKeys(const std::vector<std::string>& keys) = 0;
    // Loaded for every row, not shown.
    virtual const std::vector<std::string>& HiddenSourceKeys() const = 0;
    virtual void SetHiddenSourceKeys(std::vector<std::string> keys) = 0;
    virtual bool ConsiderHiddenKeys() const = 0;
    virtual void SetConsiderHiddenKeys(bool value) = 0;
    // With ConsiderHiddenKeys the active keys, then the hidden ones, each once (exact comparison); else
    // the active keys.
    virtual std::vector<std::string> AllKeysToSelect() const = 0;
    // What the editor offers, sorted.
    virtual std::vector<std::string> AvailableKeys() const = 0;
    // The objects under the current scope. A scope the class does not know is an out-of-range error.
    virtual std::vector<model::elements::ElementIdentifier> IncludedObjects() const = 0;
    virtual model::AttributeSource AttributeSource() const = 0;
    // The object's colour for the pseudo key "Color": "#" and six upper-case hexadecimal digits, or
    // "<does not exist>".
    virtual std::string GetHexColor(const model::elements::ElementIdentifier& element) const = 0;
    virtual const std::shared_ptr<ReportDefinition>& Definition() const = 0;
    virtual void SetDefinition(std::shared_ptr<ReportDefinition> definition) = 0;
    virtual ReportTarget::Type Scope() const = 0;
    virtual void SetScope(ReportTarget::Type scope) = 0;
    // A definition is set and includes sketch elements.
    virtual bool IncludeSketchElements() const = 0;
    // An Unknown scope becomes the definition's initial scope, else Selected while something is selected,
    // else the class's wide default.
    virtual void InitialiseScope() = 0;
};

}  // namespace qzr::output
