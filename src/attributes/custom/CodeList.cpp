/*
 * Reads lists of values, with optional colors and line widths, from spreadsheet sheets and joins
 * them by name. ParseCodeList turns the flat sheet into lines, and ParseLinkedCodeLists turns each
 * sheet of dependent columns into a tree with one list per column. CodeListBuilder takes both
 * results, builds lists from the lines first and then merges the trees' lists into them. Lists and
 * tree nodes can share entries, so a color set through one shows in the other. GetFilteredEntries
 * walks a tree to find the entries that fit earlier choices.
 */
#include "attributes/custom/CodeList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "math/types/Color32.h"
#include "shared/colors/ColorHelper.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::attributes {

namespace {

// Keys must be lower case, because ParseHtmlColor lowers the text before the lookup. The table is
// built at the first call and then kept.
const std::unordered_map<std::string, math::types::Color>& NamedColors() {
    static const std::unordered_map<std::string, math::types::Color> names = [] {
        std::unordered_map<std::string, math::types::Color> table;
        const auto add = [&table](const char* name, int r, int g, int b) {
            table[name] = math::types::Color(static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
                                             static_cast<float>(b) / 255.0F, 1.0F);
        };
        add("red", 255, 0, 0);
        add("cyan", 0, 255, 255);
        add("aqua", 0, 255, 255);
        add("blue", 0, 0, 255);
        add("darkblue", 0, 0, 160);
        add("lightblue", 173, 216, 230);
        add("purple", 128, 0, 128);
        add("yellow", 255, 255, 0);
        // Full green goes by "lime"; "green" below is the half-bright 0, 128, 0.
        add("lime", 0, 255, 0);
        add("fuchsia", 255, 0, 255);
        add("magenta", 255, 0, 255);
        add("white", 255, 255, 255);
        add("silver", 192, 192, 192);
        add("grey", 128, 128, 128);
        add("gray", 128, 128, 128);
        add("black", 0, 0, 0);
        add("orange", 255, 165, 0);
        add("brown", 165, 42, 42);
        add("maroon", 128, 0, 0);
        add("green", 0, 128, 0);
        add("olive", 128, 128, 0);
        add("navy", 0, 0, 128);
        add("teal", 0, 128, 128);
        return table;
    }();
    return names;
}

// A float in the invariant form ("0.5" everywhere, whatever the user's locale); 0 for anything else.
float ParseInvariantFloat(const std::optional<std::string>& text) {
    if (!text) {
        return 0.0F;
    }
    const std::string trimmed = core::Utf8::Trim(*text);
    float value = 0.0F;
    const char* begin = trimmed.data();
    const char* end = trimmed.data() + trimmed.size();
    // from_chars refuses a leading plus, so it is stepped over: "+0.5" reads as 0.5.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be a number. "0,5" stops at the comma and "2 mm" at the blank, so both
    // give 0, as does "inf".
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return 0.0F;
    }
    return value;
}

std::optional<std::string> CellText(shared::IExcelElement& file, std::int32_t row, std::int32_t column) {
    if (column < 0) {
        return std::nullopt;
    }
    return file.GetValue(row, column);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::Utf8::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Takes "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a name from the table. Empty text and
// unreadable text both give an empty optional, so a caller that must tell them apart checks the
// text itself.
std::optional<math::types::Color> ParseHtmlColor(std::string_view raw) {
    const std::string text = core::Utf8::Trim(raw);
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.front() != '#') {
        const auto& names = NamedColors();
        const auto it = names.find(core::Utf8::ToLowerInvariant(text));
        if (it == names.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    const std::string_view digits = std::string_view(text).substr(1);
    std::vector<int> values;
    for (char c : digits) {
        const int digit = base::Ascii::HexValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        values.push_back(digit);
    }
    // Alpha starts at 255, so forms without an alpha digit come out opaque.
    std::array<int, 4> channels{0, 0, 0, 255};
    if (values.size() == 3 || values.size() == 4) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Doubles the digit: "#f80" gives 15 * 17 = 255, 8 * 17 = 136 and 0, the same as
            // "#ff8800".
            channels[i] = values[i] * 17;
        }
    } else if (values.size() == 6 || values.size() == 8) {
        for (std::size_t i = 0; i < values.size() / 2; ++i) {
            // Two digits make one byte: in "#ff8000" the pairs give 15 * 16 + 15 = 255, 8 * 16 + 0
            // = 128 and 0.
            channels[i] = values[2 * i] * 16 + values[2 * i + 1];
        }
    } else {
        return std::nullopt;
    }
    return math::types::Color(
        static_cast<float>(channels[0]) / 255.0F, static_cast<float>(channels[1]) / 255.0F,
        static_cast<float>(channels[2]) / 255.0F, static_cast<float>(channels[3]) / 255.0F);
}

