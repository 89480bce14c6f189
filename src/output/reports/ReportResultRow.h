#pragma once

// The rows of a generated report: the cells in column order and the elements the row stands for.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/SourceToCustomAttribute.h"
#include "model/ids/ElementIdentifier.h"
#include "output/reports/ReportColumnFilter.h"
#include "shell/TableGridData.h"

namespace qzr::output {

// A row as the table grid knows it (cells, reference values that sort them, the selection), with the
// elements it stands for and what the report grid does with it.
class IReportResultRow : public shell::IReportResultRow {
public:
    virtual void SetAttributes(std::vector<std::string> cells) = 0;
    // The row's elements.
    virtual const std::vector<model::elements::ElementIdentifier>& Uids() const = 0;
    virtual void SetUids(std::vector<model::elements::ElementIdentifier> uids) = 0;
    virtual bool HasEditableCells() const = 0;
    virtual void SetReferenceValues(std::optional<std::vector<shell::ReferenceValue>> values) = 0;
    // Cell i; none outside the cells.
    virtual std::optional<std::string> Get(std::int32_t index) const = 0;
    // Replaces cell i; an index outside the cells is ignored.
    virtual void Set(std::int32_t index, std::string value) = 0;
    virtual bool MatchFilters(const std::vector<ReportColumnFilter>& filters,
                              CombineOption generalCombineMode) const = 0;
    // Kept for the grid; none until it sets one.
    virtual const std::optional<attributes::CustomValueState>& CustomValueState() const = 0;
};

class ReportResultRow : public IReportResultRow {
public:
    ReportResultRow(std::vector<std::string> attributes,
                    std::vector<model::elements::ElementIdentifier> uids);
    ReportResultRow(std::vector<std::string> attributes, std::vector<model::elements::ElementIdentifier> uids,
                    std::vector<shell::ReferenceValue> references);

    const std::vector<std::string>& Attributes() const override { return _attributes; }
    void SetAttributes(std::vector<std::string> cells) override { _attributes = std::move(cells); }
    const std::vector<model::elements::ElementIdentifier>& Uids() const override { return _uids; }
    void SetUids(std::vector<model::elements::ElementIdentifier> uids) override { _uids = std::move(uids); }
    bool HasEditableCells() const override { return false; }
    const std::optional<std::vector<shell::ReferenceValue>>& ReferenceValues() const override {
        return _referenceValues;
    }
    void SetReferenceValues(std::optional<std::vector<shell::ReferenceValue>> values) override {
        _referenceValues = std::move(values);
    }
    bool Selected() const override { return _selected; }
    void SetSelected(bool value) override { _selected = value; }
    std::optional<std::string> Get(std::int32_t index) const override;
    void Set(std::int32_t index, std::string value) override;
    bool MatchFilters(const std::vector<ReportColumnFilter>& filters,
                      CombineOption generalCombineMode) const override;
    const std::optional<attributes::CustomValueState>& CustomValueState() const override {
        return _customValueState;
    }
    virtual void SetCustomValueState(std::optional<attributes::CustomValueState> state) {
        _customValueState = std::move(state);
    }

    static bool ColumnMatches(const ReportColumnFilter& filter, std::string_view columnValue) {
        return filter.ColumnMatch(columnValue);
    }
    // The cells joined by "; ".
    std::string ToString() const;

private:
    std::vector<std::string> _attributes;
    std::vector<model::elements::ElementIdentifier> _uids;
    std::optional<attributes::CustomValueState> _customValueState;
    std::optional<std::vector<shell::ReferenceValue>> _referenceValues;
    bool _selected = false;
};

// A row whose custom attribute cells the user may edit: for each source key, the row's elements per
// source value, so that an edit reaches every element of the row.
class EditableReportResultRow final : public ReportResultRow {
public:
    EditableReportResultRow(std::vector<std::string> attributes,
                            std::vector<model::elements::ElementIdentifier> uids,
                            attributes::CustomAttributeToValue sourceValueGroups);

    bool HasEditableCells() const override { return true; }

    attributes::CustomAttributeToValue SourceValueGroups;
};

using ReportRows = std::vector<std::shared_ptr<IReportResultRow>>;

}  // namespace qzr::output
