/*
 * Answers questions about a generated report from its configuration and rows: name, columns, row
 * count, layout and a line for logs. Name and columns are derived from the configuration at each
 * call, so later changes to it show through. The errors and the post-processing configuration are
 * created at first use.
 */
#include "output/reports/ReportGeneratorResult.h"

#include "output/reports/ReportDefinition.h"
#include "shell/Texts.h"

namespace qzr::output {

ReportGeneratorResult::ReportGeneratorResult(std::shared_ptr<IReportAttributeConfig> config)
    : _config(std::move(config)) {}

std::string ReportGeneratorResult::Name() const {
    if (_config && _config->Definition()) {
        return _config->Definition()->Name();
    }
    return shell::Localize("Prefabs/ReportView/TXT_NewReport");
}

void ReportGeneratorResult::AddError(std::string error) {
    if (!_errors) {
        _errors.emplace();
    }
    _errors->push_back(std::move(error));
}

std::vector<ColumnDescriptor> ReportGeneratorResult::Columns() const {
    std::vector<ColumnDescriptor> columns;
    if (!_config) {
        return columns;
    }
    for (const auto& key : _config->ActiveKeys()) {
        // The lookup is by exact key; a key without a definition keeps the column's default custom
        // attribute.
        ColumnDescriptor column;
        column.Key = key;
        if (const auto found = _customAttributeDefinitions.find(key);
            found != _customAttributeDefinitions.end()) {
            column.customAttribute = found->second;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

std::int32_t ReportGeneratorResult::RowCount() const {
    return _rows ? static_cast<std::int32_t>(_rows->size()) : 0;
}

// The new configuration is sized by the active keys at this moment and then stored, so edits
// through the reference last. Setting none makes the next call build a fresh one.
ReportPostProcessorConfig& ReportGeneratorResult::PostProcessorConfig() {
    if (!_postProcessorConfig) {
        _postProcessorConfig.emplace(
            static_cast<std::int32_t>(_config ? _config->ActiveKeys().size() : std::size_t{0}));
    }
    return *_postProcessorConfig;
}

std::string ReportGeneratorResult::ToString() const {
    std::string text = Name();
    if (HasErrors()) {
        text += " (" + std::to_string(_errors->size()) + " errors)";
    }
    text += " : (" + std::to_string(_quickFilteredCount) + "/" + std::to_string(RowCount()) + ") hits, ";
    // Gives the reference below something to refer to when there is no configuration.
    const std::vector<std::string> noKeys;
    const auto& keys = _config ? _config->ActiveKeys() : noKeys;
    text += std::to_string(keys.size()) + " attributes [";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i > 0 ? "; " : "") + keys[i];
    }
    text += "]; Data(=) = ";
    if (!_rows || _rows->empty()) {
        text += "(no results)";
    } else {
        // The first row stands as a sample of the data, which keeps the line short for large
        // reports.
        const auto& cells = _rows->front()->Attributes();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += (i > 0 ? "; " : "") + cells[i];
        }
    }
    return text;
}

}  // namespace qzr::output
