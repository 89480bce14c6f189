/*
 * Reads a configuration workbook into plain lines and turns those lines into checked attribute
 * definitions. ParseConfigurationFile fills one result from the definition, filter, code list and
 * meta data of the workbook; a missing Definition or Meta sheet just leaves its part empty. The
 * definition lines then go, together with finished code lists and the model's real attribute keys,
 * to CustomAttributeDefinitionBuilder, whose constructor does all the work. It merges lines of the
 * same name into one definition with several sources, then checks the merged definitions as a
 * whole. Bad input ends in log lines or in Errors, Warnings and Info, while the remaining lines go
 * on.
 */
#include "attributes/customattributes/CustomAttributeDefinitions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::attributes {

namespace {

using Headers = CustomAttributeExcelColumnHeaders;

// A whole 32-bit integer in the invariant form, blanks around it allowed.
std::optional<std::int32_t> ParseInvariantInt(std::string_view raw) {
    // Blank text gives no number, and the early return also guards the read of the first character
    // below.
    const std::string text = core::Utf8::Trim(raw);
    if (text.empty()) {
        return std::nullopt;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus sign, so "+5" needs its sign skipped to be
    // read as 5.
    if (*begin == '+') {
        ++begin;
    }
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text has to be used up: "12abc" stops at the "a" and "5.0" at the point, so both
    // give nothing. A number beyond 32 bits, such as 3000000000, fails through `ec`.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Finds the enumerator by its position in `names`, so the order of the array must match the
// enumerator values. Names are compared without case first, then a number within the array is
// taken as the value itself. Text that fits neither is logged at debug level and becomes 0, so a
// caller whose value 0 has a meaning of its own must tell the two apart.
template <class E, std::size_t N>
E ParseEnum(std::string_view raw, const std::array<const char*, N>& names, const char* what) {
    const std::string text = core::Utf8::Trim(raw);
    for (std::size_t i = 0; i < N; ++i) {
        if (core::Utf8::EqualsIgnoreCase(text, names[i])) {
            return static_cast<E>(i);
        }
    }
    // With the nine calculation names "8" gives HasLink, while "9" or "-1" falls through to the
    // log line and 0. The range check keeps the cast within the named values.
    if (const auto number = ParseInvariantInt(text);
        number && *number >= 0 && static_cast<std::size_t>(*number) < N) {
        return static_cast<E>(*number);
    }
    core::Logger().LogDebug(std::string("Requested value '") + text + "' was not found in " + what);
    return static_cast<E>(0);
}

// Positions are the enum values, so a new name belongs at the place of its enumerator. "Unknown"
// stays first in these three arrays because ParseEnum returns 0 for text it can't match, and
// CheckDefinitionByMode refuses exactly that value.
constexpr std::array<const char*, 9> kCalculationNames{"Unknown",      "TOS",          "BOS",
                                                       "ElementColor", "VisibleColor", "OriginalColor",
                                                       "StaticText",   "Bounds",       "HasLink"};
constexpr std::array<const char*, 4> kLinkNames{"Unknown", "SorviPid", "Drawing", "Pdf"};
constexpr std::array<const char*, 2> kSorviPidLinkNames{"Unknown", "ThreeD"};

template <std::size_t N>
std::string JoinNames(const std::array<const char*, N>& names) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        text += (i > 0 ? ", " : "");
        text += names[i];
    }
    return text;
}

// A header that isn't in the map and a header without a value look the same to the caller: both
// give nullopt.
std::optional<std::string> Get(const std::unordered_map<std::string, std::optional<std::string>>& values,
                               const char* header) {
    const auto it = values.find(header);
    return it == values.end() ? std::nullopt : it->second;
}

}  // namespace

CalculationType ParseCalculationType(std::string_view text) {
    return ParseEnum<CalculationType>(text, kCalculationNames, "CalculationType");
}
LinkType ParseLinkType(std::string_view text) {
    return ParseEnum<LinkType>(text, kLinkNames, "LinkType");
}
SorviPidLinkType ParseSorviPidLinkType(std::string_view text) {
    return ParseEnum<SorviPidLinkType>(text, kSorviPidLinkNames, "SorviPidLinkType");
}

