// Search texts: wildcard conversions, comparison terms, the parse into runs and clauses, and the clauses'
// matching, including a pattern that would take exponential time on a backtracking matcher.
#include "attributes/search/SearchRunParser.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "attributes/search/SearchServices.h"
#include "core/services/InstanceLocator.h"
#include "shared/text/SearchRegex.h"
#include "testing/core/CapturingLogger.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::attributes {
namespace {

// Runs the conversion with and without anchors. The expected strings are C++ literals, so each
// backslash of a pattern is written twice: "a.b*" gives ^a\.b.*$ in memory.
TEST(SearchRunParserTest, WildcardTextsBecomeEscapedPatterns) {
    struct Case {
        const char* term;
        bool whole;
        const char* pattern;
    };
    // The row of special characters holds every key of the escape table but the dot and the space,
    // which "a.b*" and "a b" cover. The hyphen in "A-1" stays as it is, having no special meaning
    // outside brackets.
    for (const Case c :
         {Case{"a.b*", true, "^a\\.b.*$"}, Case{"P?1", true, "^P.?1$"}, Case{"x_y", true, "^x.y$"},
          Case{"5%", false, "5.*"}, Case{"a b", true, "^a\\ b$"},
          Case{"\\+(){}[]|#$^", false, "\\\\\\+\\(\\)\\{\\}\\[\\]\\|\\#\\$\\^"}, Case{"A-1", false, "A-1"}}) {
        EXPECT_EQ(SearchRunParser::ConvertSearchKeyToValidRegex(c.term, c.whole), c.pattern) << c.term;
    }
    EXPECT_TRUE(SearchRunParser::ContainsPatterns("A_1"));
    EXPECT_TRUE(SearchRunParser::ContainsPatterns("%"));
    EXPECT_FALSE(SearchRunParser::ContainsPatterns("A-1"));
}

TEST(SearchRunParserTest, ALongSearchTextBecomesItsPatternInTimeLinearInItsLength) {
    // Four megabytes of escaped and wildcard characters: escaping in place once took minutes (600 KB of
    // spaces 7.8 s, growing with the square of the length); in one pass per pattern it is at once.
    std::string text;
    std::string expected;
    // Four of the five characters added per round change: the space and the dot gain a backslash,
    // "*" becomes ".*" and "?" becomes ".?". So 4,000,000 characters go in and 7,200,000 are
    // expected back.
    for (int i = 0; i < 800000; ++i) {
        text += " .*?a";
        expected += "\\ \\..*.?a";
    }
    EXPECT_EQ(SearchRunParser::ConvertSearchKeyToValidRegex(text, false), expected);
}

// Tries the parsed predicates on values close to their limit. Equality allows a small difference:
// 5.0009 still equals 5 while 5.002 does not, and "!= 5" is false for 5.0005. "> 1,5" is false for
// 1.5 itself, and its comma is read as a decimal sign.
TEST(CompareOperationParserTest, ComparisonTermsGiveNumericPredicates) {
    testing::ScopedLogCapture log;
    struct Case {
        const char* term;
        std::vector<float> trueFor;
        std::vector<float> falseFor;
    };
    for (const Case& c :
         {Case{">= 5", {5.0F, 5.0009F, 7.0F}, {4.998F}}, Case{"== 5", {5.0009F}, {5.002F}},
          Case{"!= 5", {6.0F}, {5.0005F}}, Case{"> 1,5", {1.6F}, {1.5F}}, Case{"<2.5", {2.0F}, {2.5F}},
          Case{"<= 2", {2.0F, 1.0F}, {2.1F}}, Case{"> 1e2", {101.0F}, {99.0F}}}) {
        const auto predicate = CompareOperationParser::Create()->TrySetMatchFunctionFrom(c.term);
        // The predicate is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(predicate) << c.term;
        for (float v : c.trueFor) {
            EXPECT_TRUE((*predicate)(v)) << c.term << " " << v;
        }
        for (float v : c.falseFor) {
            EXPECT_FALSE((*predicate)(v)) << c.term << " " << v;
        }
    }
    for (const char* term : {"5", "=5", "abc", "<-5", ""}) {
        EXPECT_FALSE(CompareOperationParser::Create()->TrySetMatchFunctionFrom(term)) << term;
    }
    // Has to stand before the "> 5 m" call: up to here nothing may be logged at Info level, and
    // that call adds the one entry expected.
    EXPECT_TRUE(log->Texts(core::LogLevel::Info).empty());
    EXPECT_FALSE(CompareOperationParser::Create()->TrySetMatchFunctionFrom("> 5 m"));
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Could not parse number from: 5 m"), 1);
}

// Collects the pattern texts in clause order, which is the order of the terms, so that a whole run
// compares with one list.
std::vector<std::string> Patterns(const SearchRun& run) {
    std::vector<std::string> patterns;
    for (const auto& clause : run.MatchClauses) {
        patterns.push_back(clause->PatternText());
    }
    return patterns;
}

TEST(SearchRunParserTest, TextsParseIntoRunsOfClauses) {
    using Combine = SearchConfiguration::CombineTypes;
    struct Case {
        const char* text;
        Combine combine;
        std::vector<std::string> main;  // patterns of the main run; the loose run has as many clauses
        std::size_t runs;
    };
    for (const Case& c : {
             // Texts of only "*" and "%" end in a single run, and each character becomes its own
             // ".*". Spaces around a separator belong to the terms, so "a | b" looks for "a " and
             // " b". The separator sets the combine type even when one term is left: "&x&&" splits
             // into "", "x", "" and "", and stays And.
             Case{"*", Combine::Or, {"^.*$"}, 1},
             Case{"%%", Combine::Or, {"^.*.*$"}, 1},
             Case{"*%*", Combine::Or, {"^.*.*.*$"}, 1},
             Case{"*pump", Combine::Or, {"^.*pump$"}, 2},
             Case{"a&b", Combine::And, {"^a$", "^b$"}, 2},
             Case{"a|b", Combine::Or, {"^a$", "^b$"}, 2},
             Case{"a", Combine::Or, {"^a$"}, 2},
             Case{"a | b", Combine::Or, {"^a\\ $", "^\\ b$"}, 2},
             // Empty terms are left out rather than failing the whole search.
             Case{"a|", Combine::Or, {"^a$"}, 2},
             Case{"&x&&", Combine::And, {"^x$"}, 2},
         }) {
        const auto configuration = SearchRunParser::ParseCommands(c.text, nullptr, {}, nullptr);
        ASSERT_TRUE(configuration) << c.text;
        EXPECT_EQ(configuration->CombineType, c.combine) << c.text;
        // An ASSERT because the runs are indexed next, and a missing run would be read past the
        // end of the vector.
        ASSERT_EQ(configuration->SearchRuns.size(), c.runs) << c.text;
        EXPECT_EQ(configuration->SearchRuns[0].ValueCollectionDisplayType, SearchMode::Standard);
        EXPECT_EQ(Patterns(configuration->SearchRuns[0]), c.main) << c.text;
        if (c.runs == 2) {
            EXPECT_EQ(configuration->SearchRuns[1].ValueCollectionDisplayType, SearchMode::Loose);
            EXPECT_EQ(configuration->SearchRuns[1].MatchClauses.size(), c.main.size());
            EXPECT_EQ(configuration->SearchRuns[1].MatchClauses[0]->GetSearchMode(), SearchMode::Loose);
        }
        // "run:" and its line break are five characters, so two runs give a text of ten.
        EXPECT_EQ(configuration->ToString().size(), c.runs * 5) << c.text;
    }
    // A comparison is one clause standing in both runs.
    const auto compare = SearchRunParser::ParseCommands(">= 5", nullptr, {}, nullptr);
    ASSERT_TRUE(compare);
    // Compares the shared pointers, so two separate clauses with equal content would not pass.
    EXPECT_EQ(compare->SearchRuns[0].MatchClauses[0], compare->SearchRuns[1].MatchClauses[0]);
    EXPECT_EQ(compare->SearchRuns[0].MatchClauses[0]->GetSearchMode(), SearchMode::Compare);

    testing::ScopedLogCapture log;
    // Both texts split into empty terms only, one for "" and two for "|", and so end without a
    // configuration.
    EXPECT_FALSE(SearchRunParser::ParseCommands("", nullptr, {}, nullptr));
    EXPECT_FALSE(SearchRunParser::ParseCommands("|", nullptr, {}, nullptr));
}

// The refusal as the searches show it: in the message box of their services.
class ShownRefusal {
public:
    // The lambda keeps this, so the object has to stay where it was built: the services of a copy
    // would still hand out the boxes of the first one.
    ShownRefusal() {
        _services.Boxes = [this]() -> platform::IMessageBoxService* { return &Boxes; };
    }
    // The callback holds this too and must not be called once the object is gone.
    SearchRefusal Shown() {
        return [this](const char* term) { ShowSearchRefusal(_services, term); };
    }

