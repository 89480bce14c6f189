#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/expressions/StringStack.h"

namespace qzr::math {

class TreeCell;

// Evaluates one formula text of the symbol and animation formula language and returns the result as
// text: numbers in the invariant culture, truth values as -1 and 0, texts as they are, and failures as
// texts that contain "Error:".
class Equation {
public:
    // The chain of cells being evaluated; the evaluator only hands it on to the resolver.
    using TreeCellList = std::vector<TreeCell*>;
    // Turns a name into its value text. A text beginning with "Error" reports an unknown name and
    // becomes the result unchanged; no value at all makes the evaluation fail.
    using CalculateExpression = std::function<std::optional<std::string>(const std::string& expression,
                                                                         TreeCellList* fromReferences)>;
    // Token substitutions applied before a token of the postfix form is classified (exact match).
    using ParserDictionary = std::unordered_map<std::string, std::string>;

    Equation(std::string equation, TreeCellList* fromReferences, CalculateExpression calculateExpression,
             const ParserDictionary* parserDictionary);
    Equation(std::string equation, CalculateExpression calculateExpression,
             const ParserDictionary* parserDictionary);

    // Evaluates once; the formula text is consumed by the evaluation.
    std::string Evaluate();

private:
    std::string EvaluateSteps();
    std::string ToPostfix(const std::vector<std::string>& tokens);
    std::string EvaluatePostfix();
    static void ApplyOperator(const std::string& op, StringStack& values);

    std::string _equation;
    StringStack _infixStack;
    std::string _output;
    TreeCellList* _fromReferences = nullptr;
    CalculateExpression _calculateExpression;
    const ParserDictionary* _parserDictionary = nullptr;
};

}  // namespace qzr::math