std::string CodeListEntry::GetLabelWithColor() const {
    // Two blanks take the place of the block and the blank after it, which keeps the values
    // roughly aligned.
    if (!Color) {
        return "  " + Value;
    }
    const std::string hex = shared::ColorHelper::GetHexFromColor(math::types::Color32(*Color), false);
    return "<color=" + hex + ">\u2589</color> " + Value;
}

// Compares in exact letter case and returns the first match, or null. The pointer is good only
// while something keeps that entry alive.
const CodeListEntry* CodeList::Find(const std::string& value) const {
    for (const auto& entry : Entries) {
        if (entry->Value == value) {
            return entry.get();
        }
    }
    return nullptr;
}

std::shared_ptr<CodeListEntry> CodeList::Add(std::string value, std::optional<math::types::Color> color,
                                             float lineWidthFactor) {
    auto entry = std::make_shared<CodeListEntry>();
    // A plain pointer that does not keep the list alive, so it must not be followed once the list
    // is gone.
    entry->Owner = this;
    entry->Key = value;
    entry->Value = std::move(value);
    entry->Color = color;
    entry->LineWidthFactor = lineWidthFactor;
    Entries.push_back(entry);
    return entry;
}

LinkedCodeListTree::LinkedCodeListTree(std::string name)
    : Name(std::move(name)), Root(std::make_shared<Node>(nullptr)) {}

// Compares by address, so two lists of the same name are different here. An empty input counts as
// covered.
bool LinkedCodeListTree::IsSuperset(const std::vector<const CodeList*>& lists) const {
    return std::all_of(lists.begin(), lists.end(), [this](const CodeList* list) {
        return std::find(Related.begin(), Related.end(), list) != Related.end();
    });
}

// Each path gives one value per column from the left, and the result is what can come next on all
// of the paths. With A over x and y, and B over x, the path {A} gives x and y, and {B} gives x;
// together they give x if the comparer holds the two x entries equal. A path without levels gives
// the entries of the first column.
std::vector<std::shared_ptr<CodeListEntry>> LinkedCodeListTree::GetFilteredEntries(
    const std::vector<std::vector<std::optional<std::string>>>& graphs) const {
    if (graphs.empty()) {
        throw base::ArgumentError("The list of paths is empty (Parameter 'graph')");
    }
    std::vector<std::vector<std::shared_ptr<CodeListEntry>>> results;
    for (const auto& levels : graphs) {
        std::vector<const Node*> nodes;
        for (const auto& child : Root->Children()) {
            nodes.push_back(child.get());
        }
        for (const auto& level : levels) {
            std::vector<const Node*> next;
            for (const Node* node : nodes) {
                // A level without a value matches no node, so its whole path yields no entries.
                if (level && node->Value() && node->Value()->Value == *level) {
                    for (const auto& child : node->Children()) {
                        next.push_back(child.get());
                    }
                }
            }
            nodes = std::move(next);
        }
        std::vector<std::shared_ptr<CodeListEntry>> entries;
        for (const Node* node : nodes) {
            if (node->Value()) {
                entries.push_back(node->Value());
            }
        }
        results.push_back(std::move(entries));
    }
    const CodeListEntryComparer same;
    std::vector<std::shared_ptr<CodeListEntry>> result;
    std::unordered_set<std::shared_ptr<CodeListEntry>, CodeListEntryComparer, CodeListEntryComparer> seen(
        0, same, same);
    // The first path sets the order of the result. With a single path, only repeats are dropped.
    for (const auto& entry : results.front()) {
        const bool everywhere = std::all_of(results.begin() + 1, results.end(), [&](const auto& other) {
            return std::any_of(other.begin(), other.end(),
                               [&](const auto& candidate) { return same(candidate, entry); });
        });
        if (everywhere && seen.insert(entry).second) {
            result.push_back(entry);
        }
    }
    return result;
}

