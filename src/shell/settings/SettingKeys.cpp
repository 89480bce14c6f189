/*
 * Ties setting keys to their spelling and area through one constant table. A key's name is found
 * by position from its number, a key by searching the names row by row, and the list of keys is
 * copied out of the table on first use. A SettingAreaRelation starts from the table's areas and
 * may then change on its own, without touching the table.
 */
#include "shell/settings/SettingKeys.h"

#include <array>
#include <utility>

#include "base/Ascii.h"

namespace qzr::shell::settings {

namespace {

using K = SettingKeys;
constexpr SettingAreas C = SettingAreas::Common;
constexpr SettingAreas U = SettingAreas::User;

// The name views a string literal, which lives as long as the program, so ToString can hand it out
// without copying.
struct KeyRow {
    SettingKeys key;
    std::string_view name;
    SettingAreas area;
};

// Row i must hold the key numbered i + 1, because ToString indexes by number: TreeConfig is 4 and
// stands at index 3. A misplaced row would give a key another key's name. A new key needs the next
// enum number, a row at the end and a larger array size; a size beyond the rows would leave rows
// with an empty name and the key Unknown.
constexpr std::array<KeyRow, 66> kKeys = {{
    {K::AutomaticLabelingAttributes, "AutomaticLabelingAttributes", U},
    {K::PriorityAttributes, "PriorityAttributes", U},
    {K::SorviPidPriorityAttributes, "SorviPidPriorityAttributes", U},
    {K::TreeConfig, "TreeConfig", U},
    {K::ObjectProperties, "ObjectProperties", U},
    {K::CogData, "CogData", C},
    {K::HiddenMenuItems, "HiddenMenuItems", C},
    {K::KioskMode, "KioskMode", C},
    {K::LodFrustumTrianglesFactor, "LodFrustumTrianglesFactor", C},
    {K::LodAlwaysLoadHighest, "LodAlwaysLoadHighest", C},
    {K::GpsDebug, "GpsDebug", C},
    {K::ProjectionSphere, "ProjectionSphere", C},
    {K::TavConnection, "TavConnection", C},
    {K::TavAuthority, "TavAuthority", C},
    {K::RenderQualityLevel, "RenderQualityLevel", U},
    {K::Tree, "Tree", U},
    {K::CenterOfGravity, "CenterOfGravity", C},
    {K::Avatar, "Avatar", U},
    {K::GpsCalibration, "GpsCalibration", C},
    {K::RenderStreaming, "RenderStreaming", C},
    {K::Orm, "Orm", C},
    {K::AutomaticLabeling, "AutomaticLabeling", U},
    {K::AutomaticLabelingObjectsCount, "AutomaticLabelingObjectsCount", U},
    {K::HighlightStyle, "HighlightStyle", U},
    {K::BackgroundItemStyle, "BackgroundItemStyle", U},
    {K::BackgroundItemOpacity, "BackgroundItemOpacity", U},
    {K::SorviPidBackgroundColorOpacity, "SorviPidBackgroundColorOpacity", U},
    {K::SorviPidMarkerOpacity, "SorviPidMarkerOpacity", U},
    {K::SorviPidHighlightOpacity, "SorviPidHighlightOpacity", U},
    {K::SorviPidSelectionOpacity, "SorviPidSelectionOpacity", U},
    {K::DrawingBackgroundColor, "DrawingBackgroundColor", U},
    {K::DrawingGrayscaleMode, "DrawingGrayscaleMode", U},
    {K::FlightMode, "FlightMode", U},
    {K::CommonViews, "CommonViews", U},
    {K::PrintCameraISOPerspective, "PrintCameraISOPerspective", U},
    {K::CameraMode, "CameraMode", U},
    {K::ShowEmptyAttributes, "ShowEmptyAttributes", U},
    {K::FarClipPlane, "FarClipPlane", C},
    {K::NearClipPlane, "NearClipPlane", C},
    {K::LodTrianglesLimit, "LodTrianglesLimit", C},
    {K::ModelMemoryCacheSize, "ModelMemoryCacheSize", C},
    {K::MeshMemoryCacheSize, "MeshMemoryCacheSize", C},
    {K::PreviewAttributesLimit, "PreviewAttributesLimit", U},
    {K::BackgroundColor, "BackgroundColor", U},
    {K::SkyColor, "SkyColor", U},
    {K::FloorColor, "FloorColor", U},
    {K::SorviPidHighlightColor, "SorviPidHighlightColor", U},
    {K::SorviPidSelectionColor, "SorviPidSelectionColor", U},
    {K::SorviPidBackgroundColor, "SorviPidBackgroundColor", U},
    {K::SorviPidMarkerColor, "SorviPidMarkerColor", C},
    {K::SorviPidMaxOpenTabs, "SorviPidMaxOpenTabs", U},
    {K::SorviPidMaxGapSize, "SorviPidMaxGapSize", U},
    {K::SorviPidVerticalTextOffset, "SorviPidVerticalTextOffset", U},
    {K::SorviPidMarkerWidth, "SorviPidMarkerWidth", C},
    {K::SorviPidLegendTextFontSize, "SorviPidLegendTextFontSize", U},
    {K::ClashDetectionDatabase, "ClashDetectionDatabase", C},
    {K::AdditionalObjectsMinimumElevation, "AdditionalObjectsMinimumElevation", C},
    {K::AttributePanelFontSize, "AttributePanelFontSize", U},
    {K::UIScale, "UIScale", U},
    {K::AttributesPanelLinkColor, "AttributesPanelLinkColor", C},
    {K::OldCameraRotationBehavior, "OldCameraRotationBehavior", U},
    {K::LocalizationLanguage, "LocalizationLanguage", U},
    {K::GlobalMeasureUnit, "GlobalMeasureUnit", U},
    {K::HideMovementIndicators, "HideMovementIndicators", U},
    {K::CommonViewsCubeText, "CommonViewsCubeText", U},
    {K::ReportCsvFormulasAsText, "ReportCsvFormulasAsText", U},
}};

const std::array<SettingKeys, 66>& KeyList() {
    // Built once, on the first call, and kept until the program ends, so the span that
    // AllSettingKeys returns stays valid.
    static const std::array<SettingKeys, 66> keys = [] {
        std::array<SettingKeys, 66> list{};
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            list[i] = kKeys[i].key;
        }
        return list;
    }();
    return keys;
}

}  // namespace

