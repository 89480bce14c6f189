#pragma once

// The views and comment records of a configuration file and their JSON object forms. Positions are
// held in scene coordinates; in the file they are the scene position minus the model's geometry
// translation (documents of version 1 stored them with the opposite sign).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "interaction/views/SettingsView.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "shell/settings/Filters.h"

namespace qzr::shell::settings {

struct ViewModelKeys {
    static constexpr const char* Views = "Views";
    static constexpr const char* Name = "Name";
    static constexpr const char* Active = "Active";
    static constexpr const char* VolumeClipping = "VolumeClipping";
    static constexpr const char* Bounds = "Bounds";
    static constexpr const char* Cutout = "Cutout";
    static constexpr const char* Camera = "Camera";
    static constexpr const char* Position = "Position";
    static constexpr const char* Rotation = "Rotation";
    static constexpr const char* Target = "Target";
    static constexpr const char* ActiveAspects = "ActiveAspects";
    static constexpr const char* ObjectStates = "ObjectStates";
    static constexpr const char* HighlightEnabled = "HighlightEnabled";
    static constexpr const char* HighlightedElements = "HighlightedElements";
    static constexpr const char* DayNightCycleStartTime = "DayNightCycleStartTime";
    static constexpr const char* DayNightCycleTimeMultiplier = "DayNightCycleTimeMultiplier";
};

// The decompressed "ObjectStates" text of a view may be at most this long: the Base64 text of a file
// is small, its inflated content is believed only up to here.
inline constexpr std::size_t MaxObjectStatesBytes = 256u << 20;

// The views of a configuration are the program's one view record.
using IViewModel = interaction::views::IViewModel;
using ViewPtr = interaction::views::ViewPtr;

// A view as a configuration file holds it. Absent parts leave the state unchanged when the view is
// applied.
class ViewModel final : public IViewModel {
public:
    static constexpr const char* DefaultViewName = "Default View";

    // Raises on a broken view (see the reader); the highlighted elements alone only log.
    static std::shared_ptr<ViewModel> FromDict(const core::OrderedJson& data, std::int64_t configVersion);
    core::OrderedJson ToDictionary() const;
    // None when `data` has no such member; otherwise the included views of the array, in order.
    static std::optional<std::vector<std::shared_ptr<ViewModel>>> ExtractViews(const char* member,
                                                                               const core::OrderedJson& data,
                                                                               std::int64_t configVersion);
    ViewPtr Clone() const override;
    bool IsIncluded() const { return !Filter || Filter->IsIncluded(); }

    std::shared_ptr<Filtering::IFilter> Filter;
};

// The configuration's form of one 3D comment.
class CommentModel {
public:
    core::Guid GameObjectId;
    std::optional<std::string> Text;
    std::int32_t FontSize = 0;
    // Red, green, blue, alpha in 0..1.
    std::array<float, 4> FontColor{0.0F, 0.0F, 0.0F, 1.0F};
    math::Vector3D Position;
    std::optional<math::Vector3D> Origin;
    std::optional<math::Vector3D> ViewPosition;
    std::optional<math::types::Quaternion> ViewRotation;
    bool Visible = true;
    bool LineVisible = true;
    // The comment's drawings, each in its own object form ("CommandType" "Line").
    std::vector<core::OrderedJson> Markup;

    void AddMarkup(core::OrderedJson drawing) { Markup.push_back(std::move(drawing)); }

    static CommentModel FromDict(const core::OrderedJson& values, std::int64_t configVersion);
    core::OrderedJson ToDictionary() const;
    static std::optional<std::vector<CommentModel>> ExtractComments(const core::OrderedJson& data,
                                                                    std::int64_t configVersion);
};

// "Position" in a file from a scene position, and back (the version-1 rule when `legacy`).
core::OrderedJson ScenePositionToJson(const math::Vector3D& scene);
math::Vector3D JsonToScenePosition(const core::OrderedJson& value, bool legacy);

}  // namespace qzr::shell::settings
