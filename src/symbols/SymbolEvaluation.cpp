// Evaluation of a symbol's formulas: names resolve to cells, values are cached until a precedent
// changes, and formulas expand into self-contained expression text.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "math/algebra/Helper.h"
#include "math/expressions/Equation.h"
#include "math/text/NumberText.h"
#include "math/units/Units.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolText.h"

namespace qzr::symbols {

using math::TreeCell;

// Tries up to three ids and takes the first row found: "L1" is looked up as "Project.L1", then
// "Project.Symbol.L1", then "Project.Symbol.Parameters.L1". A blank key, or one that none of the
// tries finds, gives nullptr, so callers must check.
math::TreeCell* Symbol::GetTreeCell(const std::string& key) const {
    std::string id = text::Trim(key);
    if (id.empty()) {
        return nullptr;
    }
    if (id != "Project" && !id.starts_with("Project.")) {
        id = "Project." + id;
    }
    auto* row = Tree.GetById(id);
    if (row == nullptr) {
        id = text::Replace(id, "Project.", "Project.Symbol.");
        row = Tree.GetById(id);
        if (row == nullptr) {
            row = Tree.GetById(text::Replace(id, "Project.Symbol.", "Project.Symbol.Parameters."));
        }
    }
    return row == nullptr ? nullptr : row->AttachedTreeCell();
}

std::string Symbol::CalculateExpression(const std::string& expression) {
    std::vector<TreeCell*> fromReferences;
    return CalculateExpression(expression, fromReferences);
}

// Returns the cached value or evaluates the cell's formula, with the names inside it coming back
// here through the callback given to math::Equation. The last entry of fromReferences is taken as
// the cell that asks. Failures to resolve a name come back as text starting with "Error:", not as
// exceptions.
std::string Symbol::CalculateExpression(const std::string& expression,
                                        std::vector<TreeCell*>& fromReferences) {
    // Literals are their own value: they need no cell and leave no dependency link.
    if (math::Helper::IsNumeric(expression) || text::Contains(expression, "'") ||
        expression == "oPart.PartDescription") {
        return expression;
    }
    auto* cell = GetTreeCell(expression);
    if (cell == nullptr) {
        return "Error: Couldn't find " + expression;
    }
    // The link is stored on both cells, each side without duplicates, so that a later change can
    // find what depends on it. Once FirstRunDone is set no new links are recorded here.
    if (!fromReferences.empty() && !FirstRunDone) {
        auto* referrer = fromReferences.back();
        if (std::find(cell->Dependents.begin(), cell->Dependents.end(), referrer) == cell->Dependents.end()) {
            cell->Dependents.push_back(referrer);
        }
        if (std::find(referrer->Precedents.begin(), referrer->Precedents.end(), cell) ==
            referrer->Precedents.end()) {
            referrer->Precedents.push_back(cell);
        }
    }
    // A cell without a formula counts as evaluated and yields empty text; its numeric value and
    // its row stay as they were.
    if (cell->Formula.empty()) {
        cell->SetEvaluated(true);
        return cell->Formula;
    }
    auto* row = cell->TreeRow;
    // Taken before anything is written to the row, since the comparison at the end needs the old
    // text to tell whether the display changed.
    const std::string shown = row == nullptr ? std::string() : row->DisplayValue();
    // Quoted text is never parsed: the value keeps its quote while the row shows it without, so
    // 'DN50 is displayed as DN50. This path returns before the Sticky check.
    if (cell->Formula.starts_with("'")) {
        cell->SetNumericValue(cell->Formula);
        if (row != nullptr) {
            row->SetDisplayValue(text::Trim(cell->Formula, "'"));
            row->SetStatus("");
        }
        return cell->Formula;
    }
    // Inside a loop the cache is ignored, so a formula that depends on the loop's position is
    // computed afresh at each request.
    if (!cell->Evaluated() || _inForLoop) {
        // With A = B + 1 and B = A * 2, asking for A puts A and then B on the stack; B asks for A
        // again, which is found here and answered with the error instead of endless recursion.
        if (std::find(_evaluating.begin(), _evaluating.end(), cell) != _evaluating.end()) {
            _unresolvable = true;
            return "Error: circular reference";
        }
        if (_evaluating.size() >= MaxReferenceDepth) {
            _unresolvable = true;
            return "Error: references nested deeper than " + std::to_string(MaxReferenceDepth) + " cells";
        }
        // Pushed before the evaluation, so that the names in this formula see this cell as their
        // referrer and a reference back to it is recognised as a circle.
        fromReferences.push_back(cell);
        _evaluating.push_back(cell);
        // The flag is cleared so that afterwards it speaks for this cell's references alone; what
        // earlier references of the outer cell had set is kept aside. For A = B + C with B in a
        // circle, C starts with a clear flag and is not blamed for B.
        const bool unresolvableAbove = std::exchange(_unresolvable, false);
        std::string value;
        try {
            value = math::Equation(
                        cell->Formula, &fromReferences,
                        [this](const std::string& name, math::Equation::TreeCellList* references)
                            -> std::optional<std::string> { return CalculateExpression(name, *references); },
                        &math::Base::ParserDictionary)
                        .Evaluate();
        } catch (...) {
            // The stack must be unwound here too, or the next request for this cell would be
            // reported as a circle. The cell keeps its previous value and state.
            _evaluating.pop_back();
            _unresolvable = _unresolvable || unresolvableAbove;
            throw;
        }
        _evaluating.pop_back();
        // Yields this cell's own result and at the same time leaves the combined flag for the
        // outer cell: in the example of A = B + C, C gets false while A still learns about B.
        const bool unresolvable = std::exchange(_unresolvable, _unresolvable || unresolvableAbove);
        cell->SetNumericValue(value);
        // A cell whose references run in a circle or deeper than allowed fails however often it is asked
        // until a precedent changes: keeping that answer spares evaluating the whole chain again for each
        // cell along it. Other failures are asked again, as what they lack may come.
        cell->SetEvaluated(!text::Contains(value, "Error:") || unresolvable);
        // Values computed during loop passes leave before the row is touched, so passes neither
        // change the display nor raise Sticky.
        if (_inForLoop) {
            return cell->NumericValue();
        }
    }
    if (row != nullptr) {
        row->SetDisplayValue(cell->FormattedValue());
        row->SetStatus(cell->Status);
        if (row->DisplayValue() != shown) {
            Sticky = true;
        }
    }
    return cell->NumericValue();
}

// Unknown names and cells of type "WritebackParameter" are ignored without an error, unlike in
// SetSpecialNode, which throws for a missing node.
void Symbol::SetTreeParameter(const std::string& name, const std::string& value) {
    const std::string key = "Project.Symbol.Parameters." + name;
    auto* cell = GetTreeCell(key);
    if (cell == nullptr || cell->NodeType == "WritebackParameter") {
        return;
    }
    std::string formula = value;
    // The quote makes CalculateExpression take the text literally; without it DN50 would be looked
    // up as a name and end in an error. Text that already starts with a quote gets no second one.
    if (base::Ascii::Lower(cell->NodeType) == "text" && !formula.starts_with("'")) {
        formula = "'" + formula;
    }
    cell->Formula = formula;
    // Dependents are invalidated while the old links still exist. The links are then cleaned
    // because the new formula may refer to other cells; the evaluation that follows records the
    // new ones as long as FirstRunDone is false.
    cell->SetDependentNodesEvaluatedFalse();
    cell->CleanPrecedentsAndDependentsList();
    CalculateExpression(key);
}

// Sets a node's formula and evaluates it through math::Base::CalculateExpression rather than this
// symbol's own method, so the names in it do not pass through the circle and depth checks above.
void Symbol::SetSpecialNode(const std::string& nodeName, const std::string& value) {
    std::string formula = value;
    if (math::Helper::IsNumeric(formula)) {
        formula = math::FormatDouble(math::Helper::DoubleParseInvariant(formula));
    }
    auto* cell = GetTreeCell(nodeName);
    if (cell == nullptr) {
        throw base::KeyNotFoundError("The symbol has no node '" + nodeName + "'");
    }
    cell->Formula = formula;
    const std::string before = cell->HasNumericValue() ? cell->NumericValue() : std::string();
    // In a loop nothing needs invalidating, as CalculateExpression ignores cached values there.
    if (!_inForLoop) {
        if (cell->Dependents.empty()) {
            cell->SetEvaluated(false);
        } else {
            cell->SetDependentNodesEvaluatedFalse();
        }
        if (!cell->Precedents.empty()) {
            cell->CleanPrecedentsAndDependentsList();
        }
    }
    // During a loop a cell already marked evaluated gets only its new formula here and keeps its
    // old numeric value; CalculateExpression then computes from the formula when the cell is asked
    // for.
    if (!cell->Evaluated()) {
        const auto value =
            math::Equation(
                formula,
                [](const std::string& name, math::Equation::TreeCellList* references) {
                    std::vector<TreeCell*> none;
                    return math::Base::CalculateExpression(name, references ? *references : none);
                },
                &math::Base::ParserDictionary)
                .Evaluate();
        cell->SetNumericValue(value);
        cell->SetEvaluated(!text::Contains(value, "Error:"));
    }
    if (!_inForLoop && cell->NumericValue() != before) {
        Sticky = true;
    }
}

// Walks the subtree depth first, each parent evaluated before its children. Exceptions are caught
// at the node where they arise: that node's children are skipped, while its siblings are still
// visited if HandleException returns.
void Symbol::CheckChildNodes(math::TreeRow& node, bool reEvaluate) {
    static constexpr std::array<std::string_view, 33> kGeometryTypes = {"SmartControlPoint",
                                                                        "PipingConnector",
                                                                        "TransitionElement",
                                                                        "RotationalSolid",
                                                                        "Operator",
                                                                        "Sphere",
                                                                        "HexagonalSolid",
                                                                        "EccentricTransitionElement",
                                                                        "EccentricCircularCone",
                                                                        "Cylinder",
                                                                        "TruncatedRectangularPrism",
                                                                        "Torus",
                                                                        "ControlPoint",
                                                                        "Cone",
                                                                        "OctagonalSolid",
                                                                        "AngularHandle",
                                                                        "Circle",
                                                                        "Union",
                                                                        "ExtrudedCrossSection",
                                                                        "EccentricRectangularPrism",
                                                                        "Line",
                                                                        "ExtrudedText",
                                                                        "FoundationConnector",
                                                                        "VesselEnd",
                                                                        "RectangularTorus",
                                                                        "SphericalSegment",
                                                                        "Box",
                                                                        "DatumPoint",
                                                                        "Part",
                                                                        "LinearHandle",
                                                                        "TriangularSolid",
                                                                        "Point",
                                                                        "ExtrudedSolid"};
    try {
        auto* cell = node.AttachedTreeCell();
        if (cell == nullptr) {
            return;
        }
        if (reEvaluate) {
            cell->SetEvaluated(false);
        }
        // Geometry items keep the Checked state they have; nodes of other types are set to 2.
        if (!text::IsOneOf(cell->NodeType, kGeometryTypes)) {
            cell->Checked = 2;
        }
        cell->SetNumericValue(CalculateExpression(node.Id()));
        for (auto* child : cell->Children) {
            if (child->TreeRow != nullptr) {
                CheckChildNodes(*child->TreeRow, reEvaluate);
            }
        }
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception);
    }
}

