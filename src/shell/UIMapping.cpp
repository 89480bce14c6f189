/*
 * Translates menu element identifiers into GUI state keys through one fixed table, and reads or
 * writes the state store under those keys. Reads and writes share the lookup in Get, so one new
 * row serves an element in both directions. SetValue is the strict side: it drops a write when the
 * element has no row or the store is not initialised. Beside the mapping, the code turns
 * identifiers into names for messages and parses text, either a number or a member name, back into
 * identifiers.
 */
#include "shell/UIMapping.h"

#include <charconv>
#include <unordered_map>
#include <utility>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::shell {

using core::ConfigKey;
using interaction::UIID;

namespace {

// The map is built on the first call and then only read. The language runs that first build once
// even when several threads arrive together, and the returned reference stays valid, so callers
// need no copy.
const std::unordered_map<UIID, ConfigKey>& Table() {
    // The pairs are written out because the two enums do not share all their names:
    // ShowWorkflowPanel stands for ShowTavPanel, and CommonViewsMode for CommonViewsCubeMode. List
    // an element once: of two pairs with the same element the map keeps just one, without an
    // error. An element with no row reads as ConfigKey::Unknown and its writes are ignored.
    static const std::unordered_map<UIID, ConfigKey> table{
        {UIID::Measure, ConfigKey::Measure},
        {UIID::Highlight, ConfigKey::Highlight},
        {UIID::ShowOnly, ConfigKey::ShowOnly},
        {UIID::CommentsVisible, ConfigKey::CommentsVisible},
        {UIID::AutomaticLabeling, ConfigKey::AutomaticLabeling},
        {UIID::SorviPidLayerVisible, ConfigKey::SorviPidLayerVisible},
        {UIID::CommonViews, ConfigKey::CommonViews},
        {UIID::CommonViewsMode, ConfigKey::CommonViewsCubeMode},
        {UIID::ShowMiniMap, ConfigKey::ShowMiniMap},
        {UIID::ShowEmptyAttributes, ConfigKey::ShowEmptyAttributes},
        {UIID::CenterOfGravity, ConfigKey::CenterOfGravity},
        {UIID::CommentsIsolationPoint, ConfigKey::CommentsIsolationPoint},
        {UIID::VolumeClippingShow, ConfigKey::VolumeClippingEditMode},
        {UIID::VolumeClippingApply, ConfigKey::VolumeClippingApply},
        {UIID::SorviClippingApply, ConfigKey::SorviClippingApply},
        {UIID::SorviClippingOffset, ConfigKey::SorviClippingOffset},
        {UIID::ShowGridMeasurePlanes, ConfigKey::ShowGridMeasurePlanesGrid},
        {UIID::HighlightLinkedObjects, ConfigKey::HighlightLinkedObjects},
        {UIID::LineTracking, ConfigKey::LineTrackingActivation},
        {UIID::ShowAvatars, ConfigKey::ShowAvatars},
        {UIID::ShowPerformancePanel, ConfigKey::ShowPerformancePanel},
        {UIID::ShowCommentsPanel, ConfigKey::ShowCommentsPanel},
        {UIID::ShowSVGCommentsPanel, ConfigKey::ShowSVGCommentsPanel},
        {UIID::SorviPidShowLayerPanel, ConfigKey::SorviPidShowLayerPanel},
        {UIID::SorviPidShowSketchObjectsPanel, ConfigKey::SorviPidShowSketchObjectsPanel},
        {UIID::ShowAspectsPanel, ConfigKey::ShowAspectsPanel},
        {UIID::ProjectTreeVisible, ConfigKey::ProjectTreeVisible},
        {UIID::ViewPanelVisible, ConfigKey::ViewsVisible},
        {UIID::ColorPopupVisible, ConfigKey::ColorPopupVisible},
        {UIID::SorviPidColorSelectionPopupVisible, ConfigKey::SorviPidColorSelectionPopupVisible},
        {UIID::SorviPidLayerColorSelectionPopupVisible, ConfigKey::SorviPidLayerColorSelectionPopupVisible},
        {UIID::SorviPidUseReferenceObjectCenterForLeaderLinePosition,
         ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition},
        {UIID::SorviPidTextMarkerColorPopupVisible, ConfigKey::SorviPidTextMarkerColorPopupVisible},
        {UIID::SorviPidBackgroundColorPopupVisible, ConfigKey::SorviPidBackgroundColorPopupVisible},
        {UIID::SorviPidAutoLabeling, ConfigKey::SorviPidAutoLabeling},
        {UIID::SorviPidDefaultLegendPositionActive, ConfigKey::SorviPidDefaultLegendPositionActive},
        {UIID::SorviPidCustomAttributePlaceLegend, ConfigKey::SorviPidCustomAttributePlaceLegend},
        {UIID::SorviPidCustomAttributeShowOnlyActive, ConfigKey::SorviPidCustomAttributeShowOnlyActive},
        {UIID::SorviPidLayerPlaceLegend, ConfigKey::SorviPidLayerPlaceLegend},
        {UIID::SorviPidDisplayStylePlaceLegend, ConfigKey::SorviPidDisplayStylePlaceLegend},
        {UIID::SorviPidLegendTextFontSize, ConfigKey::SorviPidLegendTextFontSize},
        {UIID::SorviPidPanMode, ConfigKey::SorviPidPanMode},
        {UIID::PDFPanMode, ConfigKey::PDFPanMode},
        {UIID::LockMeasureAxisX, ConfigKey::LockMeasureAxisX},
        {UIID::LockMeasureAxisY, ConfigKey::LockMeasureAxisY},
        {UIID::LockMeasureAxisZ, ConfigKey::LockMeasureAxisZ},
        {UIID::MeasureNodeSnap, ConfigKey::MeasureNodeSnap},
        {UIID::FarClipPlane, ConfigKey::FarClipPlane},
        {UIID::NearClipPlane, ConfigKey::NearClipPlane},
        {UIID::LodTriangesLimit, ConfigKey::LodTrianglesLimit},
        {UIID::ModelMemoryModelCacheSize, ConfigKey::ModelMemoryCacheSize},
        {UIID::ModelMemoryMeshCacheSize, ConfigKey::MeshMemoryCacheSize},
        {UIID::VolumeClippingOffset, ConfigKey::VolumeClippingOffset},
        {UIID::MinZoomSpeedDistance, ConfigKey::MinZoomSpeedDistance},
        {UIID::MinZoomSpeed, ConfigKey::MinZoomSpeed},
        {UIID::MaxZoomSpeedDistance, ConfigKey::MaxZoomSpeedDistance},
        {UIID::MaxZoomSpeed, ConfigKey::MaxZoomSpeed},
        {UIID::MinPivotDistance, ConfigKey::MinPivotDistance},
        {UIID::ShowPivotPoint, ConfigKey::ShowPivotPoint},
        {UIID::MinSpeedApproachingPivot, ConfigKey::MinSpeedApproachingPivot},
        {UIID::PreviewAttributesLimit, ConfigKey::PreviewAttributesLimit},
        {UIID::SorviPidPreviewAttributesLimit, ConfigKey::SorviPidPreviewAttributesLimit},
        {UIID::AutomaticLabelingObjectLimit, ConfigKey::AutomaticLabelingObjectsCount},
        {UIID::SorviPidMaxOpenTabs, ConfigKey::SorviPidMaxOpenTabs},
        {UIID::SorviPidMaxGapSize, ConfigKey::SorviPidMaxGapSize},
        {UIID::SorviPidVerticalTextOffset, ConfigKey::SorviPidVerticalTextOffset},
        {UIID::SorviPidMarkerWidth, ConfigKey::SorviPidMarkerWidth},
        {UIID::RenderMode, ConfigKey::RenderMode},
        {UIID::RenderModeHeightMap, ConfigKey::RenderModeHeightMap},
        {UIID::ShowSketchObjectsPanel, ConfigKey::ShowSketchObjectsPanel},
        {UIID::ShowSketchTreePanel, ConfigKey::ShowSketchTreePanel},
        {UIID::ShowSketchPropertiesPanel, ConfigKey::ShowSketchPropertiesPanel},
        {UIID::ShowPackagesPanel, ConfigKey::ShowPackagesPanel},
        {UIID::ShowClashDetectionPanel, ConfigKey::ShowClashDetectionPanel},
        {UIID::AttributePanelFontSize, ConfigKey::AttributePanelFontSize},
        {UIID::UIScale, ConfigKey::UIScale},
        {UIID::ShowCustomAttributePanel, ConfigKey::ShowCustomAttributesPanel},
        {UIID::ShowSorvipidCustomAttributePanel, ConfigKey::ShowSorviPidCustomAttributesPanel},
        {UIID::OldCameraRotationBehavior, ConfigKey::OldCameraRotationBehavior},
        {UIID::HideMovementIndicators, ConfigKey::HideMovementIndicators},
        {UIID::ProjectionSphere, ConfigKey::ProjectionSphere},
        {UIID::ProjectionSphereShowUi, ConfigKey::ProjectionSphereShowUi},
        {UIID::HelpMode, ConfigKey::HelpMode},
        {UIID::ShowMarkupPanel, ConfigKey::ShowMarkupPanel},
        {UIID::ShowTreePanel, ConfigKey::TreePanelShown},
        {UIID::ShowWorkflowPanel, ConfigKey::ShowTavPanel},
        {UIID::SprayMode, ConfigKey::SprayMode},
        {UIID::CamX, ConfigKey::CamX},
        {UIID::CamY, ConfigKey::CamY},
        {UIID::CamZ, ConfigKey::CamZ},
        {UIID::CamTargetX, ConfigKey::CamTargetX},
        {UIID::CamTargetY, ConfigKey::CamTargetY},
        {UIID::CamTargetZ, ConfigKey::CamTargetZ},
        {UIID::DayNightCycleStartTime, ConfigKey::DayNightCycleStartTime},
        {UIID::DayNightCycleTimeMultiplier, ConfigKey::DayNightCycleTimeMultiplier},
        {UIID::VolumeClipToggleAutofit, ConfigKey::VolumeClipToggleAutofit},
    };
    return table;
}

}  // namespace