    testing::ScriptedMessageBoxes Boxes;

private:
    SearchServices _services;
};

// Both calls share one log capture, but only the first has a message box. The exact lists show one
// message for each call, and that the first refusal wrote no error to the log.
TEST(SearchRunParserTest, AMixedTextIsRefusedWithTheUsersMessage) {
    testing::ScopedLogCapture log;
    ShownRefusal refusal;
    EXPECT_FALSE(SearchRunParser::ParseCommands("pump&valve|x", nullptr, {}, refusal.Shown()));
    EXPECT_EQ(refusal.Boxes.Errors, std::vector<std::string>{SearchRunParser::CombinedSearchTerm});
    // Without a message box the log tells it.
    EXPECT_FALSE(SearchRunParser::ParseCommands(
        "a|b&c", nullptr, {}, [](const char* term) { ShowSearchRefusal(SearchServices{}, term); }));
    EXPECT_EQ(log->Texts(core::LogLevel::Error),
              std::vector<std::string>{SearchRunParser::CombinedSearchTerm});
}

TEST(SearchRunParserTest, ASearchTextOfTooManyTermsIsRefusedWithTheUsersMessage) {
    testing::ScopedLogCapture log;
    ShownRefusal refusal;
    // Joins numbered terms with "|": terms(3) is "P-0|P-1|P-2". The loop starts at 1 because the
    // first term is already in the text.
    const auto terms = [](std::size_t count) {
        std::string text = "P-0";
        for (std::size_t i = 1; i < count; ++i) {
            text += "|P-" + std::to_string(i);
        }
        return text;
    };
    // Two hundred thousand terms in 1.4 MB once made 400 000 clauses and took gigabytes.
    EXPECT_FALSE(SearchRunParser::ParseCommands(terms(200000), nullptr, {}, refusal.Shown()));
    // Exactly the limit, which passes because the parser refuses only larger counts.
    const auto most =
        SearchRunParser::ParseCommands(terms(SearchRunParser::MaxTerms), nullptr, {}, refusal.Shown());
    // Read after both calls: the one entry comes from the first, so the text at the limit raised
    // no message.
    EXPECT_EQ(refusal.Boxes.Errors, std::vector<std::string>{SearchRunParser::TooManyTermsTerm});
    ASSERT_TRUE(most);
    ASSERT_EQ(most->SearchRuns.size(), 2u);
    const auto& clauses = most->SearchRuns[0].MatchClauses;
    ASSERT_EQ(clauses.size(), SearchRunParser::MaxTerms);
    // The terms count from 0, so index 999 holds the last one, which shows that the clauses keep
    // the order of the text.
    EXPECT_TRUE(clauses[999]->Matches("P-999"));
    // The clauses of a mode share its excluded names.
    EXPECT_EQ(&clauses[0]->ExcludedAttributes(), &clauses[999]->ExcludedAttributes());
}

bool Matches(const MatchClause& clause, const std::string& value) {
    return clause.IsMatch()(value);
}

// Gives clauses of four modes values they must take and values they must leave. "P-10*" also takes
// "P-10\nx", as its wildcard runs across line breaks. Loose "P-101" allows up to two separators
// between the letter and the digits, so "P  101" passes with two and "P - 101" fails with three. A
// comparison can read the number at the start of a longer value, as in "12 kg", and takes comma or
// point as the decimal sign.
TEST(MatchClauseTest, ClausesMatchValuesByTheirMode) {
    struct Case {
        SearchMode mode;
        const char* term;
        std::vector<std::string> matches;
        std::vector<std::string> misses;
    };
    for (const Case& c : {
             Case{SearchMode::UseWildcards, "P-101", {"p-101", "P-101"}, {"P-101A", "XP-101"}},
             Case{SearchMode::UseWildcards, "P-10*", {"p-101", "P-10", "P-10\nx"}, {"P-1"}},
             Case{SearchMode::UseWildcards, "P_101", {"P-101", "PX101"}, {"P101"}},
             Case{SearchMode::UseWildcards, "P?1", {"P1", "PX1"}, {"PXY1"}},
             Case{SearchMode::UseWildcards, "*", {"", "anything"}, {}},
             Case{SearchMode::UseWildcards, "a ", {"a "}, {"a"}},
             Case{SearchMode::UseWildcards, "ä*", {"Äpfel"}, {"apfel"}},
             Case{SearchMode::Loose, "P-101", {"XP_101A", "p101", "P  101", "p-101"}, {"P - 101", "P1O1"}},
             Case{SearchMode::Loose, "a ", {"a", "xa--"}, {"b"}},
             Case{SearchMode::Compare, ">= 5", {"5", "5.0004", "12 kg", "7,5"}, {".5e1", "abc", "-7", "4"}},
             Case{SearchMode::Compare, "== 1,5", {"1,5", "1.5"}, {"15"}},
             Case{SearchMode::Standard, "Pump", {"pump", "PUMP"}, {"Pump A"}},
         }) {
        const MatchClause clause(c.mode, {}, c.term);
        for (const auto& value : c.matches) {
            EXPECT_TRUE(Matches(clause, value)) << c.term << " ~ " << value;
        }
        for (const auto& value : c.misses) {
            EXPECT_FALSE(Matches(clause, value)) << c.term << " !~ " << value;
        }
    }
    // "P 101" yields two optional groups, so up to four separators fit between "P" and "101";
    // "p101" yields one group and allows two.
    EXPECT_EQ(MatchClause(SearchMode::Loose, {}, "P 101").PatternText(),
              "^.*P[^a-zA-Z\\d]{0,2}[^a-zA-Z\\d]{0,2}101.*$");
    EXPECT_EQ(MatchClause(SearchMode::Loose, {}, "p101").PatternText(), "^.*p[^a-zA-Z\\d]{0,2}101.*$");

    // A comparison clause whose term is none, and an undefined mode, match nothing and say why.
    testing::ScopedLogCapture log;
    // The value equals the term, so the miss comes from the mode and not from the text.
    EXPECT_FALSE(Matches(MatchClause(SearchMode::Compare, {}, "abc"), "abc"));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "searchValue not a valid for SearchMode.Compare"), 1);
    EXPECT_FALSE(Matches(MatchClause(static_cast<SearchMode>(7), {}, "x"), "x"));
    // This message and the next differ in one word and are counted apart: an undefined mode has to
    // leave one of each.
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Searchmode not implemented: 7"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Searchmode not supported: 7"), 1);
}

