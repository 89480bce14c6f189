// Column filters: wildcard terms, "&" and "|", phrases, the row match across columns, and the column
// order that the sort column and the filters follow.
#include "output/reports/ReportColumnFilter.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "output/reports/ReportPostProcessorConfig.h"

namespace qzr::output {
namespace {

// The phrases go in before the text is parsed, because UpdateExpressions looks at them to decide
// whether a filter without terms is valid.
ReportColumnFilter FilterOf(const std::string& text, PhraseSet hidden = {}, PhraseSet showOnly = {}) {
    ReportColumnFilter filter;
    filter.SetHiddenPhrases(std::move(hidden));
    filter.SetShowOnlyPhrases(std::move(showOnly));
    filter.UpdateExpressions(text);
    return filter;
}

TEST(ReportColumnFilterTest, TermsMatchWholeValuesIgnoringCase) {
    struct Case {
        const char* term;
        const char* value;
        bool match;
    };
    // Besides the plain wildcards, the cases pin down the edges. "?b" takes "b" and "ab" but not
    // "aab", since "?" stands for one character at most, while "a_c" needs exactly one and refuses
    // "ac". "a.c" and "(x)" show that regex signs in a term are taken literally. "5%" reaches "50
    // %" because "%" covers the "0 %" that follows the 5.
    for (const auto& c :
         {Case{"pump", "PUMP", true}, Case{"pump", "pumps", false}, Case{"P-10*", "p-1001", true},
          Case{"P-10*", "xP-10", false}, Case{"!*test*", "a test b", false}, Case{"!*test*", "other", true},
          Case{"", "", true}, Case{"", "x", false}, Case{"?b", "b", true}, Case{"?b", "ab", true},
          Case{"?b", "aab", false}, Case{"a_c", "abc", true}, Case{"a_c", "ac", false},
          Case{"a.c", "abc", false}, Case{"a!b", "a!b", true}, Case{"(x)", "(X)", true},
          Case{"5%", "50 %", true}, Case{"a b", "A B", true}}) {
        EXPECT_EQ(ReportColumnFilterExpression(c.term).Match(c.value), c.match) << c.term << " / " << c.value;
    }
}

TEST(ReportColumnFilterTest, QuickFilterTextsCombineTermsAndSetValidity) {
    const auto a_or_b = FilterOf("a|b");
    EXPECT_TRUE(a_or_b.IsValid());
    EXPECT_EQ(a_or_b.QueryCombineMode(), CombineOption::OR);
    EXPECT_TRUE(a_or_b.ColumnMatch("A"));
    EXPECT_TRUE(a_or_b.ColumnMatch("b"));
    EXPECT_FALSE(a_or_b.ColumnMatch("c"));
    EXPECT_EQ(a_or_b.ToString(), "Filter: a;b");

    const auto a_and_b = FilterOf("a&b");
    EXPECT_EQ(a_and_b.QueryCombineMode(), CombineOption::AND);
    // Each value satisfies one of the two terms, and AND asks for both.
    EXPECT_FALSE(a_and_b.ColumnMatch("a"));
    EXPECT_FALSE(a_and_b.ColumnMatch("b"));

    // Starts from a filter that is already valid and in OR mode, to show what a rejected text
    // changes and what it leaves alone.
    auto mixed = FilterOf("a|b");
    mixed.UpdateExpressions(std::string("a&|b"));
    EXPECT_FALSE(mixed.IsValid());
    EXPECT_TRUE(mixed.FilterExpressions().empty());
    // The rejected text clears the terms but returns before the mode is touched, so OR from "a|b"
    // is still there.
    EXPECT_EQ(mixed.QueryCombineMode(), CombineOption::OR);
    EXPECT_TRUE(ReportColumnFilter::MixesCombinations("a&|b"));
    // Validity is worked out anew on each parse, so one bad text does not block the next.
    mixed.UpdateExpressions(std::string("a"));
    EXPECT_TRUE(mixed.IsValid());

    EXPECT_FALSE(FilterOf("").IsValid());
    EXPECT_FALSE(ReportColumnFilter().IsValid());
    // The two trailing signs add two empty terms after "a".
    EXPECT_EQ(FilterOf("a||").FilterExpressions().size(), 3u);
}

TEST(ReportColumnFilterTest, PhrasesHideOrAloneShowValuesIgnoringCase) {
    // No terms here: the hidden phrase alone makes the filter valid, and "y" passes because AND
    // over no terms holds.
    const auto hidden = FilterOf("", {"x"});
    EXPECT_TRUE(hidden.IsValid());
    EXPECT_FALSE(hidden.ColumnMatch("X"));
    EXPECT_FALSE(hidden.ColumnMatch("x"));
    EXPECT_TRUE(hidden.ColumnMatch("y"));

    // The term "*" accepts any value, so what is refused here is refused by the phrases.
    const auto showOnly = FilterOf("*", {}, {"P1", "P2"});
    EXPECT_TRUE(showOnly.ColumnMatch("p1"));
    EXPECT_FALSE(showOnly.ColumnMatch("P3"));

    // "P1" is in both sets, spelled differently in each, and being hidden outweighs being allowed.
    const auto both = FilterOf("", {"p1"}, {"P1", "P2"});
    EXPECT_FALSE(both.ColumnMatch("P1"));
    EXPECT_TRUE(both.ColumnMatch("P2"));
}

TEST(ReportColumnFilterTest, RowsAreJudgedByTheValidFiltersOfTheirColumns) {
    // The middle filter was never given a text, so it is invalid and its column has no say in any
    // of the rows below.
    const std::vector<ReportColumnFilter> filters{FilterOf("a*"), ReportColumnFilter(), FilterOf("*z")};
    EXPECT_TRUE(MatchColumnFilters({"abc", "anything", "xyz"}, filters, CombineOption::AND));
    EXPECT_FALSE(MatchColumnFilters({"abc", "anything", "xy"}, filters, CombineOption::AND));
    // "abc" fits "a*", and under OR that is enough although "xy" fails "*z".
    EXPECT_TRUE(MatchColumnFilters({"abc", "anything", "xy"}, filters, CombineOption::OR));
    EXPECT_FALSE(MatchColumnFilters({"b", "anything", "xy"}, filters, CombineOption::OR));
    EXPECT_FALSE(MatchColumnFilters({"abc", "anything", "xyz"}, filters, CombineOption::Default));
    // A row shorter than the filters is judged with empty cells.
    EXPECT_FALSE(MatchColumnFilters({"abc"}, filters, CombineOption::AND));

    const std::vector<ReportColumnFilter> invalid(3);
    EXPECT_FALSE(MatchColumnFilters({"a", "b", "c"}, invalid, CombineOption::OR));
    // With nothing valid to fail, AND lets the row through, while OR above finds nothing that
    // matches.
    EXPECT_TRUE(MatchColumnFilters({"a", "b", "c"}, invalid, CombineOption::AND));
}

TEST(ReportPostProcessorConfigTest, ANewConfigurationKeepsColumnsInPlaceAndModifiesNothing) {
    ReportPostProcessorConfig config(3);
    EXPECT_EQ(config.ColumnOrder, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_FALSE(config.HasResultModifications());
    EXPECT_EQ(config.ToString(), "Column layout = 0->0; 1->1; 2->2\nFilters = \nOrder by -1 (Asc)");
    // These three filters are default-made and so invalid; HasFilter is true all the same, so it
    // does not depend on their validity.
    config.Filters.resize(3);
    EXPECT_TRUE(config.HasFilter());
    EXPECT_FALSE(config.IsSorted());
}

TEST(ReportPostProcessorConfigTest, ResolvingTheColumnOrderMovesSortColumnAndFiltersWithTheirColumns) {
    ReportPostProcessorConfig config(3);
    // The key is a column's present index and the value the place it moves to: column 0 goes to 2,
    // 1 to 0 and 2 to 1. The sort column 0 therefore becomes 2, and the filters end up as f1, f2,
    // f0.
    config.ColumnOrder = {{0, 2}, {1, 0}, {2, 1}};
    config.SortColumn = 0;
    config.Filters = {FilterOf("f0"), FilterOf("f1"), FilterOf("f2")};
    config.ResolveColumnOrder();
    EXPECT_EQ(config.SortColumn, 2);
    ASSERT_EQ(config.Filters.size(), 3u);
    EXPECT_EQ(config.Filters[0].FilterText(), "f1");
    EXPECT_EQ(config.Filters[1].FilterText(), "f2");
    EXPECT_EQ(config.Filters[2].FilterText(), "f0");
    // Once resolved, the order is back to every column in its own place, since the move now sits
    // in the filters and the sort column.
    EXPECT_EQ(config.ColumnOrder, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}, {2, 2}}));

    ReportPostProcessorConfig missing(2);
    // The sort column 1 now has no entry to say where it goes, and that is reported as an error,
    // not taken as staying in place.
    missing.ColumnOrder.erase(1);
    missing.SortColumn = 1;
    EXPECT_THROW(missing.ResolveColumnOrder(), base::KeyNotFoundError);
}

}  // namespace
}  // namespace qzr::output
