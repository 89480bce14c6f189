#pragma once

// What every report attribute configuration keeps whatever its source: the chosen and the hidden keys,
// the definition and the scope; and the keys a source offers.

#include <memory>
#include <string>
#include <vector>

#include "output/reports/IReportAttributeConfig.h"

namespace qzr::attributes {
class IAttributeKeyRepository;
}

namespace qzr::output {

class ReportAttributeSettings : public IReportAttributeConfig {
public:
    const std::vector<std::string>& ActiveKeys() const override { return _activeKeys; }
    void SetActiveKeys(const std::vector<std::string>& keys) override {
        _activeKeys.assign(keys.begin(), keys.end());
    }
    const std::vector<std::string>& HiddenSourceKeys() const override { return _hiddenSourceKeys; }
    void SetHiddenSourceKeys(std::vector<std::string> keys) override { _hiddenSourceKeys = std::move(keys); }
    bool ConsiderHiddenKeys() const override { return _considerHiddenKeys; }
    void SetConsiderHiddenKeys(bool value) override { _considerHiddenKeys = value; }
    // The active keys, and the hidden ones after them while those are considered.
    std::vector<std::string> AllKeysToSelect() const override;
    const std::shared_ptr<ReportDefinition>& Definition() const override { return _definition; }
    void SetDefinition(std::shared_ptr<ReportDefinition> definition) override {
        _definition = std::move(definition);
    }
    ReportTarget::Type Scope() const override { return _scope; }
    void SetScope(ReportTarget::Type scope) override { _scope = scope; }
    // Whether the definition takes the sketch elements in.
    bool IncludeSketchElements() const override;

protected:
    // The keys of `repository` (with the changeable ones when sketch elements are included) and `extra`,
    // each once whatever its case, sorted.
    std::vector<std::string> OfferedKeys(attributes::IAttributeKeyRepository& repository,
                                         const std::vector<std::string>& extra) const;

    std::vector<std::string> _activeKeys;
    std::vector<std::string> _hiddenSourceKeys;
    bool _considerHiddenKeys = false;
    std::shared_ptr<ReportDefinition> _definition;
    ReportTarget::Type _scope = ReportTarget::Type::Unknown;
};

// The distinct keys of `active` followed by those of `hidden` (exact comparison, first kept).
std::vector<std::string> DistinctKeys(const std::vector<std::string>& active,
                                      const std::vector<std::string>& hidden);

}  // namespace qzr::output