// Unlike the other enums, position 0 is a real type here (Calculation) and Unknown sits at 4. A 0
// from ParseEnum can therefore mean a match or a failure, and the text has to be looked at again
// to decide.
CustomAttributeDataType ParseDataType(const std::optional<std::string>& text) {
    static constexpr std::array<const char*, 6> names{"Calculation", "CodeList", "FreeText",
                                                      "Numeric",     "Unknown",  "Color"};
    if (!text) {
        return CustomAttributeDataType::Unknown;
    }
    const auto type = ParseEnum<std::int32_t>(*text, names, "CustomAttributeDataType");
    const std::string trimmed = core::Utf8::Trim(*text);
    // "Foo" comes back from ParseEnum as 0 but is neither "Calculation" nor "0", so it becomes
    // Unknown. Without this step a mistyped type would silently turn into a calculation.
    if (type == 0 && !core::Utf8::EqualsIgnoreCase(trimmed, "Calculation") && trimmed != "0") {
        return CustomAttributeDataType::Unknown;
    }
    return static_cast<CustomAttributeDataType>(type);
}

// Builds a line from header and value pairs instead of a sheet. Values are taken over untrimmed,
// in contrast to ParseDefinition, but a missing default value becomes an empty string in both.
CustomAttributeExcelLine::CustomAttributeExcelLine(
    std::int32_t lineNumber, const std::unordered_map<std::string, std::optional<std::string>>& values)
    : Id(Get(values, Headers::Id)),
      Name(Get(values, Headers::Name)),
      SourceAttribute(Get(values, Headers::SourceAttribute)),
      TargetAttribute(Get(values, Headers::TargetAttribute)),
      Filter(Get(values, Headers::Filter)),
      DataType(Get(values, Headers::DataType)),
      DefaultValue(Get(values, Headers::DefaultValue).value_or("")),
      Parameter1(Get(values, Headers::Parameter1)),
      Parameter2(Get(values, Headers::Parameter2)),
      Parameter3(Get(values, Headers::Parameter3)),
      ReadOnly(Get(values, Headers::ReadOnly)),
      AutoLabeling_Filter(Get(values, Headers::AutoLabeling_Filter)),
      LineNumber(lineNumber) {}

// The workbook has one active sheet at a time, which ParseDefinition and ParseMeta switch for
// themselves, so neither relies on the sheet that was active before it.
CustomAttributeExcelReaderResult CustomAttributeExcelReader::ParseConfigurationFile(
    shared::IExcelElement& file, AttributeSource source) {
    CustomAttributeExcelReaderResult result;
    result.Source = source;
    ParseDefinition(file, result);
    result.FilterEntries = FilterExcelLine::ParseFilter(file);
    result.CodeListEntries = CodeListSheets::ParseCodeList(file);
    result.LinkedCodeListDependencyGraphs = CodeListSheets::ParseLinkedCodeLists(file, true);
    ParseMeta(file, result);
    return result;
}

void CustomAttributeExcelReader::ParseDefinition(shared::IExcelElement& file,
                                                 CustomAttributeExcelReaderResult& result) {
    if (!file.SetActive("Definition")) {
        return;
    }
    // `headers`, `columns` and `fields` run in parallel: index i stands for the same column in all
    // three. A change to the order or number of ColumnHeaders must be repeated in `fields`, or
    // texts land in the wrong member.
    const auto headers = Headers::ColumnHeaders();
    std::vector<std::int32_t> columns;
    std::int32_t rows = 0;
    // An exception while the columns are looked up gives up the whole sheet. A negative index
    // marks just that column as absent, and its field stays unset in the lines.
    try {
        const shared::ExcelHelper helper(file);
        for (const auto& header : headers) {
            columns.push_back(helper.GetColumnIndex(header));
        }
        rows = file.CellRangeRows();
    } catch (const std::exception& error) {
        core::Logger().LogError("Definition tab could not be parsed: Missing header values");
        core::Logger().LogError(error.what());
        return;
    }
    // Row 0 holds the headers, hence one less; the lower bound of 0 keeps an empty sheet from
    // turning into a huge unsigned size.
    result.CustomAttributes.reserve(static_cast<std::size_t>(std::max(rows - 1, 0)));
    // The line's fields in the order of the headers.
    const std::array<std::optional<std::string> CustomAttributeExcelLine::*, 12> fields{
        &CustomAttributeExcelLine::Id,
        &CustomAttributeExcelLine::Name,
        &CustomAttributeExcelLine::SourceAttribute,
        &CustomAttributeExcelLine::TargetAttribute,
        &CustomAttributeExcelLine::Filter,
        &CustomAttributeExcelLine::DataType,
        &CustomAttributeExcelLine::DefaultValue,
        &CustomAttributeExcelLine::Parameter1,
        &CustomAttributeExcelLine::Parameter2,
        &CustomAttributeExcelLine::Parameter3,
        &CustomAttributeExcelLine::ReadOnly,
        &CustomAttributeExcelLine::AutoLabeling_Filter};
    // Exceptions are caught per row. The line is local and added last, so a row that fails halfway
    // leaves nothing behind and the next row is still read.
    for (std::int32_t row = 1; row < rows; ++row) {
        try {
            if (!file.RowHasValue(row)) {
                continue;
            }
            CustomAttributeExcelLine line;
            line.LineNumber = row + 1;
            for (std::size_t i = 0; i < headers.size(); ++i) {
                if (columns[i] < 0) {
                    continue;
                }
                if (auto cell = file.GetValue(row, columns[i])) {
                    std::string text = core::Utf8::Trim(*cell);
                    // A cell with nothing but blanks counts as unset, so later checks such as the
                    // missing name see nullopt rather than an empty text.
                    if (!text.empty()) {
                        line.*fields[i] = std::move(text);
                    }
                }
            }
            if (!line.DefaultValue) {
                line.DefaultValue = std::string();
            }
            result.CustomAttributes.push_back(std::move(line));
        } catch (const std::exception& error) {
            core::Logger().LogError("CustomAttributes: Parsing definition failed at line " +
                                    std::to_string(row + 1));
            core::Logger().LogError(error.what());
        }
    }
}