std::span<const SettingKeys> AllSettingKeys() {
    return KeyList();
}

std::string_view ToString(SettingKeys key) {
    if (key == SettingKeys::Unknown) {
        return "Unknown";
    }
    // Numbers start at 1 and rows at 0, so key 66 reads index 65. A negative number wraps to a
    // huge unsigned index and fails the bound check just as 67 does, which gives the empty view.
    const auto index = static_cast<std::size_t>(key) - 1;
    return index < kKeys.size() ? kKeys[index].name : std::string_view();
}

std::string_view ToString(SettingAreas area) {
    return area == SettingAreas::Common ? "Common" : "User";
}

std::optional<SettingKeys> SettingKeyFromName(std::string_view name, bool ignoreCase) {
    const auto same = [&](std::string_view candidate) {
        return ignoreCase ? base::Ascii::EqualsIgnoreCase(candidate, name) : candidate == name;
    };
    // Unknown has no row, so its name is compared separately; otherwise the text that ToString
    // gives for it could not be read back.
    if (same("Unknown")) {
        return SettingKeys::Unknown;
    }
    for (const KeyRow& row : kKeys) {
        if (same(row.name)) {
            return row.key;
        }
    }
    return std::nullopt;
}

SettingAreaRelation::SettingAreaRelation() {
    for (const KeyRow& row : kKeys) {
        _areas.emplace(row.key, row.area);
    }
}

SettingAreas SettingAreaRelation::GetArea(SettingKeys key) const {
    // Looking up with find adds nothing to the map: GetArea(Unknown) gives User, and
    // HasEntry(Unknown) stays false afterwards.
    const auto found = _areas.find(key);
    return found == _areas.end() ? SettingAreas::User : found->second;
}

}  // namespace qzr::shell::settings
