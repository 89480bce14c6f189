#pragma once

// Code lists of the definition workbook: the fixed values of a code-list custom attribute with their
// colours and line-width factors, and the linked lists that narrow one attribute's values by the values of
// its predecessors.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "math/types/Color.h"
#include "shared/collections/TreeNode.h"

namespace qzr::shared {
class IExcelElement;
}

namespace qzr::attributes {

class CodeList;

struct CodeListEntry {
    const CodeList* Owner = nullptr;
    std::string Value;
    std::string Key;
    std::optional<math::types::Color> Color;
    float LineWidthFactor = 0.0F;

    const std::string& ToString() const { return Value; }
    // Two blanks and the value; with a colour a rich-text coloured block, a blank and the value.
    std::string GetLabelWithColor() const;
};

// Entries are the same when their values are, letter for letter (colours and keys aside): the test of
// the linked lists' narrowing and of every set of entries.
struct CodeListEntryComparer {
    static bool Predicate(const CodeListEntry& x, const CodeListEntry& y) { return x.Value == y.Value; }
    bool operator()(const std::shared_ptr<CodeListEntry>& x, const std::shared_ptr<CodeListEntry>& y) const {
        return x == y || (x && y && Predicate(*x, *y));
    }
    std::size_t operator()(const std::shared_ptr<CodeListEntry>& entry) const {
        return entry ? std::hash<std::string>()(entry->Value) : 0;
    }
};

class CodeList {
public:
    explicit CodeList(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::vector<std::shared_ptr<CodeListEntry>> Entries;

    // The first entry of exactly this value; null when there is none.
    const CodeListEntry* Find(const std::string& value) const;
    std::shared_ptr<CodeListEntry> Add(std::string value, std::optional<math::types::Color> color = {},
                                       float lineWidthFactor = 0.0F);
};

// "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" or a colour name (trimmed text); none for anything else.
std::optional<math::types::Color> ParseHtmlColor(std::string_view text);

struct CustomAttributeCodeListExcelColumnHeaders {
    static constexpr const char* Name = "Name";
    static constexpr const char* Value = "Value";
    static constexpr const char* Color = "Color";
    static constexpr const char* LineWidthFactor = "Line_Width_Factor";
    static std::vector<std::string> ColumnHeaders() { return {Name, Value, Color, LineWidthFactor}; }
};

struct CustomAttributeCodeListExcelLine {
    std::optional<std::string> Name;
    std::optional<std::string> Value;
    std::optional<std::string> Color;
    std::optional<std::string> LineWidthFactor;
    std::int32_t LineNumber = 0;
};

// A tree of code-list entries whose root holds none: depth d holds the values of the sheet's d-th column,
// a path from the root is one allowed combination.
class LinkedCodeListTree {
public:
    using Node = shared::TreeNode<std::shared_ptr<CodeListEntry>>;
    explicit LinkedCodeListTree(std::string name);

    std::string Name;
    std::shared_ptr<Node> Root;
    std::vector<const CodeList*> Related;
    // The sheet's own lists, one per column.
    std::vector<std::shared_ptr<CodeList>> ColumnLists;

    // Every given list is related to this tree.
    bool IsSuperset(const std::vector<const CodeList*>& lists) const;
    // For every path of values (from the topmost predecessor down) the entries one level below; the
    // entries common to all paths, by value, in first-seen order. An empty list of paths is an
    // base::ArgumentError naming "graph".
    std::vector<std::shared_ptr<CodeListEntry>> GetFilteredEntries(
        const std::vector<std::vector<std::optional<std::string>>>& graphs) const;
    // The tree as printed: one line per node.
    std::string Print() const;
};

// The sheets of a definition workbook that hold code lists.
struct CodeListSheets {
    // The "CodeList" sheet; none without it. Failures are logged.
    static std::vector<CustomAttributeCodeListExcelLine> ParseCodeList(shared::IExcelElement& file);
    // Every sheet whose name begins with "LinkedCodeList", in workbook order.
    static std::vector<std::shared_ptr<LinkedCodeListTree>> ParseLinkedCodeLists(shared::IExcelElement& file,
                                                                                 bool debugPrint);
};

// The code lists of a read workbook, merged with the lists its linked sheets bring.
class CodeListBuilder {
public:
    CodeListBuilder(const std::vector<CustomAttributeCodeListExcelLine>& lines,
                    const std::vector<std::shared_ptr<LinkedCodeListTree>>& trees);

    std::vector<std::shared_ptr<CodeList>> Result;
    std::vector<std::string> Errors;

private:
    std::shared_ptr<CodeList> FindList(const std::string& name) const;
};

}  // namespace qzr::attributes