// Expands a formula into text without references: spaces are put around parentheses, the text is
// split at spaces, units, mapped attributes and references are replaced token by token, and the
// spacing is tidied. "Project.Symbol.Parameters.L1 * 2" with L1 = 500 becomes "(500) * 2".
std::string Symbol::GetStringValue(TreeCell& treeCell) {
    // Names in the formula expand into their own formulas: a name met again on the way is a cycle, and a
    // chain of names is as deep as the evaluation allows.
    if (std::find(_expanding.begin(), _expanding.end(), &treeCell) != _expanding.end()) {
        return "Error: circular reference";
    }
    if (_expanding.size() >= MaxReferenceDepth) {
        return "Error: references nested deeper than " + std::to_string(MaxReferenceDepth) + " cells";
    }
    _expanding.push_back(&treeCell);
    // Removes the cell on every way out, exceptions included; a cell left behind would look like a
    // circle at its next expansion.
    struct Leave {
        std::vector<const TreeCell*>& expanding;
        ~Leave() { expanding.pop_back(); }
    } leave{_expanding};
    try {
        std::string formula = treeCell.Formula;
        // The degree sign turns into a factor, so 45° ends as "45 * (PI / 180)". It must come
        // before the parentheses are spaced out, as it brings its own.
        formula = text::Replace(formula, "\u00b0", " * (PI / 180) ");
        formula = text::Replace(formula, "(", " ( ");
        formula = text::Replace(formula, ")", " ) ");
        // A comma travels as ") (" until the first entry of kTidy turns it back: "max(2, 3)" is
        // split as "max ( 2 ) ( 3 )" and ends as "max(2 , 3)".
        formula = text::Replace(formula, ",", " ) (");
        // With single spaces only, the split below yields no empty tokens, except the one that an
        // empty formula gives.
        while (text::Contains(formula, "  ")) {
            formula = text::Replace(formula, "  ", " ");
        }
        formula = text::Trim(formula);
        std::vector<std::string> tokens;
        for (std::size_t start = 0; start <= formula.size();) {
            const auto space = formula.find(' ', start);
            tokens.push_back(formula.substr(start, space - start));
            if (space == std::string::npos) {
                break;
            }
            start = space + 1;
        }
        for (auto& token : tokens) {
            const auto trimmed = text::Trim(token);
            bool isUnit = false;
            for (const auto& unit : math::Units::Items()) {
                if (unit.Symbol() == trimmed) {
                    // A unit becomes a multiplication: for a unit x with factor 0.5, "5 x" turns
                    // into "5 * 0.5". A factor of 1 is dropped. Units are tested first, so a token
                    // equal to a unit symbol is not looked up as a name.
                    token = unit.Factor() != "1" ? "* " + unit.Factor() : "";
                    isUnit = true;
                    break;
                }
            }
            if (isUnit) {
                continue;
            }
            std::string joined;
            std::size_t start = 0;
            while (true) {
                const auto dot = token.find('.', start);
                std::string part = token.substr(start, dot - start);
                std::size_t k = 0;
                // The position of a key in the sorted map selects the entry of Sp3DAttributes, so
                // that list must follow the key order: with keys "A" and "B", part "B" takes entry
                // 1. A key beyond the end of the list leaves the part unchanged.
                for (const auto& [key, mapped] : SdAttributeMapping) {
                    if (part == key && k < Sp3DAttributes.size()) {
                        part = Sp3DAttributes[k] + (math::Base::VersionNumber() == 1998 ? "" : ".Value");
                        break;
                    }
                    ++k;
                }
                joined += (start == 0 ? "" : ".") + part;
                if (dot == std::string::npos) {
                    break;
                }
                start = dot + 1;
            }
            token = joined;
            // A loop is not expanded: its name alone stays in the text, as its value differs from
            // pass to pass.
            if (const auto* named = GetTreeCell(token); named != nullptr && named->NodeType == "ForLoop") {
                token = text::LastSegment(token);
            } else if (token.starts_with("Project.") || token.starts_with("Geometry.")) {
                // Goes through the overload below back into this method, where _expanding stops
                // circles and overlong chains.
                token = GetStringValue(token);
            }
        }
        std::string result;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            result += (i == 0 ? "" : " ") + tokens[i];
        }
        // The order matters: ") (" must become a comma before the spaces around parentheses go,
        // and the operator entries then restore the spaces that removal took, so ")*" is ") *"
        // again.
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTidy = {
            {{") (", ","},
             {"Parameters.", ""},
             {"true", "1"},
             {"false", "0"},
             {" (", "("},
             {"( ", "("},
             {") ", ")"},
             {" )", ")"},
             {")*", ") *"},
             {")/", ") /"},
             {")-", ") -"},
             {")+", ") +"},
             {"*(", "* ("},
             {"/(", "/ ("},
             {"-(", "- ("},
             {"+(", "+ ("},
             {"(- ", "(-"}}};
        for (const auto& [from, to] : kTidy) {
            result = text::Replace(result, from, to);
        }
        // A leading minus is joined to its operand: "- 5" becomes "-5".
        if (result.starts_with("- ")) {
            result.erase(1, 1);
        }
        return result;
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception);
        return {};
    }
}

// Finds the node and wraps its expansion in parentheses, which keeps precedence when the text is
// inserted elsewhere: L1 = "a + b" within "L1 * 2" must count as "(a + b) * 2". A missing node
// gives empty text, not an error.
std::string Symbol::GetStringValue(const std::string& expression) {
    try {
        std::string key = expression;
        // A key containing ";" is looked up exactly as given. Others may be short: "L1" is tried
        // as "Project.Symbol.L1", then as "Project.Symbol.Parameters.L1".
        if (!text::Contains(key, ";")) {
            if (!key.starts_with("Project.") && !math::Helper::IsNumeric(key)) {
                key = "Project.Symbol." + key;
            }
            if (Tree.GetById(key) == nullptr) {
                key = text::Replace(key, "Project.Symbol.", "Project.Symbol.Parameters.");
            }
        }
        auto* row = Tree.GetById(key);
        if (row == nullptr || row->AttachedTreeCell() == nullptr) {
            return {};
        }
        return "(" + text::Trim(GetStringValue(*row->AttachedTreeCell())) + ")";
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception);
        return {};
    }
}

}  // namespace qzr::symbols
