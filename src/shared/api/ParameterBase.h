/*
 * Holds the plain data types that carry command parameters between JSON and the code that runs the
 * commands. ParameterBase is the root: it has one optional slot per kind of parameter, and the
 * slots hold records built from the smaller types such as Vector3 and Color. The types are defined
 * from the inside out, because a by-value or optional member needs a complete type. The conversion
 * functions at the end take the JSON type by reference only, so its forward declaration is enough
 * here.
 */
#pragma once

// The structured parameters of a JSON command message. Every member may be absent; the commands that
// use one say what it means.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/OrderedJsonFwd.h"
#include "shared/api/ChangeSet.h"
#include "shared/api/CustomAttributeSourceDefinition.h"

namespace qzr::shared::ApiModel {

// A point in engineering coordinates.
struct Vector3 {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    // Compares the coordinates exactly, with no tolerance: 0.1 + 0.2 and 0.3 count as different,
    // and a point with a NaN coordinate is not even equal to itself.
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

// Channels 0..255.
struct Color {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    // Starts at 0 like the other channels, so code that builds a Color by hand has to set it
    // whenever it wants another value.
    std::uint8_t Alpha = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// The numbers are written out, here and in the enums below, so that reordering the names does not
// shift them. With the fixed underlying type a cast from any 32-bit integer is well defined, so a
// variable can hold a number such as 7 that has no name; a switch needs a path for that.
enum class Alignment : std::int32_t { Left = 0, Middle = 1, Right = 2 };
enum class CustomAttributeMode : std::int32_t {
    Calculation = 0,
    CodeList = 1,
    FreeText = 2,
    Numeric = 3,
    Unknown = 4,
    Color = 5
};
// Append is 0 and also the default in SetCustomAttributeConfigParameter, so a full update has to
// be asked for explicitly.
enum class UpdateMode : std::int32_t { Append = 0, Full = 1 };
enum class TitleType : std::int32_t { Custom = 0, Info = 1, Warning = 2, Error = 3 };
enum class ButtonType : std::int32_t { Custom = 0, Ok = 1, YesNo = 2, YesNoCancel = 3 };

struct DrawLineParameter {
    std::string DrawingId;
    std::vector<ApiModel::Vector3> Vertices;
    double Width = 0.0;
    // The type is written with its namespace because the member has the same name; a bare `Color
    // Color` would change what the name means inside the struct, which compilers may reject. The
    // same holds for the other members named after their type.
    ApiModel::Color Color;
    // Signed, so a mask with its highest bit set is a negative number: the bits 0x80000000 read as
    // -2147483648. Test bits with a mask rather than by comparing sizes.
    std::int32_t VisibilityBitmask = 0;
    double ScalePerBit = 0.0;
};

struct PlaceTextParameter {
    std::string DrawingId;
    ApiModel::Vector3 Position;
    ApiModel::Vector3 EulerRotation;
    std::string Text;
    ApiModel::Alignment Alignment = ApiModel::Alignment::Left;
    ApiModel::Color Color;
    double Size = 0.0;
};

struct ObjInstance {
    ApiModel::Vector3 Position;
    ApiModel::Vector3 Rotation;
    // Vector3 starts at zero, so an untouched Scale is 0 on each axis, not 1.
    ApiModel::Vector3 Scale;
};

struct PlaceObjParameter {
    std::string DrawingId;
    std::vector<ObjInstance> Instances;
    std::string ObjLocalPath;
    bool SuppressLoadingScreen = false;
};

struct PoiLink {
    std::string Name;
    std::string Url;
};

struct PlacePoiParameter {
    std::string DrawingId;
    std::string Name;
    ApiModel::Vector3 Position;
    std::vector<PoiLink> Links;
};

struct ImportCustomAttributeChangeSetParameter {
    ApiModel::ChangeSet ChangeSet;
    bool ShowLoadScreen = false;
};

struct CustomAttributeGeneralDefinition {
    std::string Name;
    // A definition that nobody filled in reads as Calculation, not as Unknown, which has the
    // number 4.
    CustomAttributeMode Mode = CustomAttributeMode::Calculation;
    std::string Parameter1;
    std::string Parameter2;
    std::string Parameter3;
    bool ReadOnly = false;
    std::vector<CustomAttributeSourceDefinition> SourceDefinitions;
};

struct SetCustomAttributeConfigParameter {
    std::vector<CustomAttributeGeneralDefinition> GeneralDefinitions;
    ApiModel::UpdateMode UpdateMode = ApiModel::UpdateMode::Append;
};

struct ExportCustomAttributesParameter {
    bool ExportAllAttributes = false;
};

struct GetMessageCallback {
    std::string Message;
    // Title and buttons both start as Custom while the custom texts start empty, so a default
    // record asks for custom texts without having them. Set either the kinds or the texts.
    ApiModel::TitleType TitleType = ApiModel::TitleType::Custom;
    std::string CustomTitle;
    ApiModel::ButtonType ButtonType = ApiModel::ButtonType::Custom;
    std::string CustomTextButton1;
    std::string CustomTextButton2;
    std::string CustomTextButton3;
};

// Has room for the content as raw bytes and as Base64 text. The type does not tie the two
// together: both can be filled or both empty, so the code that reads it has to decide which one
// counts.
struct ProcessFileParameter {
    std::vector<std::uint8_t> Content;
    std::string ContentBase64;
};

// An empty optional means that the parameter was not given, which differs from a record with
// default values. The slots are independent of each other, so several can be set at once; check a
// slot before reading it.
struct ParameterBase {
    std::optional<DrawLineParameter> DrawLine;
    std::optional<PlaceTextParameter> PlaceText;
    std::optional<PlaceObjParameter> PlaceObj;
    std::optional<PlacePoiParameter> PlacePoi;
    std::optional<ImportCustomAttributeChangeSetParameter> ImportCustomAttributeChangeSet;
    std::optional<SetCustomAttributeConfigParameter> SetCustomAttributeConfiguration;
    // Has three states to tell apart: no filter at all, a filter with an empty list, and a filter
    // with entries.
    std::optional<std::vector<std::string>> SorviPidDrawingFilter;
    std::optional<ExportCustomAttributesParameter> ExportCustomAttributes;
    std::optional<ApiModel::GetMessageCallback> GetMessageCallback;
    std::optional<ProcessFileParameter> ProcessFile;
};

// These pairs have to stay in the namespace of their types, since unqualified calls find them
// through the argument type. from_json writes into an object that already exists, so the caller
// provides it.
void from_json(const core::OrderedJson& json, Vector3& value);
void to_json(core::OrderedJson& json, const Vector3& value);
void from_json(const core::OrderedJson& json, Color& value);
void to_json(core::OrderedJson& json, const Color& value);
void from_json(const core::OrderedJson& json, DrawLineParameter& value);
void to_json(core::OrderedJson& json, const DrawLineParameter& value);
void from_json(const core::OrderedJson& json, PlaceTextParameter& value);
void to_json(core::OrderedJson& json, const PlaceTextParameter& value);
void from_json(const core::OrderedJson& json, ObjInstance& value);
void to_json(core::OrderedJson& json, const ObjInstance& value);
void from_json(const core::OrderedJson& json, PlaceObjParameter& value);
void to_json(core::OrderedJson& json, const PlaceObjParameter& value);
void from_json(const core::OrderedJson& json, PoiLink& value);
void to_json(core::OrderedJson& json, const PoiLink& value);
void from_json(const core::OrderedJson& json, PlacePoiParameter& value);
void to_json(core::OrderedJson& json, const PlacePoiParameter& value);
void from_json(const core::OrderedJson& json, ImportCustomAttributeChangeSetParameter& value);
void to_json(core::OrderedJson& json, const ImportCustomAttributeChangeSetParameter& value);
void from_json(const core::OrderedJson& json, CustomAttributeGeneralDefinition& value);
void to_json(core::OrderedJson& json, const CustomAttributeGeneralDefinition& value);
void from_json(const core::OrderedJson& json, SetCustomAttributeConfigParameter& value);
void to_json(core::OrderedJson& json, const SetCustomAttributeConfigParameter& value);
void from_json(const core::OrderedJson& json, ExportCustomAttributesParameter& value);
void to_json(core::OrderedJson& json, const ExportCustomAttributesParameter& value);
void from_json(const core::OrderedJson& json, GetMessageCallback& value);
void to_json(core::OrderedJson& json, const GetMessageCallback& value);
void from_json(const core::OrderedJson& json, ProcessFileParameter& value);
void to_json(core::OrderedJson& json, const ProcessFileParameter& value);
void from_json(const core::OrderedJson& json, ParameterBase& value);
void to_json(core::OrderedJson& json, const ParameterBase& value);

}  // namespace qzr::shared::ApiModel