std::string LinkedCodeListTree::Print() const {
    std::string text;
    Root->PrintPretty("", true, text);
    return text;
}

// A missing sheet or a failure while reading the headers gives no lines, while a failure in a row
// costs that row alone.
std::vector<CustomAttributeCodeListExcelLine> CodeListSheets::ParseCodeList(shared::IExcelElement& file) {
    std::vector<CustomAttributeCodeListExcelLine> lines;
    if (!file.SetActive("CodeList")) {
        return lines;
    }
    std::int32_t name = -1;
    std::int32_t value = -1;
    std::int32_t color = -1;
    std::int32_t width = -1;
    std::int32_t rows = 0;
    try {
        const shared::ExcelHelper helper(file);
        name = helper.GetColumnIndex(CustomAttributeCodeListExcelColumnHeaders::Name);
        value = helper.GetColumnIndex(CustomAttributeCodeListExcelColumnHeaders::Value);
        color = helper.GetColumnIndex(CustomAttributeCodeListExcelColumnHeaders::Color);
        width = helper.GetColumnIndex(CustomAttributeCodeListExcelColumnHeaders::LineWidthFactor);
        rows = file.CellRangeRows();
    } catch (const std::exception& error) {
        core::Logger().LogError("Codelist tab could not be parsed: Missing header values");
        core::Logger().LogError(error.what());
        return lines;
    }
    for (std::int32_t row = 1; row < rows; ++row) {
        try {
            if (!file.RowHasValue(row)) {
                continue;
            }
            CustomAttributeCodeListExcelLine line;
            line.Name = CellText(file, row, name);
            line.Value = CellText(file, row, value);
            line.Color = CellText(file, row, color);
            line.LineWidthFactor = CellText(file, row, width);
            line.LineNumber = row + 1;
            lines.push_back(std::move(line));
        } catch (const std::exception& error) {
            core::Logger().LogError("CustomAttributes: Parsing Codelist failed at line " +
                                    std::to_string(row + 1));
            core::Logger().LogError(error.what());
        }
    }
    return lines;
}

