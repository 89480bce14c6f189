#pragma once

// One parameter of a symbol tree: its formula, its evaluated value, the item record it owns and the cells
// its formula depends on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qzr::math {

class Body;
class TreeRow;

class TreeCell {
public:
    // Expands the cell's formula into code text.
    using GetStringValue = std::function<std::string(TreeCell&)>;

    TreeCell();
    explicit TreeCell(GetStringValue getStringValue);
    // Stores the value as NumericValue (apostrophes removed).
    explicit TreeCell(const std::string& numericValue);
    ~TreeCell();
    TreeCell(const TreeCell&) = delete;
    TreeCell& operator=(const TreeCell&) = delete;

    // The cell of the parent node; null for the root.
    TreeCell* Parent = nullptr;
    // The node's type word from the workbook ("Parameter", "Box", "ForLoop", ...).
    std::string NodeType;
    // 0 by default, 1 for a shape node, 2 for a node found not to be geometry.
    std::int32_t Checked = 0;
    // The row that shows this cell (it owns the cell).
    math::TreeRow* TreeRow = nullptr;
    std::vector<TreeCell*> Precedents;
    std::vector<TreeCell*> Children;
    std::vector<TreeCell*> Dependents;
    GetStringValue _getStringValue;

    std::string Quantity;
    std::string NumberFormat;
    std::string Space;
    std::string Symbol;
    std::string Status;
    std::string Formula;

    // Nothing here moves the loop position, so every value, body and flag is the one at position 0.
    std::int32_t ForLoopPosition() const { return 0; }

    // Throws base::KeyNotFoundError when the cell never received a value.
    const std::string& NumericValue() const;
    bool HasNumericValue() const;
    // Every apostrophe is removed: text values arrive quoted.
    void SetNumericValue(const std::string& value);

    // The item record at the loop position, owned by the cell; null when there is none.
    math::Body* Body() const;
    void SetBody(std::unique_ptr<math::Body> body);

    bool Evaluated() const;
    void SetEvaluated(bool value);
    std::int32_t EvaluatedDictionaryCount() const { return static_cast<std::int32_t>(_evaluated.size()); }
    // Sets the flags of the positions 0 .. count - 1.
    void SetEvaluatedDictionaryClear(bool value);

    // The display text of the value in the cell's unit and number format; sets Status ("!" for an error,
    // an unknown aspect or an empty distance or angle, "" otherwise). An aspect value that is not a whole
    // number is a base::FormatError.
    std::string FormattedValue();

    // The attached row's Id; none without a row.
    std::optional<std::string> Key() const;

    // Marks this cell and, transitively, every evaluated dependent as out of date. A cell already out of
    // date is not entered again, which also ends reference cycles.
    void SetDependentNodesEvaluatedFalse();
    // Leaves the dependents lists of the precedents and forgets the precedents; the own dependents stay.
    void CleanPrecedentsAndDependentsList();

private:
    std::map<std::int32_t, std::string> _numericValue;
    std::map<std::int32_t, std::unique_ptr<math::Body>> _body;
    std::map<std::int32_t, bool> _evaluated;
};

}  // namespace qzr::math