void CustomAttributeExcelReader::ParseMeta(shared::IExcelElement& file,
                                           CustomAttributeExcelReaderResult& result) {
    if (!file.SetActive("Meta")) {
        return;
    }
    std::int32_t key = -1;
    std::int32_t value = -1;
    std::int32_t rows = 0;
    try {
        const shared::ExcelHelper helper(file);
        key = helper.GetColumnIndex("Key");
        value = helper.GetColumnIndex("Value");
        rows = file.CellRangeRows();
    } catch (const std::exception& error) {
        core::Logger().LogError("Meta tab could not be parsed: Missing header values");
        core::Logger().LogError(error.what());
        return;
    }
    // Without a Key column every row is passed over and the configuration stays empty. Without a
    // Value column the keys are still recorded, with empty values.
    for (std::int32_t row = 1; row < rows; ++row) {
        try {
            if (!file.RowHasValue(row) || key < 0) {
                continue;
            }
            const auto name = file.GetValue(row, key);
            if (!name) {
                continue;
            }
            // A key that occurs twice keeps the value of its last row. The right side is evaluated
            // before the map is touched, so a value that can't be read leaves no empty entry for
            // its key.
            result.MetaConfiguration[*name] =
                value < 0 ? std::string() : file.GetValue(row, value).value_or("");
        } catch (const std::exception& error) {
            core::Logger().LogError("CustomAttributes: Parsing meta failed at line " +
                                    std::to_string(row + 1));
            core::Logger().LogError(error.what());
        }
    }
}

// The members are set before Build runs because it reads them; once the constructor returns, the
// result and the messages are complete.
CustomAttributeDefinitionBuilder::CustomAttributeDefinitionBuilder(
    const std::vector<CustomAttributeExcelLine>& excelLines,
    const std::vector<std::shared_ptr<CodeList>>& codeLists,
    const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>& realAttributeKeys,
    AttributeSource attributeSource)
    : _codeLists(codeLists), _realAttributeKeys(realAttributeKeys), _attributeSource(attributeSource) {
    Build(excelLines);
}

void CustomAttributeDefinitionBuilder::Error(const std::string& message, std::optional<std::int32_t> line) {
    Errors.push_back(line ? core::Format("Skipped line {0}: {1}", *line, message) : "Error: " + message);
}
void CustomAttributeDefinitionBuilder::Warning(const std::string& message, std::optional<std::int32_t> line) {
    Warnings.push_back(line ? core::Format("Warning in line {0}: {1}", *line, message) : "Error: " + message);
}
void CustomAttributeDefinitionBuilder::Information(const std::string& message,
                                                   std::optional<std::int32_t> line) {
    Info.push_back(line ? core::Format("Info Line {0}: {1}", *line, message) : "Info: " + message);
}