TEST(MatchClauseTest, APatternThatBacktracksExponentiallyElsewhereRunsThrough) {
    // "*a*a*…*a*b" against a long run of "a": a backtracking matcher tries every split of the run.
    std::string term;
    // Thirty "*a" and the final "*b" make thirty-one wildcards. The value has plenty of "a" but no
    // "b", so no way of dividing it can succeed.
    for (int i = 0; i < 30; ++i) {
        term += "*a";
    }
    term += "*b";
    const std::string value(5000, 'a');
    for (const auto mode : {SearchMode::UseWildcards, SearchMode::Loose}) {
        const MatchClause clause(mode, {}, term);
        EXPECT_FALSE(Matches(clause, value));
        // The added "b" turns the miss into a match, which shows that the pattern compiled: an
        // unusable one would miss both values.
        EXPECT_TRUE(Matches(clause, value + "b"));
    }
    // A term too long to compile matches nothing instead of taking the memory.
    testing::ScopedLogCapture log;
    std::string huge;
    for (int i = 0; i < 200000; ++i) {
        huge += "a1";
    }
    // The value is the term itself, which a working loose pattern would match, so the miss has to
    // come from the pattern being unusable.
    EXPECT_FALSE(Matches(MatchClause(SearchMode::Loose, {}, huge), huge));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Search pattern cannot be used"), 1);
}

