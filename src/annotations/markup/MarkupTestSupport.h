/*
 * Passes coordinates through without scaling, so a test can write pixel positions as target
 * positions and read them back unchanged as long as z is 0. The conversions keep no state; only
 * the public counters and the Applied list change, written by the opening, closing and applying
 * notifications. Nothing resets them, so a test that reuses one target has to compare against the
 * earlier values.
 */
#pragma once

// A target for markup tests whose own coordinates are the screen pixels (z = 0) and whose canvas is the
// screen, with a size scale of 1; it opens at once and counts how the controller calls it.

#include "annotations/markup/ITarget.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "engine/scene/SceneObject.h"

namespace qzr::annotations::testsupport {

class ScreenTarget final : public ITarget {
public:
    TargetType Type() const override { return TargetType::SorviPid; }
    std::int32_t CanvasMode() const override { return 1; }
    std::optional<ScreenshotRenderMode> ScreenshotTarget() const override { return std::nullopt; }
    math::types::Vector3 ConvertScreenToTargetCoordinate(const math::types::Vector2& p) const override {
        return {p.x, p.y, 0.0F};
    }
    math::types::Vector2 ConvertScreenToCanvasPosition(const math::types::Vector2& p) const override {
        return p;
    }
    // Drops z, and the way back fills in 0: (3, 4, 5) becomes (3, 4) and returns as (3, 4, 0).
    math::types::Vector2 ConvertTargetToScreenCoordinate(const math::types::Vector3& v) const override {
        return {v.x, v.y};
    }
    math::types::Vector2 ConvertCanvasToScreenPosition(const math::types::Vector2& p) const override {
        return p;
    }
    math::Vector3D ConvertTargetToPersistenceCoordinate(const math::types::Vector3& v) const override {
        return {v.x, v.y, v.z};
    }
    // Narrows doubles to floats, so a saved value that no float can hold comes back rounded. The
    // viewer version has no effect.
    math::types::Vector3 ConvertPersistenceToTargetCoordinate(const math::Vector3D& p,
                                                              const std::optional<ViewerVersion>&) override {
        return {static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)};
    }
    float CalculateSizeScale() const override { return 1.0F; }
    void HandleMarkupOpening() override { ++Openings; }
    void HandleMarkupClosed() override { ++Closings; }
    void HandleMarkupApplying(bool anyChanges) override { Applied.push_back(anyChanges); }
    void HandleUpdate() override {}
    // Runs the callback before returning, so a test needs no waiting; an empty function would
    // throw std::bad_function_call.
    void ChangeTarget(std::function<void()> success) override { success(); }
    void MoveContainer(engine::SceneObject&) override {}
    bool EqualGroup(const ITarget& other) const override { return other.Type() == Type(); }
    // One constant for all instances keeps the hash consistent with EqualGroup, which matches on
    // the type alone.
    std::int32_t GetGroupHashcode() const override { return 7; }
    core::OrderedJson CreatePersistenceTarget() const override {
        return {{"ViewPosition", {{"X", 0.0}, {"Y", 0.0}}},
                {"ZoomLevel", 1.0},
                {"SorviPidPath", "S"},
                {"Type", "SorviPid"}};
    }
    bool IsConvertible(const ITarget&) const override { return false; }
    // Throws for every argument, in step with IsConvertible, which always answers false.
    TargetPtr ConvertTarget(const ITarget&) const override {
        throw base::ArgumentError("Target is not compatible");
    }
    math::types::Vector3 UpgradeTargetCoordinate(const math::types::Vector3& v) const override { return v; }
    RenderCommandList Upgrade(const RenderCommandList& commands) override { return commands; }

    int Openings = 0;
    int Closings = 0;
    std::vector<bool> Applied;
};

}  // namespace qzr::annotations::testsupport