// Checks what a calculation needs beyond its data type; other modes pass at once. Build calls it
// for the line that first creates a definition, and a false result keeps that definition out of
// the result.
bool CustomAttributeDefinitionBuilder::CheckDefinitionByMode(const CustomAttributeDefinition& definition,
                                                             const CustomAttributeExcelLine& line) {
    if (definition.Mode != CustomAttributeDataType::Calculation) {
        return true;
    }
    if (definition.Parameter1.empty()) {
        Error("Mode Calculation - Parameter1 is required to identify calculation type", line.LineNumber);
        return false;
    }
    const CalculationType type = ParseCalculationType(definition.Parameter1);
    if (type == CalculationType::Unknown) {
        Error("Mode Calculation - Parameter1 not valid. Use either: " + JoinNames(kCalculationNames),
              line.LineNumber);
        return false;
    }
    // For HasLink the default value names the kind of link, and the accepted names depend on the
    // source: "Drawing" passes for Default but not for SorviPid, where "ThreeD" does.
    if (type == CalculationType::HasLink) {
        const std::string text = line.DefaultValue.value_or("");
        if (_attributeSource == AttributeSource::SorviPid &&
            ParseSorviPidLinkType(text) == SorviPidLinkType::Unknown) {
            Error("Mode Calculation (HasLink) - DefaultValue not valid. Use either: " +
                      JoinNames(kSorviPidLinkNames),
                  line.LineNumber);
            return false;
        }
        if (_attributeSource == AttributeSource::Default && ParseLinkType(text) == LinkType::Unknown) {
            Error("Mode Calculation (HasLink) - DefaultValue not valid. Use either: " + JoinNames(kLinkNames),
                  line.LineNumber);
            return false;
        }
    }
    return true;
}

