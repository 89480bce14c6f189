#pragma once

// The centre-of-gravity mode of the 3D view (GUI state CenterOfGravity). While it is on, every change of
// the shown elements, of the clipping or of the measure unit recalculates from the attributes of the shown,
// unclipped elements: the elements are coloured by the data they have (green: weight and centre, yellow:
// weight only, red: neither, grey: none of the attributes) and two markers with labels stand at the total
// and at the approximated centre. It also keeps the active list of attribute configurations (the settings'
// CogData) and hands the last results to the report export.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Lifetime.h"
#include "core/state/ConfigKey.h"
#include "math/types/Color.h"
#include "model/render/ElementColorSources.h"
#include "tools/cog/CenterOfGravity.h"

namespace qzr::tools {

// What the controller needs of the running program; the installer fills it from the program's services
// and tests from fixtures. Every member may be empty: that part is then left out.
struct CenterOfGravityEnvironment {
    // The shown (enabled) 3D elements that no clipping removes.
    std::function<std::vector<ElementIdentifier>()> ShownElements;
    CenterOfGravityService::BoundsLookup Bounds;
    // Each session's file name with its offset; none without a session list.
    std::function<std::optional<SessionOffsetService::Table>()> Sessions;
    // Loads the named attributes of the model's elements (a job); `done` receives them on the main thread.
    std::function<void(std::vector<std::string> names, std::function<void(ElementAttributeTexts)> done)>
        LoadAttributes;
    std::function<void(const std::string& text, const std::string& title)> ShowMessage;
    // Fits the camera to the shown model.
    std::function<void()> FitCamera;
    // Colours every element anew (the mesh controller asks GetCenterOfGravityColor).
    std::function<void()> Recolour;
    // The model hierarchy keeps every element's shown state when the mode is entered and puts the kept
    // states back when it is left, so that what was hidden or shown meanwhile is undone.
    std::function<void()> BackupTreeStates;
    std::function<void()> RestoreTreeStates;
    // The executor whose frames run the deferred recalculation; none: nothing is recalculated.
    std::function<core::ExecutionController*()> Executor;
};

class CenterOfGravityController final : public model::render::ICenterOfGravityColors {
public:
    struct ConeConfig {
        math::types::Color ConeColor;
        math::types::Color CommentColor;
        std::string CommentHeadline;
    };
    // A marker as the view draws it: a cone at Position (scene coordinates) with its label.
    struct Marker {
        math::types::Vector3 Position;
        ConeConfig Config;
        std::string Text;
    };

    explicit CenterOfGravityController(CenterOfGravityEnvironment environment);
    ~CenterOfGravityController() override;
    CenterOfGravityController(const CenterOfGravityController&) = delete;
    CenterOfGravityController& operator=(const CenterOfGravityController&) = delete;

    // None or an empty list: the built-in default applies again. Does not recalculate.
    void SetConfig(const std::optional<std::vector<COGAttributeConfig>>& configurations);
    const std::vector<COGAttributeConfig>& Config() const { return ParserManager().Config; }
    const COGAttributeConfig& UsedConfig() const { return Config().front(); }
    const COGAttributeParserManager& ParserManager() const;

    bool ShowCOG() const override { return _showCOG; }
    math::types::Color GetCenterOfGravityColor(const ElementIdentifier& element) const override;
    static math::types::Color GetColor(bool total, bool approximated, bool withoutData);

    // An element was shown or hidden: recalculate in the next frame while the mode is on.
    void MarkShownElementsChanged();
    // The frame's step: recalculates when due.
    void Update();
    // The loaded values of the last request (kept for those of shown elements), on the main thread.
    void ProcessElements(const ElementAttributeTexts& elements);

    const std::optional<Marker>& TotalMarker() const { return _totalMarker; }
    const std::optional<Marker>& ApproximatedMarker() const { return _approximatedMarker; }
    const COGItems& CurrentItems() const { return _currentItems; }
    const CenterOfGravityService* Results() const { return _centerOfGravityService.get(); }
    std::shared_ptr<const CenterOfGravityService> SharedResults() const { return _centerOfGravityService; }
    // Counts every change of the markers, so that the view knows when to draw again.
    std::uint64_t Revision() const { return _revision; }
    // Whether a calculation of the current mode finished (what the report exports).
    bool HasResults() const { return _showCOG && _centerOfGravityService != nullptr && !_calculating; }

    // Loads `names` for the elements of the last refresh; `done` receives those values.
    void GetAttributes(std::vector<std::string> names, std::function<void(ElementAttributeTexts)> done);

private:
    void OnStateChanging(core::ConfigKey key, bool& abort);
    void OnStateChanged(core::ConfigKey key, bool newValue, bool oldValue);
    void ScheduleRefresh();
    void Refresh();
    void UpdateComponentColors();
    void PlaceCone(const MomentOfForce& moment, std::optional<Marker>& marker, const math::Vector3D& offset,
                   const ConeConfig& config);
    void ClearMarkers();

    CenterOfGravityEnvironment _env;
    std::shared_ptr<CenterOfGravityService> _centerOfGravityService;
    COGItems _currentItems;
    std::unordered_set<ElementIdentifier> _itemsWithoutData;
    std::unordered_set<ElementIdentifier> _approximatedItems;
    std::unordered_set<ElementIdentifier> _totalItems;
    mutable std::unique_ptr<COGAttributeParserManager> _parserManager;
    mutable COGAttributeParserManager _defaultParserManager;
    bool _showCOG = false;
    std::optional<std::unordered_set<ElementIdentifier>> _currentVisibleObjects;
    bool _needRefesh = true;
    bool _calculating = false;
    // Results of an older request, or arriving after the mode was left, are dropped.
    std::uint64_t _generation = 0;
    std::uint64_t _revision = 0;
    std::optional<Marker> _totalMarker;
    std::optional<Marker> _approximatedMarker;
    core::RoutineHandle _refreshRoutine;
    std::uint64_t _changingToken = 0;
    std::uint64_t _changedToken = 0;
    core::Lifetime _lifetime;
};

}  // namespace qzr::tools
