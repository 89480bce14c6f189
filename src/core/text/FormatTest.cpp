/*
 * Runs Format over a table of composite texts and compares each result with the exact expected
 * string, then feeds it texts that must raise base::FormatError. Two small local types stand in
 * for arguments that format themselves, one with a ToString that takes a format and one with a
 * ToString that takes none. The last test passes a prebuilt argument list instead of separate
 * arguments, which also covers how long the values in it live. The tests share no state, so their
 * order does not matter.
 */
#include "core/text/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/Errors.h"

namespace qzr::core {
namespace {

// Stands in for the dates, time spans and GUIDs that format themselves.
struct Stamp {
    int hours;
    std::string ToString(std::string_view format = {}) const {
        // The prefix shows whether a format text arrived: 3 without one gives "default:3", 4 with
        // "hh" gives "hh:4".
        return format.empty() ? "default:" + std::to_string(hours)
                              : std::string(format) + ":" + std::to_string(hours);
    }
};

// Has no format parameter, yet the width of a placeholder must still apply: "named" in width 7
// gets two leading blanks.
struct Named {
    std::string ToString() const { return "named"; }
};

TEST(FormatTest, WritesArgumentsLikeTheInvariantCulture) {
    const std::string text = "text";
    const std::string_view view = "view";
    // A null C string must print as nothing, so the expected "text view " ends right after the
    // second blank.
    const char* absent = nullptr;
    // The Format calls run while this array is being built, so an exception from one row ends the
    // test before the first comparison.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {Format("{0}: [{1}] {2} - {3}", "Error", 42, 2.5, true), "Error: [42] 2.5 - True"},
        {Format("{0:0.0}%", 12.345), "12.3%"},
        {Format("{0:F2}", 3.14159), "3.14"},
        {Format("{0:F2}", 7), "7.00"},
        {Format("[{1,-10}]", 0, "left"), "[left      ]"},
        {Format("[{0,10}]", "right"), "[     right]"},
        {Format("[{0,8:N2}]", 1234.567), "[1,234.57]"},
        {Format("[{0,10:N2}]", 1234.567), "[  1,234.57]"},
        {Format("[{0,-3}]", "longer"), "[longer]"},
        {Format("[{0,4}]", "\xC3\xA4\xC3\xB6"), "[  \xC3\xA4\xC3\xB6]"},  // width counts characters
        {Format("{{{0}}}", 5), "{5}"},
        {Format("{{0}}"), "{0}"},
        {Format("}}{{"), "}{"},
        {Format("no placeholders"), "no placeholders"},
        {Format("{0}{0}{1}", "a", "b"), "aab"},
        {Format("{0} {1} {2}", text, view, absent), "text view "},
        {Format("{0}", 0.1 + 0.2), "0.30000000000000004"},
        {Format("{0}", 1e-5), "1E-05"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", -0.0), "-0"},
        {Format("{0:G15}", 1e15), "1E+15"},
        {Format("{0:X}", -1), "FFFFFFFF"},
        {Format("{0:X}", std::int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        {Format("{0:x2}", std::int8_t{-1}), "ff"},
        {Format("{0:X4}", 255u), "00FF"},
        {Format("{0:D3}", std::uint8_t{7}), "007"},
        {Format("{0}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Format("{0}", false), "False"},
        {Format("{0}", 'c'), "c"},
        {Format("{0:#,##0.00;(#,##0.00);zero}", -1234.5), "(1,234.50)"},
        {Format("{0:0;-0;'nil'}", 0), "nil"},
        {Format("{0:0.0}{{", 1.25), "1.3{"},
        {Format("{0:}", 4), "4"},
        {Format("{0 , 5 }", 4), "    4"},
        {Format("{0}|{1:hh}", Stamp{3}, Stamp{4}), "default:3|hh:4"},
        {Format("{0,7}", Named{}), "  named"},
        {Format("{0:yyyy}", std::string("ignored format")), "ignored format"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(FormatTest, RejectsMalformedTexts) {
    // One argument is passed along, so index 0 exists and a text such as "{0" can fail for its
    // syntax alone. "{-1}" must give the syntax message too, not the one about the index.
    const char* malformed[] = {
        "{",  "}",    "{0",     "{0,",     "{0,-",  "{0,x}", "{a}",
        "{}", "{-1}", "{0:abc", "{0:a{b}", "{0 x}", "x}y",   "{0,5",
    };
    for (const char* composite : malformed) {
        try {
            Format(composite, 1);
            // Reached only when nothing was thrown; the text is printed to identify the row.
            ADD_FAILURE() << composite;
        } catch (const base::FormatError& error) {
            EXPECT_STREQ(error.what(), "Input string was not in a correct format.") << composite;
        }
    }
    try {
        // The syntax is correct here, but index 1 is one past the single argument, so the other
        // message is due.
        Format("{0} {1}", 1);
        ADD_FAILURE();
    } catch (const base::FormatError& error) {
        EXPECT_STREQ(error.what(),
                     "Index (zero based) must be greater than or equal to zero and less than the size of the "
                     "argument list.");
    }
    EXPECT_THROW(Format("{0}"), base::FormatError);
    EXPECT_THROW(Format("{0:Q}", 1.5), base::FormatError);
}

TEST(FormatTest, RuntimeArgumentListsOwnTheirValues) {
    std::vector<FormatArgument> args;
    {
        // This string dies before Format runs. An argument that kept just a view or pointer into
        // it would then read freed memory.
        std::string temporary = "kept";
        args.emplace_back(temporary);
        args.emplace_back(std::string_view(temporary));
        args.emplace_back(temporary.c_str());
    }
    args.emplace_back(2.5);
    args.emplace_back(Stamp{9});
    EXPECT_EQ(Format("{0} {1} {2} {3:F1} {4:mm}", args), "kept kept kept 2.5 mm:9");
    EXPECT_EQ(Format("{1}-{0}", {1, "two"}), "two-1");
    EXPECT_THROW(Format("{2}", {1, "two"}), base::FormatError);
}

}  // namespace
}  // namespace qzr::core