std::vector<std::shared_ptr<LinkedCodeListTree>> CodeListSheets::ParseLinkedCodeLists(
    shared::IExcelElement& file, bool debugPrint) {
    std::vector<std::shared_ptr<LinkedCodeListTree>> trees;
    std::vector<std::string> names;
    // Names are gathered first, so the loop over the worksheets is over before the active sheet
    // changes.
    for (const auto& sheet : file.Worksheets()) {
        if (StartsWithIgnoreCase(sheet.Name(), "LinkedCodeList")) {
            names.push_back(sheet.Name());
        }
    }
    for (const auto& sheetName : names) {
        // A sheet that cannot be made active ends the reading; trees from earlier sheets are still
        // returned.
        if (!file.SetActive(sheetName)) {
            break;
        }
        auto tree = std::make_shared<LinkedCodeListTree>(sheetName);
        trees.push_back(tree);
        // One list per header cell up to the first absent one; a blank header keeps its column with a list
        // of its own so that the later columns still meet their lists.
        std::vector<std::shared_ptr<CodeList>> columns;
        for (std::int32_t column = 0;; ++column) {
            const auto header = file.GetValue(0, column);
            if (!header) {
                break;
            }
            columns.push_back(std::make_shared<CodeList>(core::Utf8::Trim(*header)));
        }
        tree->ColumnLists = columns;
        const std::int32_t rows = file.CellRangeRows();
        if (columns.empty() || rows <= 1) {
            continue;
        }
        using Node = LinkedCodeListTree::Node;
        // Finds the node of (parent, text) among the nodes made so far, and each column's values, so that
        // a sheet of many rows reads in time linear in its cells. Nothing is kept per row: the sheet's
        // last row may lie far below the rows that hold values.
        std::unordered_map<std::string, std::shared_ptr<Node>> byParentAndText;
        std::vector<std::unordered_set<std::string>> listed(columns.size());
        std::string print;
        // Turns a row into a path down the tree, one node per column, reusing nodes it shares with
        // earlier rows. Rows A|x, A|y and B|x make one A node with children x and y, and a B node
        // with an x of its own. For a blank row all texts are empty and the sheet is not asked.
        const auto readRow = [&](std::int32_t row, bool blank) {
            std::shared_ptr<Node> parent;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                std::string text;
                if (!blank) {
                    text = file.GetValue(row, static_cast<std::int32_t>(c)).value_or("");
                }
                const Node* parentNode = parent ? parent.get() : tree->Root.get();
                // The parent's address goes in front as bytes of fixed length, so equal texts
                // under different parents get different keys. The nodes stay alive during the
                // read, so no address is reused.
                std::string key(reinterpret_cast<const char*>(&parentNode), sizeof parentNode);
                key += text;
                std::shared_ptr<Node>& node = byParentAndText[key];
                if (!node) {
                    CodeList& list = *columns[c];
                    auto entry = std::make_shared<CodeListEntry>();
                    entry->Owner = &list;
                    entry->Value = text;
                    entry->Key = text;
                    // The column's list takes each text once: for the rows above, the second list
                    // holds x and y, and the entry of B's x belongs only to its node.
                    if (listed[c].insert(text).second) {
                        list.Entries.push_back(entry);
                    }
                    node = std::make_shared<Node>(entry);
                    (parent ? parent : tree->Root)->AddChild(node);
                }
                if (debugPrint) {
                    print += node->Value()->Value;
                    print += "|";
                }
                parent = node;
            }
            if (debugPrint) {
                print += "\n";
            }
        };
        bool blankReadOnce = false;
        bool afterBlank = false;
        for (std::int32_t row = 1; row < rows; ++row) {
            if (!file.RowHasValue(row)) {
                afterBlank = true;
                continue;
            }
            // A blank row counts only when a row with values follows, so blank rows at the end add
            // nothing. Reading it before that row keeps the nodes in sheet order. Later blank rows
            // would only find the same empty nodes, so one read is enough.
            if (afterBlank && !blankReadOnce) {
                blankReadOnce = true;
                readRow(row - 1, true);
            }
            afterBlank = false;
            readRow(row, false);
        }
        if (debugPrint) {
            core::Logger().Log(print);
        }
    }
    return trees;
}

// Matches in any letter case; the first such list in Result wins, and null means none.
std::shared_ptr<CodeList> CodeListBuilder::FindList(const std::string& name) const {
    for (const auto& list : Result) {
        if (core::Utf8::EqualsIgnoreCase(list->Name, name)) {
            return list;
        }
    }
    return nullptr;
}

