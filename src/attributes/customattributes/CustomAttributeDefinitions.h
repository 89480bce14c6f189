/*
 * Carries custom attribute definitions from workbook cells to checked objects.
 * CustomAttributeExcelReader gathers the sheets of one workbook into a
 * CustomAttributeExcelReaderResult, in which a definition is still a line of optional texts.
 * CustomAttributeDefinitionBuilder takes such lines together with the code lists and the known
 * attribute keys and leaves its definitions and messages in public lists. It needs no workbook,
 * just the lines, so reading and building meet only in the line type. The free Parse functions
 * turn a single text into an enumeration value.
 */
#pragma once

// The definition workbook of the custom attributes of one source: its "Definition", "Filter", "CodeList",
// "LinkedCodeList…" and "Meta" sheets, and the builder that checks the definition lines and turns them
// into definitions, with its numbered messages.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/custom/CodeList.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/search/SearchFilterWorkbook.h"
#include "shared/collections/StringComparer.h"

namespace qzr::shared {
class IExcelElement;
}

namespace qzr::attributes {

struct CustomAttributeExcelColumnHeaders {
    static constexpr const char* Id = "Id";
    static constexpr const char* Name = "Name";
    static constexpr const char* SourceAttribute = "SourceAttribute";
    static constexpr const char* TargetAttribute = "TargetAttribute";
    static constexpr const char* Filter = "Filter";
    static constexpr const char* DataType = "DataType";
    static constexpr const char* DefaultValue = "DefaultValue";
    static constexpr const char* Parameter1 = "Parameter1";
    static constexpr const char* Parameter2 = "Parameter2";
    static constexpr const char* Parameter3 = "Parameter3";
    static constexpr const char* ReadOnly = "ReadOnly";
    static constexpr const char* AutoLabeling_Filter = "AutoLabeling_Filter";
    // Written out by hand in the order of the constants, so a new header constant reaches the
    // callers of this list only when it is added here as well.
    static std::vector<std::string> ColumnHeaders() {
        return {Id,           Name,       SourceAttribute, TargetAttribute, Filter,   DataType,
                DefaultValue, Parameter1, Parameter2,      Parameter3,      ReadOnly, AutoLabeling_Filter};
    }
};

// One row of the "Definition" sheet; cell texts trimmed, an empty cell none (DefaultValue: empty text).
struct CustomAttributeExcelLine {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> SourceAttribute;
    std::optional<std::string> TargetAttribute;
    std::optional<std::string> Filter;
    std::optional<std::string> DataType;
    std::optional<std::string> DefaultValue;
    std::optional<std::string> Parameter1;
    std::optional<std::string> Parameter2;
    std::optional<std::string> Parameter3;
    std::optional<std::string> ReadOnly;
    std::optional<std::string> AutoLabeling_Filter;
    std::int32_t LineNumber = 0;

    CustomAttributeExcelLine() = default;
    // The map finds its keys by exact letter case, unlike MetaConfiguration below, so the keys
    // must be spelled just as the lookup spells them.
    CustomAttributeExcelLine(std::int32_t lineNumber,
                             const std::unordered_map<std::string, std::optional<std::string>>& values);
};

struct CustomAttributeExcelReaderResult {
    AttributeSource Source = AttributeSource::Default;
    std::vector<CustomAttributeExcelLine> CustomAttributes;
    std::vector<FilterExcelLine> FilterEntries;
    std::vector<CustomAttributeCodeListExcelLine> CodeListEntries;
    // Keys that differ only in letter case are one entry: after "abc" is stored, "ABC" finds the
    // same text.
    std::unordered_map<std::string, std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        MetaConfiguration;
    std::vector<std::shared_ptr<LinkedCodeListTree>> LinkedCodeListDependencyGraphs;
};

// Reads an opened definition workbook: every sheet it knows, a missing one leaving its part empty.
struct CustomAttributeExcelReader {
    static CustomAttributeExcelReaderResult ParseConfigurationFile(shared::IExcelElement& file,
                                                                   AttributeSource source);
    // Both helpers return nothing and write into the result they are given, so several sheets can
    // add to one object.
    static void ParseDefinition(shared::IExcelElement& file, CustomAttributeExcelReaderResult& result);
    static void ParseMeta(shared::IExcelElement& file, CustomAttributeExcelReaderResult& result);
};

// The data type named by a text (any letter case, or its number); Unknown for anything else.
CustomAttributeDataType ParseDataType(const std::optional<std::string>& text);

// The numbers are fixed one by one, so a name added in the middle does not shift the others, and a
// value-initialised variable is Unknown.
enum class CalculationType : std::int32_t {
    Unknown = 0,
    TOS = 1,
    BOS = 2,
    ElementColor = 3,
    VisibleColor = 4,
    OriginalColor = 5,
    StaticText = 6,
    Bounds = 7,
    HasLink = 8
};
enum class LinkType : std::int32_t { Unknown = 0, SorviPid = 1, Drawing = 2, Pdf = 3 };
enum class SorviPidLinkType : std::int32_t { Unknown = 0, ThreeD = 1 };

// These take plain text, not an optional: a caller that holds an optional cell has to settle the
// absent case before the call.
CalculationType ParseCalculationType(std::string_view text);
LinkType ParseLinkType(std::string_view text);
SorviPidLinkType ParseSorviPidLinkType(std::string_view text);

// Checks the definition lines and makes one definition per name.
class CustomAttributeDefinitionBuilder {
public:
    static constexpr const char* Message_IdCouldNotBeParsed = "Id could not be parsed";
    static constexpr const char* Message_IdAlreadyInUseInAnotherCombination =
        "Id is already in use with another Name/SourceAttribute combination.";

    // Build is private and there is no other public method, so constructing the object is what
    // runs the checks; the four lists below are read afterwards.
    CustomAttributeDefinitionBuilder(const std::vector<CustomAttributeExcelLine>& excelLines,
                                     const std::vector<std::shared_ptr<CodeList>>& codeLists,
                                     const std::unordered_set<std::string, shared::IgnoreCaseHash,
                                                              shared::IgnoreCaseEqual>& realAttributeKeys,
                                     AttributeSource attributeSource);

    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<std::string> Info;
    std::vector<CustomAttributeDefinition> Result;

private:
    void Build(const std::vector<CustomAttributeExcelLine>& lines);
    bool CheckDefinitionByMode(const CustomAttributeDefinition& definition,
                               const CustomAttributeExcelLine& line);
    void Error(const std::string& message, std::optional<std::int32_t> line);
    void Warning(const std::string& message, std::optional<std::int32_t> line);
    void Information(const std::string& message, std::optional<std::int32_t> line);

    // The code lists and the attribute keys are held by reference, not copied: both must outlive
    // the builder, and a temporary passed to the constructor would leave these members dangling.
    const std::vector<std::shared_ptr<CodeList>>& _codeLists;
    const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>&
        _realAttributeKeys;
    AttributeSource _attributeSource;
    // Compares its keys with letter case, unlike _realAttributeKeys, so keys that are to count as
    // equal must have one spelling.
    std::unordered_map<std::string, std::size_t> _definitionMap;
    std::vector<CustomAttributeDefinition> _definitions;
};

}  // namespace qzr::attributes
