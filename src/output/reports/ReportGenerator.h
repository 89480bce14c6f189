#pragma once

// Turns a report attribute configuration into a report: the scope's elements, narrowed by the
// definition's filter, their values loaded, grouped into rows of equal values (ignoring case).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/IExecutable.h"
#include "output/reports/ReportGeneratorResult.h"

namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::output {

class IReportValueSource;

class ReportGenerator final : public core::IExecutable {
public:
    static constexpr const char* UnavailableValueFullText = "<does not exist>";
    static constexpr const char* ColorKey = "Color";
    static constexpr const char* CountKey = "Count";

    // The loading screen may be null.
    ReportGenerator(std::shared_ptr<IReportAttributeConfig> config,
                    std::shared_ptr<IReportValueSource> values, shell::ILoadingScreen* loadingScreen);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    // A running report cannot be cancelled.
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    bool HandlesAbort() const override { return true; }

    core::Routine Execute() override;

    // The rows of the elements, in the order of each group's first element: elements whose values of the
    // active keys are equal ignoring case share a row, which shows them as its first element has them.
    // With `values` none, every element is without loaded values.
    static ReportRows BuildRows(const IReportAttributeConfig& config,
                                const std::vector<model::elements::ElementIdentifier>& elements,
                                const attributes::FilteredAttributes* values);

    const std::shared_ptr<ReportGeneratorResult> Result;

private:
    core::Routine GenerateReport();
    void Fail(const std::string& message);
    void ComputeHiddenSourceKeys();
    void SetLoadingScreen(float progress, const char* term);

    std::shared_ptr<IReportAttributeConfig> _config;
    std::shared_ptr<IReportValueSource> _values;
    shell::ILoadingScreen* _loadingScreen;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

}  // namespace qzr::output