// Asks the enum's own name list. An empty answer means that no member has the value, which can
// happen with a number that TryParseUIID accepted unchecked, and then the digits are returned.
std::string UiidName(UIID uiid) {
    const std::string_view name = core::EnumTypeOf<UIID>().NameOf(static_cast<std::int64_t>(uiid));
    return name.empty() ? std::to_string(static_cast<std::int32_t>(uiid)) : std::string(name);
}

ConfigKey UIMapping::Get(UIID uiid) {
    const auto& table = Table();
    const auto it = table.find(uiid);
    // Unknown is the mark for a missing row, so no row should map to it: HasKey would then report
    // a key while Get looked unmapped.
    return it == table.end() ? ConfigKey::Unknown : it->second;
}

bool UIMapping::HasKey(UIID uiid) {
    return Table().contains(uiid);
}

void UIMapping::SetValue(UIID uiid, core::Value value) {
    // Without the HasKey test, values for unmapped elements would all land under the one key
    // ConfigKey::Unknown. The store test has to come before Instance() is dereferenced below.
    if (!HasKey(uiid) || !core::GuiStateHandler::IsInitialized()) {
        return;
    }
    core::GuiStateHandler::Instance()->Set(Get(uiid), std::move(value));
}

bool UIMapping::GetBoolValue(UIID uiid) {
    // The store test stands first and ends the expression early, so Is runs only with a store.
    // There is no HasKey test here: for an unmapped element the store is asked about
    // ConfigKey::Unknown.
    return core::GuiStateHandler::IsInitialized() && core::GuiStateHandler::Is(Get(uiid));
}

