/*
 * Gives tests a real persistence manager and editor controller wired to an in-memory scene, so
 * edits run through production code without a sketch. The scene owns the items and hands out raw
 * pointers; rows are added on top of them and elements appended to rows. A test reaches a row by
 * attribute name and can append elements to it directly, which bypasses the controller's undo
 * list.
 */
#pragma once

// The animation editor without widgets as its tests drive it: a scene of the test's own with its items,
// and an editor with the item Pump and a window of 0 to 10 s.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/AnimationPersistenceManager.h"

namespace qzr::tools::animation::editing_test {

using core::TimeSpan;

inline TimeSpan Sec(double seconds) {
    return TimeSpan::FromSeconds(seconds);
}

// Finds no object for any Guid and discards colours, so the manager can be built without a drawing
// behind it.
class NoObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return std::nullopt; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>&) override {}
};

class FakeScene final : public IAnimationScene {
public:
    core::Guid SketchIdentifier() const override { return sketch; }
    std::string SketchDisplayName() const override { return "Plant sketch"; }
    std::vector<IAnimatableItem*> Selection() const override { return selection; }
    void Select(const std::vector<IAnimatableItem*>& items) override {
        selection = items;
        // The member is already set here, so a callback that reads Selection() sees the new list.
        if (selected) {
            selected(items);
        }
    }
    IAnimatableItem* FindItem(const core::Guid& uid) const override {
        for (const auto& item : items) {
            if (item->Uid() == uid) {
                return item.get();
            }
        }
        return nullptr;
    }
    IAnimatableItem* CreateCameraItem() override {
        items.push_back(AnimatableItem::MakeCamera(core::Guid::NewGuid(), place));
        return items.back().get();
    }
    // Counts every call, even for an item not held here. Erasing destroys the item, so pointers
    // and references to it end with this call.
    void DeleteItem(IAnimatableItem* item) override {
        ++deleted;
        std::erase_if(items, [item](const auto& owned) { return owned.get() == item; });
    }
    std::array<double, 6> MainCameraPlace() const override { return place; }

    // Values are stored as text, so a numeric height is passed as "5". The returned reference
    // survives later additions because the vector moves the owning pointers, not the items.
    AnimatableItem& Add(const std::string& name,
                        std::initializer_list<std::pair<const char*, const char*>> values) {
        items.push_back(std::make_unique<AnimatableItem>(core::Guid::NewGuid(), name));
        for (const auto& [key, value] : values) {
            items.back()->Attributes().Set(key, std::string(value));
        }
        return *items.back();
    }

    core::Guid sketch = core::Guid::NewGuid();
    std::vector<std::unique_ptr<AnimatableItem>> items;
    std::vector<IAnimatableItem*> selection;
    // Told of a selection as the program's selection event tells the editor.
    std::function<void(const std::vector<IAnimatableItem*>&)> selected;
    std::array<double, 6> place{1, 2, 3, 0, 10, 90};
    int deleted = 0;
};

// Member order matters: the controller takes references to the manager and the scene, so both must
// be built before it and destroyed after it.
struct Editor {
    Editor() : manager(std::make_shared<AnimationPersistenceManager>(std::make_shared<NoObjects>())) {}
    std::shared_ptr<AnimationPersistenceManager> manager;
    FakeScene scene;
    AnimationEditorController editor{*manager, scene};

    // Returns the first row with this attribute, whatever item it belongs to. A missing row
    // throws, so the caller never gets a null to check.
    AnimationParameter& Row(const std::string& attribute) {
        for (const auto& parameter : editor.Parameters()) {
            if (parameter->AttributeName() == attribute) {
                return *parameter;
            }
        }
        throw std::runtime_error("no row " + attribute);
    }
    // One element of the row, made directly: begin, duration, values, key times.
    AnimateBase& Element(AnimationParameter& row, double begin, double duration, const std::string& values,
                         const std::string& keyTimes) {
        auto element = std::make_unique<Animate>();
        element->AttributeName = row.AttributeName();
        element->SetBegin(Sec(begin));
        element->SetDuration(Sec(duration));
        element->Values = values;
        element->KeyTimes = keyTimes;
        element->RepeatCount = "0";
        element->Fill = Fill::Freeze;
        // The reference is taken before the move, which leaves the unique_ptr empty; the row's
        // list then owns the element.
        AnimateBase& made = *element;
        row.Animations()->Append(std::move(element));
        // The timeline entry is configured again after the append so that it takes in the new
        // element; the row must already have an Entry.
        editor.Timeline().ConfigureEntry(*row.Entry, row);
        return made;
    }
};

// An editor with the item Pump (numeric "Height" 5, no initial animation) and a 0..10 s window.
struct PumpEditor : Editor {
    // The row has to be added before Row can find it, and the lookup of "Height" relies on Add
    // having just stored that attribute.
    PumpEditor() {
        auto& pump = scene.Add("Pump", {{"Height", "5"}});
        editor.AddParameter(pump, pump.Attributes().Attributes().find("Height")->second, false, false, false);
        editor.Timeline().ReframeTimeline(TimeSpan(), Sec(10));
        height = &Row("Height");
        editor.SelectParameter(height);
    }
    AnimationParameter* height = nullptr;
};

}  // namespace qzr::tools::animation::editing_test
