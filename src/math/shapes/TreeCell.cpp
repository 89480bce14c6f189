#include "math/shapes/TreeCell.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Aspect.h"
#include "math/shapes/Body.h"
#include "math/shapes/TreeRow.h"
#include "math/text/NumberText.h"
#include "math/units/Units.h"

namespace qzr::math {

TreeCell::TreeCell() {
    _evaluated[ForLoopPosition()] = false;
}

TreeCell::TreeCell(GetStringValue getStringValue) : TreeCell() {
    _getStringValue = std::move(getStringValue);
}

TreeCell::TreeCell(const std::string& numericValue) : TreeCell() {
    SetNumericValue(numericValue);
}

TreeCell::~TreeCell() = default;

const std::string& TreeCell::NumericValue() const {
    const auto it = _numericValue.find(ForLoopPosition());
    if (it == _numericValue.end()) {
        throw base::KeyNotFoundError("The cell has no value at loop position " +
                                     std::to_string(ForLoopPosition()));
    }
    return it->second;
}

bool TreeCell::HasNumericValue() const {
    return _numericValue.contains(ForLoopPosition());
}

void TreeCell::SetNumericValue(const std::string& value) {
    std::string text = value;
    std::erase(text, '\'');
    _numericValue[ForLoopPosition()] = std::move(text);
}

Body* TreeCell::Body() const {
    const auto it = _body.find(ForLoopPosition());
    return it == _body.end() ? nullptr : it->second.get();
}

void TreeCell::SetBody(std::unique_ptr<math::Body> body) {
    _body[ForLoopPosition()] = std::move(body);
}

bool TreeCell::Evaluated() const {
    const auto it = _evaluated.find(ForLoopPosition());
    return it != _evaluated.end() && it->second;
}

void TreeCell::SetEvaluated(bool value) {
    _evaluated[ForLoopPosition()] = value;
}

void TreeCell::SetEvaluatedDictionaryClear(bool value) {
    const auto count = static_cast<std::int32_t>(_evaluated.size());
    for (std::int32_t key = 0; key < count; ++key) {
        _evaluated[key] = value;
    }
}

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string TreeCell::FormattedValue() {
    const std::string v = HasNumericValue() ? NumericValue() : std::string();
    if (v.starts_with("Error")) {
        Status = "!";
        return v;
    }
    if (v.find('\'') != std::string::npos) {
        return v.substr(1);
    }
    if (Quantity == "Aspect") {
        Status = "";
        const auto trimmed = Helper::IsNumeric(v) ? Helper::DoubleParseInvariant(v) : 0.5;
        if (trimmed != static_cast<double>(static_cast<std::int32_t>(trimmed))) {
            throw base::FormatError("The aspect value '" + v + "' is not a whole number");
        }
        const auto it = Aspect::List.find(static_cast<std::int32_t>(trimmed));
        if (it != Aspect::List.end()) {
            return it->second;
        }
        Status = "!";
        return "Unknown aspect";
    }
    if (Quantity == "logical value") {
        Status = "";
        if (Helper::IsNumeric(v)) {
            return Helper::DoubleParseInvariant(v) == 0.0 ? "False" : "True";
        }
        return v;
    }
    std::string text = Units::ConvertFromBase(v, Symbol);
    if (Quantity == "time zone") {
        text = FormatDouble(Helper::DoubleParseInvariant(text) / 86400.0) + Space + Symbol;
    } else if (Helper::IsNumeric(text)) {
        text = FormatDouble(Helper::DoubleParseInvariant(text), NumberFormat) + Space + Symbol;
    }
    ReplaceAll(text, "^(-1)", "-\u00b9");
    ReplaceAll(text, "^(-2)", "-\u00b2");
    ReplaceAll(text, "^(-3)", "-\u00b3");
    ReplaceAll(text, "^2", "\u00b2");
    ReplaceAll(text, "^3", "\u00b3");
    ReplaceAll(text, "*", "\u00b7");
    if (v.empty() && (Quantity == "Distance" || Quantity == "plane angle")) {
        Status = "!";
        return "Formula not solvable";
    }
    Status = "";
    return text;
}

std::optional<std::string> TreeCell::Key() const {
    if (TreeRow == nullptr) {
        return std::nullopt;
    }
    return TreeRow->Id();
}

void TreeCell::SetDependentNodesEvaluatedFalse() {
    const auto markOutOfDate = [](TreeCell& cell) {
        if (cell._evaluated.size() > 1) {
            cell.SetEvaluatedDictionaryClear(false);
        } else {
            cell.SetEvaluated(false);
        }
    };
    // A worklist instead of recursion: dependency chains of large symbols are deep.
    std::vector<TreeCell*> pending{this};
    markOutOfDate(*this);
    while (!pending.empty()) {
        TreeCell* cell = pending.back();
        pending.pop_back();
        for (TreeCell* dependent : cell->Dependents) {
            if (dependent != nullptr && dependent->Evaluated()) {
                markOutOfDate(*dependent);
                pending.push_back(dependent);
            }
        }
    }
}

void TreeCell::CleanPrecedentsAndDependentsList() {
    for (TreeCell* precedent : Precedents) {
        if (precedent == nullptr) {
            continue;
        }
        auto& dependents = precedent->Dependents;
        const auto it = std::find(dependents.begin(), dependents.end(), this);
        if (it != dependents.end()) {
            dependents.erase(it);
        }
    }
    Precedents.clear();
}

}  // namespace qzr::math
