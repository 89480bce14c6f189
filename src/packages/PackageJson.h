#pragma once

// The package JSON file: a tree of folders and packages as text, read into the package model with
// numbered messages and written compact in a fixed member order. The condition decoding here is shared
// by every package file reader.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/PackageModel.h"

namespace qzr::packages {

enum class ConditionType : std::int32_t {
    Unknown = 0,
    Attribute = 1,
    Volume = 2,
    Group = 3,
    SorviVolume = 4
};
enum class ParameterType : std::int32_t { String = 0, FloatingNumber = 1 };

struct LoadingMessage {
    std::int32_t LineNumber = 0;
    std::string Message;

    std::string ToString() const { return "[" + std::to_string(LineNumber) + "]: " + Message; }
};

struct LoadingResult {
    std::vector<LoadingMessage> Errors;
    // The folder read into; owned by the result when the reader made it.
    PackageFolder* RootFolder = nullptr;
    std::unique_ptr<PackageFolder> OwnedRoot;

    bool HasErrors() const { return !Errors.empty(); }
    bool HasContent() const { return !HasErrors() && RootFolder != nullptr && RootFolder->TotalCount() > 0; }
    void AddError(std::int32_t lineNo, std::string message) {
        Errors.push_back({lineNo, std::move(message)});
    }
    // The text forms of the first `count` messages (all when negative), joined with nothing between.
    std::string ErrorsToString(std::int32_t count) const;
};

// The read form of one condition before decoding, whatever the file format.
class IConditionData {
public:
    virtual ~IConditionData() = default;
    virtual ConsolidationMode GetConsolidationMode() const = 0;
    virtual packages::ConditionType ConditionType() const = 0;
    virtual std::int32_t RowIndex() const = 0;
    virtual std::int32_t ParametersCount() const = 0;
    virtual bool GetParameter(std::int32_t index, std::string& text,
                              std::vector<LoadingMessage>& errors) const = 0;
    virtual bool GetParameter(std::int32_t index, double& number,
                              std::vector<LoadingMessage>& errors) const = 0;
    virtual const std::vector<std::unique_ptr<IConditionData>>& ChildConditions() const = 0;
};

class LoaderHelper {
public:
    static bool TryParseConditionType(std::string_view text, ConditionType& type);
    static bool TryParseConsolidationMode(std::string_view text, ConsolidationMode& mode);
    static bool TryParseAttributeConditionComparison(std::string_view text,
                                                     AttributeConditionComparison& comparison);
    static bool TryParseVolumeConditionMode(std::string_view text, VolumeConditionMode& mode);
    // None for Unknown.
    static std::optional<std::vector<ParameterType>> GetConditionParameterTypes(ConditionType type);
    static bool IsConditionTypeWithSubConditions(ConditionType type);
    static const char* ConditionTypeName(ConditionType type);
    static bool CheckParametersCount(const IConditionData& data, std::vector<LoadingMessage>& errors);
    // None when a condition fails; the messages say why.
    static std::optional<ConditionList> ConvertConditions(
        const std::vector<std::unique_ptr<IConditionData>>& data, std::vector<LoadingMessage>& errors);
};

class JsonLoader {
public:
    // Files nested deeper than this are refused as not valid: reading and decoding them would cost stack
    // in proportion to their depth.
    static constexpr std::int32_t MaxDepth = 200;

    // A package file refuses a package whose condition list is empty (no writer of a file writes one).
    // A project's package object and the copy of a package read one as a package without conditions:
    // a package the user has just made has none yet.
    bool AcceptsPackagesWithoutConditions = false;

    // Reads a whole file into a new top folder "Packages".
    LoadingResult ParseRawJson(std::string_view jsonText);
    // Reads the text into `parent`.
    LoadingResult PackageFromJson(std::string_view jsonText, PackageFolder& parent);
};

class JsonSaver {
public:
    // A folder is written as the top folder, without the packages that have no conditions (no package
    // file keeps them: see PackagesIOManager::PackagesWithoutConditions); a package as a top folder holding
    // only that package. Anything else is an ArgumentError.
    std::string CreateJsonString(const IPackageDefinition* rootItem);
};

}  // namespace qzr::packages
