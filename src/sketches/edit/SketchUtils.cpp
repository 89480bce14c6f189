/*
 * Measures drawn items, picks handle directions, reads typed numbers and loads attributes for the
 * sketch workspace. Bounds are built up in steps: each solid's mesh box is placed in the scene,
 * the boxes below one object are joined, and the results for several items are joined again.
 * Number reading first rewrites the text with the separators of the invariant culture and then
 * leaves the parsing to the math library. Attribute reading is a coroutine that queues a job and
 * waits for it.
 */
#include "sketches/edit/SketchUtils.h"

#include <string>
#include <utility>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/text/NumberText.h"
#include "math/types/Matrix4x4.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemMarkers.h"

namespace qzr::sketches::edit {

using math::types::Bounds;
using math::types::Vector3;

namespace {

// Whether the object, or a parent of it up to the item's object, is one that bounds leave out.
bool LeftOutOfBounds(const engine::SceneObject& solid, const engine::SceneObject& item) {
    // This marker counts only on the solid's own object, unlike the one below, which also works
    // from a parent.
    if (const auto* ignore = solid.GetComponent<items::IIgnoreBounds>();
        ignore != nullptr && ignore->IgnoreBounds()) {
        return true;
    }
    for (const engine::SceneObject* o = &solid; o != nullptr; o = o->parent()) {
        if (o->GetComponent<items::INonBoundingBoxedObject>() != nullptr) {
            return true;
        }
        // Tested after the marker check, so the item's own object is still examined but nothing
        // above it is.
        if (o == &item) {
            break;
        }
    }
    return false;
}

// The axis-aligned box round the bounds placed by the matrix.
Bounds Transformed(const Bounds& bounds, const math::types::Matrix4x4& matrix) {
    // Starts as a point at the placed centre, which lies inside the final box, so enclosing the
    // corners cannot make it too large.
    Bounds result(matrix.MultiplyPoint3x4(bounds.center), Vector3::zero);
    // The three low bits of the number choose the signs: corner 5 is binary 101, giving +x, -y,
    // +z. All eight are needed because a rotation can make any of them the outermost; extents (1,
    // 2, 1) turned 90 degrees about z become (2, 1, 1).
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign{(corner & 1) != 0 ? 1.0F : -1.0F, (corner & 2) != 0 ? 1.0F : -1.0F,
                           (corner & 4) != 0 ? 1.0F : -1.0F};
        result.Encapsulate(matrix.MultiplyPoint3x4(bounds.center + Vector3{bounds.extents.x * sign.x,
                                                                           bounds.extents.y * sign.y,
                                                                           bounds.extents.z * sign.z}));
    }
    return result;
}

// The first bounds replace the start, every further one is enclosed.
void Grow(Bounds& total, bool& any, const Bounds& bounds) {
    if (any) {
        total.Encapsulate(bounds);
    } else {
        total = bounds;
        any = true;
    }
}

}  // namespace

Bounds CalculateTotalBounds(const engine::SceneObject& object) {
    Bounds total(object.transform().position(), Vector3::zero);
    bool any = false;
    for (const items::RenderInformation* solid : object.GetComponentsInChildren<items::RenderInformation>()) {
        if (solid->mesh() == nullptr || LeftOutOfBounds(solid->sceneObject(), object)) {
            continue;
        }
        const engine::Transform& placed = solid->transform();
        // Scale is applied first, then rotation, then position. Only the solid's local scale
        // enters, so a scale set on a parent does not change the size of the box.
        const Bounds bounds = Transformed(
            solid->mesh()->bounds(),
            math::types::Matrix4x4::TRS(placed.position(), placed.rotation(), placed.localScale()));
        if (any) {
            total.Encapsulate(bounds);
        } else {
            total = bounds;
            any = true;
        }
    }
    return total;
}

Bounds CalculateTotalBounds(const std::vector<items::SketchItem*>& items) {
    Bounds total(Vector3::zero, Vector3::zero);
    bool any = false;
    for (const items::SketchItem* item : items) {
        if (item == nullptr) {
            continue;
        }
        // An item with nothing drawn still counts, as a box of zero size at its position, and can
        // widen the total. Only null entries are passed over.
        Grow(total, any, CalculateTotalBounds(item->sceneObject()));
    }
    return total;
}

