#pragma once

#include <string>
#include <string_view>

namespace qzr::math {

// The display form of a parameter formula as the symbol's parameter tree shows it: operators spaced,
// function names in one spelling, degree signs attached to their number.
class Formula {
public:
    explicit Formula(std::string formula);

    // Computed on the first call, then returned from the cache. A formula holding an apostrophe is a
    // literal text and is shown exactly as stored.
    const std::string& PrettyPrint();

    // Replaces every match of `searchValue` in `source`, ignoring letter case. Matches do not overlap
    // and inserted text is not searched again.
    static void Replace(std::string_view searchValue, std::string_view replaceValue, std::string& source);
    // The first position at or after `startIndex` where `searchValue` matches ignoring letter case, or -1.
    static int IndexOf(std::string_view searchValue, int startIndex, const std::string& source);

private:
    std::string _formula;
    std::string _prettyPrintedValue;
};

}  // namespace qzr::math
