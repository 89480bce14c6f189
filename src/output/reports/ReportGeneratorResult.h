#pragma once

// A generated report: the configuration it was made from, its rows (one per group of elements with the
// same values), the errors met on the way, and what the user did to it on screen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/reports/IGridDataProvider.h"
#include "output/reports/IReportAttributeConfig.h"
#include "output/reports/ReportPostProcessorConfig.h"

namespace qzr::output {

class ReportGeneratorResult final : public IGridDataProvider {
public:
    using ColumnDescriptor = output::ColumnDescriptor;
    using ColumnTypes = output::ColumnTypes;
    using CustomAttributeMap = std::unordered_map<std::string, std::shared_ptr<attributes::ICustomAttribute>>;

    explicit ReportGeneratorResult(std::shared_ptr<IReportAttributeConfig> config);

    // The definition's name, else "New report".
    std::string Name() const;
    bool HasErrors() const { return _errors && !_errors->empty(); }
    void AddError(std::string error);

    // One per active key, in order, with the key's custom attribute when it has one.
    std::vector<ColumnDescriptor> Columns() const override;
    bool HasQuickFilter() const override { return _quickFilteredCount >= 0; }
    std::int32_t QuickFilteredCount() const override { return _quickFilteredCount; }
    void SetQuickFilteredCount(std::int32_t count) override { _quickFilteredCount = count; }
    std::int32_t RowCount() const override;
    const std::optional<ReportRows>& Rows() const override { return _rows; }
    std::optional<ReportRows>& Rows() { return _rows; }
    void SetRows(std::optional<ReportRows> rows) { _rows = std::move(rows); }

    // The stored configuration; a result without one gets one for its columns, with every column in its
    // place, no sorting and no filters.
    ReportPostProcessorConfig& PostProcessorConfig();
    void SetPostProcessorConfig(std::optional<ReportPostProcessorConfig> config) {
        _postProcessorConfig = std::move(config);
    }

    const std::shared_ptr<IReportAttributeConfig>& Config() const { return _config; }
    void SetConfig(std::shared_ptr<IReportAttributeConfig> config) { _config = std::move(config); }
    const std::optional<std::vector<std::string>>& Errors() const { return _errors; }
    const CustomAttributeMap& CustomAttributeDefinitions() const { return _customAttributeDefinitions; }
    void SetCustomAttributeDefinitions(CustomAttributeMap definitions) {
        _customAttributeDefinitions = std::move(definitions);
    }

    // For logs.
    std::string ToString() const;

private:
    std::optional<ReportPostProcessorConfig> _postProcessorConfig;
    std::shared_ptr<IReportAttributeConfig> _config;
    std::optional<ReportRows> _rows;
    std::optional<std::vector<std::string>> _errors;
    std::int32_t _quickFilteredCount = -1;
    CustomAttributeMap _customAttributeDefinitions;
};

}  // namespace qzr::output