// Works in two passes. The first goes line by line, creating definitions and adding sources to
// them; the second judges each accepted definition once all its sources are known.
void CustomAttributeDefinitionBuilder::Build(const std::vector<CustomAttributeExcelLine>& lines) {
    // Definitions that failed their checks still collect their sources but never enter the result.
    std::unordered_map<std::string, std::size_t> rejected;
    // Maps an Id to the name and source attribute that first used it.
    std::unordered_map<std::int32_t, std::pair<std::string, std::string>> idUse;
    // Positions in _definitions of the accepted ones, in order of their first line. Positions are
    // kept rather than pointers, as _definitions grows while lines are read.
    std::vector<std::size_t> order;
    for (const auto& line : lines) {
        const std::int32_t number = line.LineNumber;
        if (!line.Name || line.Name->empty()) {
            Error("Name missing", number);
            continue;
        }
        const std::string& name = *line.Name;
        if (name == "Color" || name == "Count") {
            Error("Name is reserved for special functionality", number);
            continue;
        }
        CustomAttributeDefinition* definition = nullptr;
        // A known name reuses its definition, so type, parameters, target, read-only flag and
        // labeling filter come from the line that created it. Later lines add just Id, source
        // attribute, filter and default value.
        if (const auto found = _definitionMap.find(name); found != _definitionMap.end()) {
            definition = &_definitions[found->second];
        } else if (const auto failed = rejected.find(name); failed != rejected.end()) {
            definition = &_definitions[failed->second];
        } else {
            const CustomAttributeDataType mode = ParseDataType(line.DataType);
            if (mode == CustomAttributeDataType::Unknown) {
                Error("DataType unknown:" + line.DataType.value_or(""), number);
                // Leaving here registers nothing under the name, so a later line with the same
                // name gets a fresh try. The same holds for a clash with a real attribute and for
                // a code list that isn't found, but not for a failed CheckDefinitionByMode.
                continue;
            }
            CustomAttributeDefinition made;
            made.Name = name;
            made.Mode = mode;
            made.Parameter1 = line.Parameter1.value_or("");
            made.Parameter2 = line.Parameter2.value_or("");
            made.Parameter3 = line.Parameter3.value_or("");
            made.TargetAttribute = line.TargetAttribute.value_or("");
            made.AutoLabeling_Filter = line.AutoLabeling_Filter.value_or("");
            made.ReadOnly = line.ReadOnly && core::Utf8::EqualsIgnoreCase(*line.ReadOnly, "True");
            made.AttributeSource = _attributeSource;
            if (_realAttributeKeys.contains(name)) {
                Error("CustomAttribute name already exists in the model as a real attribute: " + name,
                      number);
                continue;
            }
            if (mode == CustomAttributeDataType::CodeList) {
                for (const auto& list : _codeLists) {
                    if (core::Utf8::EqualsIgnoreCase(list->Name, made.Parameter1)) {
                        made.CodeList = list;
                        break;
                    }
                }
                if (!made.CodeList) {
                    Error("Referenced codelist could not be found: " + made.Parameter1, number);
                    continue;
                }
            }
            const bool passes = CheckDefinitionByMode(made, line);
            _definitions.push_back(std::move(made));
            if (passes) {
                _definitionMap.emplace(name, _definitions.size() - 1);
                order.push_back(_definitions.size() - 1);
            } else {
                // Remembering the rejected name makes its later lines join this definition instead
                // of creating a new one that might pass.
                rejected.emplace(name, _definitions.size() - 1);
            }
            // Valid for the rest of this line only, since the next push_back may move the
            // elements.
            definition = &_definitions.back();
        }

        // The definition is already registered at this point, so a bad Id loses the source but not
        // the attribute. If no other line supplies a source, the second pass drops it.
        const auto id = line.Id ? ParseInvariantInt(*line.Id) : std::nullopt;
        if (!id) {
            Error(Message_IdCouldNotBeParsed, number);
            continue;
        }
        CustomAttributeSourceDefinition source;
        source.Id = *id;
        source.SourceAttribute = line.SourceAttribute.value_or("");
        source.Filter = line.Filter.value_or("");
        source.DefaultValue = line.DefaultValue.value_or("");
        // Every source of an Id among the accepted definitions has one name and source attribute.
        const auto used = idUse.find(source.Id);
        // An Id may repeat for the same name and source attribute, for instance with another
        // filter. Id 5 used for "Status" on "Type" is refused for "Weight" on "Tag".
        if (used != idUse.end() &&
            (used->second.first != name || used->second.second != source.SourceAttribute)) {
            Error(Message_IdAlreadyInUseInAnotherCombination, number);
            continue;
        }
        if (!_realAttributeKeys.contains(source.SourceAttribute) &&
            definition->Mode != CustomAttributeDataType::Calculation) {
            Information("SourceAttribute is not present in the model: " + source.SourceAttribute, number);
        }
        // With the entries Open and Done, a default of "Closed" is replaced by "Open". A list
        // without entries has no first one to fall back on, so the default is left as it is.
        if (definition->Mode == CustomAttributeDataType::CodeList && definition->CodeList &&
            definition->CodeList->Find(source.DefaultValue) == nullptr &&
            !definition->CodeList->Entries.empty()) {
            Warning("DefaultValue [" + source.DefaultValue +
                        "] not present in CodeList (first codelist entry was used as default instead)",
                    number);
            source.DefaultValue = definition->CodeList->Entries.front()->Value;
        }
        if (definition->Mode == CustomAttributeDataType::Calculation && !source.SourceAttribute.empty()) {
            Information("Calculations don't use a SourceAttribute - It was omitted.", number);
            source.SourceAttribute.clear();
        }
        // Rejected definitions don't claim their Ids, which leaves those free for a later
        // attribute that passes.
        if (_definitionMap.contains(name)) {
            idUse.try_emplace(source.Id, name, source.SourceAttribute);
        }
        definition->SourceDefinitions.push_back(std::move(source));
    }

    const std::string quote = "\"";
    // This has to wait until all lines are read: the number of sources decides whether filters are
    // required, and Parameter2 may name an attribute defined further down.
    for (const std::size_t index : order) {
        CustomAttributeDefinition& definition = _definitions[index];
        if (definition.SourceDefinitions.empty()) {
            continue;
        }
        // A single source may go without a filter. With two or more, one blank filter drops the
        // whole attribute, not just that source; "Type=Pump" beside "Type=Valve" passes.
        if (definition.SourceDefinitions.size() > 1 &&
            std::any_of(definition.SourceDefinitions.begin(), definition.SourceDefinitions.end(),
                        [](const auto& source) { return core::Utf8::Trim(source.Filter).empty(); })) {
            Error("Initiating attribute " + quote + definition.Name + quote +
                      " failed - Filter is required when using multiple entries",
                  std::nullopt);
            continue;
        }
        if (definition.Mode == CustomAttributeDataType::CodeList && !definition.Parameter2.empty() &&
            !_definitionMap.contains(definition.Parameter2)) {
            Warning("LinkedCodeList could not be initiated - Attribute from Parameter2 not found: [" +
                        definition.Parameter2 + "] - Falling back to default behaviour",
                    std::nullopt);
            // Cleared before the definition enters Result, so the attribute is still registered
            // there, as a plain code list without the link.
            definition.Parameter2.clear();
        }
        Information("Registered attribute " + quote + definition.Name + quote + " with " +
                        std::to_string(definition.SourceDefinitions.size()) + " sources",
                    std::nullopt);
        Result.push_back(definition);
    }
}

}  // namespace qzr::attributes
