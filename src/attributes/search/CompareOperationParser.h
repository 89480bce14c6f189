#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::attributes {

using FloatPredicate = std::function<bool(float)>;

// Reads a comparison term (an operator followed by a number: ">= 5", "< 2,5") into a predicate on a value.
// The predicate reads the number of this parser, so each term needs a parser of its own; the parser must
// outlive the predicate (the predicate keeps it alive).
class CompareOperationParser : public std::enable_shared_from_this<CompareOperationParser> {
public:
    static std::shared_ptr<CompareOperationParser> Create();

    // The predicate of the term, or none when the term is no comparison.
    std::optional<FloatPredicate> TrySetMatchFunctionFrom(std::string_view searchQuery);

    bool BiggerThan(float value) const { return value > QueryNumber; }
    bool SmallerThan(float value) const { return value < QueryNumber; }
    bool Equal(float value) const;
    bool UnEqual(float value) const;

    float QueryNumber = 0.0F;

    // A number text read by the rules of invariant numbers with every style allowed (white space, signs
    // before or after, parentheses, decimal point, exponent, the currency sign); none when it is no number.
    static std::optional<float> ParseNumber(std::string_view text);

private:
    CompareOperationParser();

    std::map<std::string, bool (*)(const CompareOperationParser&, float), std::less<>>
        _commandIdentifierToMatchFunction;
};

}  // namespace qzr::attributes
