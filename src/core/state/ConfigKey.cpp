/*
 * Translates configuration keys to their names and back, with one table as the source for both
 * directions. EnumNames hands out the table itself, while ToString and ConfigKeyFromName each
 * build a hash map from it on their first call and only read that map afterwards. A key missing
 * from the table therefore has no name and cannot be found by name, even if the enum declares it.
 * The views returned point at names held for the whole run, so callers may keep them.
 */
#include "core/state/ConfigKey.h"

#include <unordered_map>

namespace qzr::core {
namespace {

// Each row pairs a key's number with its name, and the number has to equal the enumerator's value,
// since lookups cast between the two without a check. Numbers and names must both be unique: the
// maps keep the first row they meet, so a second row with 130 would never be returned by ToString.
// The rows stand in ascending order for the reader; the lookups don't depend on it. Spelling and
// case count, as in ShowSorvipidCustomAttributesPanelButton beside
// ShowSorviPidCustomAttributesPanel.
constexpr EnumName kNames[] = {
    {0, "Unknown"},
    {25, "Mode"},
    {40, "TabMenuShown"},
    {50, "AutomaticLabeling"},
    {60, "AutomaticLabelingObjectsCount"},
    {70, "AutomaticLabelingFontSize"},
    {80, "AutomaticLabelingColor"},
    {90, "CommentsVisible"},
    {100, "CommentColor"},
    {110, "CommentFontSize"},
    {120, "CommentText"},
    {125, "CommentMarkupDrawMode"},
    {130, "FlightMode"},
    {140, "SorviPidLayerVisible"},
    {150, "SorviPidLayerText"},
    {210, "Highlight"},
    {230, "HighlightLinkedObjects"},
    {272, "SorviPidBackgroundColor"},
    {273, "SorviPidSelectionColor"},
    {275, "SorviPidHighlightColor"},
    {276, "SorviPidMarkerColor"},
    {277, "SorviPidBackgroundElementColor"},
    {280, "Measure"},
    {290, "GridMeasure"},
    {300, "GlobalMeasureUnit"},
    {322, "SorviPidBackgroundColorOpacity"},
    {324, "SorviPidMarkerOpacity"},
    {326, "SorviPidHighlightOpacity"},
    {328, "SorviPidSelectionOpacity"},
    {330, "HighlightStyle"},
    {350, "ProjectTreeVisible"},
    {370, "ViewsVisible"},
    {390, "VolumeClippingEditMode"},
    {400, "VolumeClippingApply"},
    {410, "VolumeClippingOffset"},
    {420, "FarClipPlane"},
    {421, "NearClipPlane"},
    {431, "LodTrianglesLimit"},
    {440, "ModelMemoryCacheSize"},
    {441, "MeshMemoryCacheSize"},
    {460, "CommonViews"},
    {490, "PrintCameraISOPerspective"},
    {500, "CameraMode"},
    {501, "OldCameraRotationBehavior"},
    {505, "ProjectionSphere"},
    {506, "ProjectionSphereShowUi"},
    {510, "ShowEmptyAttributes"},
    {560, "LineTrackingActivation"},
    {561, "LineTrackingDisabled"},
    {660, "CenterOfGravity"},
    {670, "ObjectColorizeButtonDisabled"},
    {700, "ColorPopupVisible"},
    {704, "SorviPidUseReferenceObjectCenterForLeaderLinePosition"},
    {705, "ShowCommentsPanel"},
    {706, "ShowSVGCommentsPanel"},
    {707, "SorviPidShowSketchObjectsPanel"},
    {708, "SorviPidShowLayerPanel"},
    {800, "LeftMenuVisible"},
    {810, "RightMenuVisible"},
    {811, "RightSketchMenuVisible"},
    {830, "SorviClippingApply"},
    {831, "SorviClippingEditMode"},
    {835, "SorviPidDefaultLegendPositionActive"},
    {840, "SorviClippingOffset"},
    {847, "SorviPidPanMode"},
    {851, "GridMeasureEditMode"},
    {920, "RightMenuAnchorX"},
    {930, "PreviewAttributesLimit"},
    {931, "SorviPidPreviewAttributesLimit"},
    {1000, "ShowMiniMap"},
    {1010, "PDFPanMode"},
    {1015, "PdfTabActive"},
    {1020, "CommonViewsCubeMode"},
    {1050, "SorviPidTabActive"},
    {1060, "SorviPidMaxGapSize"},
    {1070, "SorviPidMaxOpenTabs"},
    {1080, "SorviPidVerticalTextOffset"},
    {1090, "SorviPidMarkerWidth"},
    {1150, "RenderMode"},
    {1151, "RenderModeHeightMap"},
    {1170, "ShowMarkupPanel"},
    {1180, "RenderQualityLevel"},
    {1190, "DayNightCycleStartTime"},
    {1191, "DayNightCycleTimeMultiplier"},
    {3000, "AttributePanelFontSize"},
    {3001, "UIScale"},
    {3002, "AttributesPanelLinkColor"},
    {3102, "ShowCustomAttributesPanelButton"},
    {3103, "ShowSorvipidCustomAttributesPanelButton"},
    {3104, "ShowWorkCardButton"},
    {3200, "HelpMode"},
    {3400, "CamX"},
    {3401, "CamY"},
    {3402, "CamZ"},
    {3403, "CamTargetX"},
    {3404, "CamTargetY"},
    {3405, "CamTargetZ"},
    {3500, "AnimationActive"},
    {3501, "EditingAnimation"},
    {3502, "CameraPresentInAnimation"},
    {3515, "SorviPidLegendTextFontSize"},
    {3530, "LockMeasureAxisX"},
    {3531, "LockMeasureAxisY"},
    {3532, "LockMeasureAxisZ"},
    {3533, "MeasureNodeSnap"},
    {3600, "VolumeClipToggleAutofit"},
    {10000, "ShowGridMeasurePlanesGrid"},
    {10001, "HideMovementIndicators"},
    {10002, "AdditionalObjectsMinimumElevation"},
    {10003, "Mode3D"},
    {10004, "FitDisabled"},
    {10005, "CenterDisabled"},
    {10006, "MeasureDisabled"},
    {10007, "CameraToggleDisabled"},
    {10008, "GridMeasureDisabled"},
    {10009, "HighlightButtonDisabled"},
    {10010, "ShowOnly"},
    {10011, "ShowOnlyButtonDisabled"},
    {10012, "BackgroundItemStyle"},
    {10013, "BackgroundItemOpacity"},
    {10014, "HighlightOpacity"},
    {10015, "DrawingBackgroundColor"},
    {10016, "BackgroundColor"},
    {10017, "FloorColor"},
    {10018, "SkyColor"},
    {10019, "SorviPidBackgroundElementColorOpacity"},
    {10020, "SorviPidCustomAttributePlaceLegend"},
    {10021, "SorviPidCustomAttributeShowOnlyActive"},
    {10022, "SorviPidLayerPlaceLegend"},
    {10023, "SorviPidDisplayStylePlaceLegend"},
    {10024, "SorviPidAutoLabeling"},
    {10025, "CommentsIsolationPoint"},
    {10026, "ClashDetectionDatabase"},
    {10027, "VrAvailable"},
    {10028, "ShowAvatars"},
    {10029, "ShowPerformancePanel"},
    {10030, "ShowAspectsPanel"},
    {10031, "SorviPidColorSelectionPopupVisible"},
    {10032, "SorviPidLayerColorSelectionPopupVisible"},
    {10033, "SorviPidTextMarkerColorPopupVisible"},
    {10034, "SorviPidBackgroundColorPopupVisible"},
    {10035, "MinZoomSpeedDistance"},
    {10036, "MinZoomSpeed"},
    {10037, "MaxZoomSpeedDistance"},
    {10038, "MaxZoomSpeed"},
    {10039, "MinPivotDistance"},
    {10040, "ShowPivotPoint"},
    {10041, "MinSpeedApproachingPivot"},
    {10042, "ShowSketchObjectsPanel"},
    {10043, "ShowSketchTreePanel"},
    {10044, "ShowSketchPropertiesPanel"},
    {10045, "ShowPackagesPanel"},
    {10046, "ShowClashDetectionPanel"},
    {10047, "ShowCustomAttributesPanel"},
    {10048, "ShowSorviPidCustomAttributesPanel"},
    {10049, "TreePanelShown"},
    {10050, "ShowTavPanel"},
    {10051, "SprayMode"},
    {10052, "ReportCsvFormulasAsText"},
};

}  // namespace

// The argument's value is ignored; its type alone selects this table, so callers may pass
// ConfigKey{}. The span covers static data and stays valid, in the order of the rows.
std::span<const EnumName> EnumNames(ConfigKey) {
    return kNames;
}

// Gives the name for a key, or an empty view when its number is not in the table. Key 130 gives
// "FlightMode" and 0 gives "Unknown", while 99999 gives an empty view, so an unlisted number can
// be told from the Unknown key.
std::string_view ToString(ConfigKey key) {
    // A static local is initialised once, even when several threads make the first call together.
    // After that the map is only read, so lookups need no lock.
    static const std::unordered_map<std::int64_t, std::string_view> byValue = [] {
        std::unordered_map<std::int64_t, std::string_view> map;
        for (const auto& entry : kNames) {
            // emplace leaves an existing entry alone, so with a repeated number the earlier row's
            // name would win.
            map.emplace(entry.value, entry.name);
        }
        return map;
    }();
    const auto found = byValue.find(static_cast<std::int64_t>(key));
    return found == byValue.end() ? std::string_view{} : found->second;
}

// Finds the key for a name, or nullopt when no row has it. "Unknown" is a listed name and gives
// ConfigKey::Unknown, so callers must not treat that result as a failed lookup.
std::optional<ConfigKey> ConfigKeyFromName(std::string_view name) {
    // The map's keys are views, not copies of the text; that works because the table they come
    // from lives as long as the program.
    static const std::unordered_map<std::string_view, ConfigKey> byName = [] {
        std::unordered_map<std::string_view, ConfigKey> map;
        for (const auto& entry : kNames) {
            map.emplace(entry.name, static_cast<ConfigKey>(entry.value));
        }
        return map;
    }();
    // Compares the whole text, byte by byte: "UIScale" is found, but "uiscale" or a name with a
    // leading space is not. Trimming or folding case is left to the caller.
    const auto found = byName.find(name);
    if (found == byName.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace qzr::core
