#pragma once

// The handles of sketch items as their tests drive them: an item with one box below it, an environment
// whose camera looks along +z or straight down, the sketch's edit mode, and a scene with the modifiers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/meshes/MeshCache.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::modifiers::modifiers_test {

using math::types::Ray;

// An item with one box below it whose mesh spans [0, 1] along its own x and [-0.5, 0.5] along y and z;
// its bounds are taken in the item's own axes around the turned centre, as in scale mode.
class BoxItem final : public items::SketchItem {
public:
    engine::Transform* Shape = nullptr;
    math::types::Bounds ItemBounds() const override {
        const Vector3 scale = Vector3::Scale(Shape->localScale(), transform().localScale());
        const Vector3 localCentre =
            Shape->localPosition() + Vector3::Scale(Shape->localScale(), {0.5F, 0, 0});
        return math::types::Bounds(transform().TransformPoint(localCentre),
                                   {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    }
};

// A camera that looks along +z (front) or straight down (top); a screen point is the world point it shows
// (front: x, y; top: x, z), so a drag is written in world units.
class FakeEnvironment final : public IModifierEnvironment {
public:
    bool Top = false;
    bool Camera = true;
    bool Visible = false;
    bool Escape = false;
    Vector3 Snap;
    ModifierOperations Queue;
    std::vector<items::SketchItem*> Recorded;
    int Repositioned = 0;
    bool HandlesVisible = true;
    SketchItemModifier* Current = nullptr;

    std::optional<Ray> PointerRay(const Vector2& p) const override {
        if (!Camera) {
            return std::nullopt;
        }
        return Top ? Ray({p.x, 10.0F, p.y}, Vector3::down) : Ray({p.x, p.y, -10.0F}, Vector3::forward);
    }
    float PixelsPerMetre = 1.0F;

    Vector3 WorldToScreenPoint(const Vector3& p) const override {
        return (Top ? Vector3{p.x, p.z, 0.0F} : Vector3{p.x, p.y, 0.0F}) * PixelsPerMetre;
    }
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return Visible; }
    Vector3 SnapPosition() const override { return Snap; }
    void SetCurrentPositioner(SketchItemModifier* modifier) override { Current = modifier; }
    ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return Escape; }
    bool HasRenderInformation(const items::SketchItem& /*item*/) const override { return true; }
    void SetHandlesVisible(bool visible) override { HandlesVisible = visible; }
    void RepositionHandles(items::SketchItem& /*item*/) override { ++Repositioned; }
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem& item) override { Recorded.push_back(&item); }
    void RequestResponsiveUpdate() override {}
};

// The sketch's edit mode as the items read it (their bounds in scale mode are taken unturned).
class ScaleModeHost final : public items::ISketchItemHost {
public:
    items::SketchEditMode Mode = items::SketchEditMode::Move;
    items::SketchEditMode EditMode() const override { return Mode; }
    bool IsSelected(const items::SketchItem& /*item*/) const override { return false; }
    void ClearSelection() override {}
    void SelectExclusively(items::SketchItem& /*item*/) override {}
    void ItemSelectionChanged(items::SketchItem* /*item*/) override {}
    void DestroyHandles() override {}
    void RequestResponsiveUpdate() override {}
};

inline void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4F) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4F) << what;
}

class SketchModifiersTest : public ::testing::Test {
protected:
    BoxItem* MakeBox(const std::string& name, const Vector3& position, const Vector3& size) {
        auto* object = scene.CreateObject(name);
        auto* item = object->AddComponent<BoxItem>();
        item->transform().setPosition(position);
        auto* shape = scene.CreateObject(name + " shape", object);
        shape->transform().setLocalPosition({-size.x * 0.5F, 0, 0});
        shape->transform().setLocalScale(size);
        item->Shape = &shape->transform();
        return item;
    }
    std::shared_ptr<GenericModificationBehaviour> TargetOf(BoxItem& item) {
        ModifiableShape shape;
        shape.Transform = item.Shape;
        shape.SetShapeFromSketchItem = [this] { ++shapesRebuilt; };
        return std::make_shared<GenericModificationBehaviour>(shape, item.transform(), &environment);
    }
    template <typename Handle>
    Handle* MakeHandle(BoxItem& item, const Vector3& direction) {
        auto* handle = scene.CreateObject("handle")->AddComponent<Handle>();
        handle->Initialise(item, direction);
        handle->Attach(environment, TargetOf(item));
        const Bounds bounds = item.ItemBounds();
        handle->transform().setPosition(bounds.center + Vector3::Scale(bounds.extents, direction));
        return handle;
    }
    // One frame: the handles' per-frame step, then the cursor runs the queued steps.
    void Frame() {
        scene.RunUpdate();
        environment.Queue.Run();
    }

    FakeEnvironment environment;
    int shapesRebuilt = 0;
    engine::Scene scene;
};

}  // namespace qzr::sketches::modifiers::modifiers_test