// Runs SearchRegex and a plain RE2 object side by side over every pair of pattern and value, so
// that RE2 supplies the expected answers. A new pattern or value needs no result written by hand.
TEST(SearchRegexTest, PlainTextPatternsAnswerAsTheRegexItselfDoes) {
    // Patterns of plain text pinned to the ends or not, with escapes, and others around them; values in
    // every case, with line breaks, and beyond ASCII (the Kelvin sign and the long s fold to "k" and "s").
    const std::vector<std::string> patterns = {
        "^Beam$", "^.*Beam.*$", "^p\\-12.*$", "^.*-A$",  "^a\\ b$", "^\\#\\$\\^\\\\x$",
        "^$",     "^.*$",       "^.*.*$",     "^x\\.*$", "^x.*y$",  "^.*\\.\\*$",
        "^k$",    "^.*s.*$",    "^ab\nc$",    "Beam",    "^Be.?am$"};
    // Some strings are split into neighbouring literals because a hex escape takes in all hex
    // digits that follow: written in one piece, the "Bea" of "Beam" would become part of the
    // escape before it.
    const std::vector<std::string> values = {"",
                                             "Beam",
                                             "beam",
                                             "BEAM",
                                             "beams",
                                             "I-Beam 200",
                                             "Bea",
                                             "xBeam\n",
                                             "Be\nam",
                                             "p-12",
                                             "P-123-A",
                                             "p-1",
                                             "x-A",
                                             "-a",
                                             "a b",
                                             "A B",
                                             "ab",
                                             "#$^\\x",
                                             "x",
                                             "x.",
                                             "x..",
                                             "xy",
                                             "x\ny",
                                             "a.*",
                                             "a.",
                                             "\xe2\x84\xaa",
                                             "a long beam of 12 \xe2\x84\xaaN",
                                             "p-12 over eight \xc5\xbf",
                                             "k",
                                             "K",
                                             "\xc5\xbf",
                                             "s",
                                             "S",
                                             "ab\nc",
                                             "AB\nC",
                                             "Be am",
                                             "Bexam",
                                             "\xc5\xbf-A",
                                             "P-12\xe2\x84\xaa",
                                             "P-1\xe2\x84\xaa",
                                             "\xe2\x84\xaa"
                                             "-a",
                                             "\xe2\x84\xaa"
                                             "Beam",
                                             "Beam\xc5\xbf",
                                             "x\xc5\xbfy"};
    // Both settings change answers: without the first "^Beam$" would miss "BEAM", and without the
    // second "^x.*y$" would miss "x\ny".
    const auto options = [] {
        re2::RE2::Options o;
        o.set_case_sensitive(false);
        o.set_dot_nl(true);
        return o;
    }();
    for (const auto& pattern : patterns) {
        const shared::SearchRegex regex(pattern);
        const re2::RE2 reference(pattern, options);
        // A pattern that does not compile matches nothing on either side, and the comparison below
        // would then agree without testing anything.
        ASSERT_TRUE(reference.ok()) << pattern;
        for (const auto& value : values) {
            // Unanchored, so "Beam" is found inside "I-Beam 200", while "^Beam$" is held to the
            // whole value by its own anchors.
            EXPECT_EQ(regex.IsMatch(value),
                      reference.Match(value, 0, value.size(), re2::RE2::UNANCHORED, nullptr, 0))
                << pattern << " on \"" << value << "\"";
        }
    }
}

}  // namespace
}  // namespace qzr::attributes