std::span<const Vector3> GetHandleDirection(items::SketchEditMode mode) {
    const auto& all = SketchUtils::DefaultDirections();
    switch (mode) {
        case items::SketchEditMode::Rotate:
            core::Logger().LogWarning("Should be DefaultDirections");
            return {all.data(), all.size()};
        case items::SketchEditMode::Move:
        case items::SketchEditMode::Scale:
            return {all.data(), all.size()};
        default:
            return SketchUtils::EmptyDirections();
    }
}

// With "," as decimal and "." as group separator, "1.234,5" becomes "1,234.5" before it is parsed.
// The decimal separator is tried first, so it wins if both are the same.
std::optional<double> TryParseWithCulture(std::string_view text, std::string_view decimalSeparator,
                                          std::string_view groupSeparator) {
    // Into the invariant culture's separators, so that the invariant reader takes every style.
    std::string invariant;
    invariant.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An empty separator has to be skipped: it would match at every position and advance by
        // nothing, so the loop would never end.
        if (!decimalSeparator.empty() && text.substr(i, decimalSeparator.size()) == decimalSeparator) {
            invariant += '.';
            i += decimalSeparator.size();
        } else if (!groupSeparator.empty() && text.substr(i, groupSeparator.size()) == groupSeparator) {
            invariant += ',';
            i += groupSeparator.size();
        } else if (text[i] == '.' || text[i] == ',') {
            // A separator the culture does not use is no part of a number.
            return std::nullopt;
        } else {
            invariant += text[i];
            ++i;
        }
    }
    return math::TryParseDouble(invariant, math::NumberStyles::Any);
}

// Without a decimal separator in the culture, both fall back to the invariant "." and ",". An
// empty group separator beside a given decimal one is passed on and simply never matches.
std::optional<double> TryParseWithUiCulture(std::string_view text) {
    const core::CultureInformation& culture = core::Globals::UiCultureInformation();
    return TryParseWithCulture(text,
                               culture.NumberDecimalSeparator.empty() ? "." : culture.NumberDecimalSeparator,
                               culture.NumberDecimalSeparator.empty() ? "," : culture.NumberGroupSeparator);
}

// The parameters are taken by value so that they live in the coroutine's frame; references could
// be gone by the time it resumes.
core::Routine ReadAttributesCoroutine(core::ExecutionController* jobs,
                                      std::vector<model::elements::ElementIdentifier> ids,
                                      bool includeCustomAttributes,
                                      std::function<void(attributes::LookupResult)> result) {
    if (jobs == nullptr || ids.empty()) {
        result({});
        co_return;
    }
    // The loader's callback writes here through a pointer. The variable is part of the coroutine's
    // frame and so keeps its place during the wait.
    attributes::LookupResult values;
    auto loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [into = &values](attributes::LookupResult found) { *into = std::move(found); }, std::move(ids),
        model::AttributeSource::Default, includeCustomAttributes, true);
    // The local shared pointer keeps the job alive through the wait, so the plain pointer in the
    // condition stays valid.
    jobs->EnqueueJob(loader);
    // A plain pointer: g++ 12 destroys the temporaries of a co_yield operand twice.
    co_yield core::WaitUntil{[job = loader.get()] { return job->IsFinished(); }};
    // Runs only after the job reports that it is finished, when the values have been delivered and
    // can be moved out.
    result(std::move(values));
}

core::Routine ReadAttributesRoutine(core::ExecutionController* jobs,
                                    std::vector<model::elements::ElementIdentifier> objects,
                                    std::function<void(attributes::LookupResult)> resultAction) {
    // Not a coroutine itself: it moves its arguments on and returns the routine for the caller to
    // run.
    return ReadAttributesCoroutine(jobs, std::move(objects), false, std::move(resultAction));
}

}  // namespace qzr::sketches::edit