// Strips the text, then tries it as a number and after that as a member name. The output is
// assigned only right before a return of true, which is what keeps the caller's value on failure.
bool UIIDParser::TryParseUIID(std::string_view text, UIID& uiid) {
    std::string cleaned;
    for (const char c : text) {
        // White space inside the text goes too, not just at the ends, so "Show Tree Panel" becomes
        // "ShowTreePanel" and can match a member.
        if (!base::Ascii::IsSpace(c)) {
            cleaned.push_back(c);
        }
    }
    std::string error;
    if (cleaned.empty()) {
        error = "The text is empty.";
    } else {
        std::int32_t number = 0;
        const char* end = cleaned.data() + cleaned.size();
        // from_chars reports success for the digits it could read, so the comparison with the end
        // is needed: "12abc" yields 12 but stops at the 'a', and is then tried as a name. A number
        // too large for 32 bits sets the error code and goes the same way. A leading minus is
        // read, a leading plus is not.
        const auto [ptr, ec] = std::from_chars(cleaned.data(), end, number);
        if (ec == std::errc() && ptr == end) {
            // The number is not checked against the members: "987654" succeeds as it stands, so a
            // caller can receive an identifier that has no name.
            uiid = static_cast<UIID>(number);
            return true;
        }
        for (const core::EnumName& member : EnumNames(UIID{})) {
            if (base::Ascii::EqualsIgnoreCase(member.name, cleaned)) {
                uiid = static_cast<UIID>(member.value);
                return true;
            }
        }
        error = "Requested value '" + cleaned + "' was not found.";
    }
    // Both kinds of failure meet here, so a failed call logs one warning. It shows the text before
    // and after stripping: "No Such Item" appears as [No Such Item] => [NoSuchItem].
    core::Logger().LogWarning("Cannot parse Menu item identifier [" + std::string(text) + "] => [" + cleaned +
                              "]!" + error);
    return false;
}

}  // namespace qzr::shell