// Changes the given trees too: it fills their Related and sets colors on their entries. Lines come
// first, so colors from the flat sheet win over those of a linked column of the same name.
CodeListBuilder::CodeListBuilder(const std::vector<CustomAttributeCodeListExcelLine>& lines,
                                 const std::vector<std::shared_ptr<LinkedCodeListTree>>& trees) {
    std::optional<std::string> currentName;
    const auto error = [this](std::int32_t line, const std::string& message) {
        Errors.push_back(core::Format("CodeList - Skipped line {0}: {1}", line, message));
    };
    for (const auto& line : lines) {
        if (!line.Name && !line.Value && !line.Color) {
            continue;
        }
        // An absent or empty name carries on the last one: Material with Steel, then a line with
        // just Wood, puts both in Material. Before any name is known, the line is reported
        // instead.
        std::optional<std::string> name = line.Name && !line.Name->empty() ? line.Name : currentName;
        if (!name) {
            error(line.LineNumber, "Failed at extracting Name");
            continue;
        }
        auto list = FindList(*name);
        if (!list) {
            list = std::make_shared<CodeList>(*name);
            Result.push_back(list);
        }
        const std::string colorText = line.Color ? core::Utf8::Trim(*line.Color) : std::string();
        const auto color = ParseHtmlColor(colorText);
        // Added before the color is judged, so an unreadable color leaves the entry in place
        // without one and records an error.
        list->Add(line.Value.value_or(""), color, ParseInvariantFloat(line.LineWidthFactor));
        if (!colorText.empty() && !color) {
            error(line.LineNumber, "Color could not be parsed:" + *line.Color);
        }
        currentName = name;
    }
    // The first entry of each value of a list that linked entries are merged into, kept as entries are
    // added, so that each node finds its namesake at once.
    std::unordered_map<const CodeList*, std::unordered_map<std::string, const CodeListEntry*>> firstEntries;
    // Indexes a list at its first use. try_emplace keeps what is there, so the first of several
    // equal values counts, as in CodeList::Find. Entries added to the list later must go into the
    // index too, as the merge below does.
    const auto firstOf = [&firstEntries](const CodeList& list) -> auto& {
        auto [found, added] = firstEntries.try_emplace(&list);
        if (added) {
            for (const auto& entry : list.Entries) {
                found->second.try_emplace(entry->Value, entry.get());
            }
        }
        return found->second;
    };
    for (const auto& tree : trees) {
        // The list each column's entries go to, settled at the column's first node: a later node of the
        // column finds the same list, its entries already merged.
        std::unordered_map<const CodeList*, std::shared_ptr<CodeList>> targets;
        std::function<void(const LinkedCodeListTree::Node&)> visit =
            [&](const LinkedCodeListTree::Node& node) {
                for (const auto& child : node.Children()) {
                    const auto& entry = child->Value();
                    const CodeList* own = entry->Owner;
                    // first is true only at the first node of a column; the name search and the
                    // merge of its list happen just then.
                    auto [settled, first] = targets.try_emplace(own);
                    if (first) {
                        settled->second = FindList(own->Name);
                    }
                    std::shared_ptr<CodeList> target = settled->second;
                    if (!target) {
                        for (const auto& column : tree->ColumnLists) {
                            if (column.get() == own) {
                                target = column;
                            }
                        }
                        settled->second = target;
                        Result.push_back(target);
                        // Related holds the lists by the addresses they have in Result, which is
                        // what IsSuperset compares.
                        tree->Related.push_back(target.get());
                    } else if (target.get() != own) {
                        auto& entries = firstOf(*target);
                        if (first) {
                            if (std::find(tree->Related.begin(), tree->Related.end(), target.get()) ==
                                tree->Related.end()) {
                                tree->Related.push_back(target.get());
                            }
                            for (const auto& ownEntry : own->Entries) {
                                // If the target has a red Steel and the column lists Steel and
                                // Wood, Wood is appended and the column's Steel turns red. An
                                // absent color is copied as well.
                                auto [existing, fresh] = entries.try_emplace(ownEntry->Value, ownEntry.get());
                                if (fresh) {
                                    target->Entries.push_back(ownEntry);
                                } else {
                                    ownEntry->Color = existing->second->Color;
                                }
                            }
                        }
                        // Needed at later nodes too: a text repeated under another parent has its
                        // own entry, which is not in the column's list and so not reached by the
                        // loop above.
                        if (const auto existing = entries.find(entry->Value); existing != entries.end()) {
                            entry->Color = existing->second->Color;
                        }
                    } else if (first && std::find(tree->Related.begin(), tree->Related.end(), target.get()) ==
                                            tree->Related.end()) {
                        tree->Related.push_back(target.get());
                    }
                    // settled must not be used after this call, since the recursion can add to
                    // targets and a rehash would invalidate the iterator.
                    visit(*child);
                }
            };
        visit(*tree->Root);
    }
}

}  // namespace qzr::attributes
