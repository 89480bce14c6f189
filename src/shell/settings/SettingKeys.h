#pragma once

// The setting keys of configuration files, the two settings areas they belong to, and the table that
// says which key is in which area.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace qzr::shell::settings {

enum class SettingAreas : std::int32_t { Common = 0, User = 1 };

// The member names of configuration files; the numbers never change.
enum class SettingKeys : std::int32_t {
    Unknown = 0,
    AutomaticLabelingAttributes = 1,
    PriorityAttributes = 2,
    SorviPidPriorityAttributes = 3,
    TreeConfig = 4,
    ObjectProperties = 5,
    CogData = 6,
    HiddenMenuItems = 7,
    KioskMode = 8,
    LodFrustumTrianglesFactor = 9,
    LodAlwaysLoadHighest = 10,
    GpsDebug = 11,
    ProjectionSphere = 12,
    TavConnection = 13,
    TavAuthority = 14,
    RenderQualityLevel = 15,
    Tree = 16,
    CenterOfGravity = 17,
    Avatar = 18,
    GpsCalibration = 19,
    RenderStreaming = 20,
    Orm = 21,
    AutomaticLabeling = 22,
    AutomaticLabelingObjectsCount = 23,
    HighlightStyle = 24,
    BackgroundItemStyle = 25,
    BackgroundItemOpacity = 26,
    SorviPidBackgroundColorOpacity = 27,
    SorviPidMarkerOpacity = 28,
    SorviPidHighlightOpacity = 29,
    SorviPidSelectionOpacity = 30,
    DrawingBackgroundColor = 31,
    DrawingGrayscaleMode = 32,
    FlightMode = 33,
    CommonViews = 34,
    PrintCameraISOPerspective = 35,
    CameraMode = 36,
    ShowEmptyAttributes = 37,
    FarClipPlane = 38,
    NearClipPlane = 39,
    LodTrianglesLimit = 40,
    ModelMemoryCacheSize = 41,
    MeshMemoryCacheSize = 42,
    PreviewAttributesLimit = 43,
    BackgroundColor = 44,
    SkyColor = 45,
    FloorColor = 46,
    SorviPidHighlightColor = 47,
    SorviPidSelectionColor = 48,
    SorviPidBackgroundColor = 49,
    SorviPidMarkerColor = 50,
    SorviPidMaxOpenTabs = 51,
    SorviPidMaxGapSize = 52,
    SorviPidVerticalTextOffset = 53,
    SorviPidMarkerWidth = 54,
    SorviPidLegendTextFontSize = 55,
    ClashDetectionDatabase = 56,
    AdditionalObjectsMinimumElevation = 57,
    AttributePanelFontSize = 58,
    UIScale = 59,
    AttributesPanelLinkColor = 60,
    OldCameraRotationBehavior = 61,
    LocalizationLanguage = 62,
    GlobalMeasureUnit = 63,
    HideMovementIndicators = 64,
    CommonViewsCubeText = 65,
    ReportCsvFormulasAsText = 66,
};

// Every key but Unknown, in number order.
std::span<const SettingKeys> AllSettingKeys();
// The key's name as spelled above; empty for a number that is no key.
std::string_view ToString(SettingKeys key);
std::string_view ToString(SettingAreas area);
// The key of that name, ignoring case when `ignoreCase` ("Unknown" gives Unknown); none for no key.
std::optional<SettingKeys> SettingKeyFromName(std::string_view name, bool ignoreCase);

// Which area each key belongs to. Made with the fixed table; reading a configuration may move a key to
// the area of the block it was found in.
class SettingAreaRelation {
public:
    SettingAreaRelation();

    // The key's area; User for a key without an entry.
    SettingAreas GetArea(SettingKeys key) const;
    bool HasEntry(SettingKeys key) const { return _areas.contains(key); }
    void SetArea(SettingKeys key, SettingAreas area) { _areas[key] = area; }
    SettingAreaRelation Clone() const { return *this; }

private:
    std::map<SettingKeys, SettingAreas> _areas;
};

}  // namespace qzr::shell::settings
