// A generated result: its columns, its lazily made post-processing configuration, its log text, and the
// cells of its rows.
#include "output/reports/ReportGeneratorResult.h"

#include <gtest/gtest.h>

#include "output/reports/ReportTestSupport.h"

namespace qzr::output {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Never yields a value and keeps a default definition; the test merely checks that the same object
// comes back on its column.
class NamedCustomAttribute final : public attributes::ICustomAttribute {
public:
    const attributes::CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const ElementIdentifier&) const override {
        return std::nullopt;
    }

private:
    attributes::CustomAttributeDefinition _definition;
};

TEST(ReportGeneratorResultTest, ColumnsFollowTheActiveKeysAndCarryTheirCustomAttributes) {
    auto config =
        std::make_shared<test::FixedReportAttributeConfig>(std::vector<std::string>{"Tag", "Status"});
    ReportGeneratorResult result(config);
    const auto custom = std::make_shared<NamedCustomAttribute>();
    // Tag is left out of the map on purpose, so that its column shows the case without a custom
    // attribute.
    result.SetCustomAttributeDefinitions({{"Status", custom}});
    const auto columns = result.Columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Key, "Tag");
    EXPECT_EQ(columns[0].customAttribute, nullptr);
    EXPECT_EQ(columns[1].customAttribute, custom);
    EXPECT_EQ(columns[1].ColumnType, ColumnTypes::Unspecified);

    // The sort column is written through the first reference and read through a second call, which
    // proves that the configuration is made once and kept.
    ReportPostProcessorConfig& post = result.PostProcessorConfig();
    EXPECT_EQ(post.ColumnOrder.size(), 2u);
    post.SortColumn = 1;
    EXPECT_EQ(result.PostProcessorConfig().SortColumn, 1);

    EXPECT_EQ(result.Name(), "New report");
    EXPECT_FALSE(result.HasQuickFilter());
    // The -1 means that no quick filter count has been set; the 0 is the row count of a result
    // without rows.
    EXPECT_EQ(result.ToString(),
              "New report : (-1/0) hits, 2 attributes [Tag; Status]; Data(=) = (no results)");
    result.AddError("boom");
    result.SetRows(ReportRows{std::make_shared<ReportResultRow>(std::vector<std::string>{"P1", "open"},
                                                                std::vector<ElementIdentifier>{})});
    // The definition is set after the result was made, and the name still changes from "New
    // report" to "Pumps", because it is read through the shared configuration.
    auto definition = std::make_shared<ReportDefinition>();
    definition->SetName("Pumps");
    config->SetDefinition(definition);
    EXPECT_EQ(result.ToString(),
              "Pumps (1 errors) : (-1/1) hits, 2 attributes [Tag; Status]; Data(=) = P1; open");
}

// With two cells, index 2 is the first one past the end and -1 the first before the start. The
// writes to 5 and -1 must neither fail nor lengthen the row, hence "A; b" with just the valid
// write visible.
TEST(ReportResultRowTest, CellsOutsideTheRowAreNoneAndWritesThereAreIgnored) {
    ReportResultRow row({"a", "b"}, {ElementIdentifier(1, ElementSource::ThreeD)});
    EXPECT_EQ(row.Get(1), "b");
    EXPECT_EQ(row.Get(2), std::nullopt);
    EXPECT_EQ(row.Get(-1), std::nullopt);
    row.Set(0, "A");
    row.Set(5, "x");
    row.Set(-1, "x");
    EXPECT_EQ(row.ToString(), "A; b");
    EXPECT_FALSE(row.HasEditableCells());
    // Whether cells can be edited depends on the row's type, not its contents: an editable row
    // without cells still says yes.
    EXPECT_TRUE(EditableReportResultRow({}, {}, {}).HasEditableCells());
}

}  // namespace
}  // namespace qzr::output
