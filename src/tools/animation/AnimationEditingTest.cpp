// The animation editor without widgets: rows and names, keys added, removed, converted and dragged, the
// window and its labels, keys at the current time, the magic keyframe, undo and redo, and the value
// fields.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/AnimationPersistenceManager.h"

namespace qzr::tools::animation {
namespace {

using core::TimeSpan;

TimeSpan Sec(double seconds) {
    return TimeSpan::FromSeconds(seconds);
}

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
    void DeleteItem(IAnimatableItem* item) override {
        ++deleted;
        std::erase_if(items, [item](const auto& owned) { return owned.get() == item; });
    }
    std::array<double, 6> MainCameraPlace() const override { return place; }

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

struct Editor {
    Editor() : manager(std::make_shared<AnimationPersistenceManager>(std::make_shared<NoObjects>())) {}
    std::shared_ptr<AnimationPersistenceManager> manager;
    FakeScene scene;
    AnimationEditorController editor{*manager, scene};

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
        AnimateBase& made = *element;
        row.Animations()->Append(std::move(element));
        editor.Timeline().ConfigureEntry(*row.Entry, row);
        return made;
    }
};

// An editor with the item Pump (numeric "Height" 5, no initial animation) and a 0..10 s window.
struct PumpEditor : Editor {
    PumpEditor() {
        auto& pump = scene.Add("Pump", {{"Height", "5"}});
        editor.AddParameter(pump, pump.Attributes().Attributes().find("Height")->second, false, false, false);
        editor.Timeline().ReframeTimeline(TimeSpan(), Sec(10));
        height = &Row("Height");
        editor.SelectParameter(height);
    }
    AnimationParameter* height = nullptr;
};

TEST(AnimationEditorNames, ForbiddenCharactersAreRemoved) {
    struct Case {
        const char* name;
        const char* clean;
    } cases[] = {{"Pump", "Pump"}, {"Pump/1:a", "Pump1a"}, {"<>:\"/\\|?*", ""}, {"Tank (2)", "Tank (2)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AnimationEditorController::CleanSketchName(c.name), c.clean) << c.name;
    }
}

TEST(AnimationEditorNames, ItemsOfTheSameNameGetNumberedNamesAndAnItemIsAddedOnce) {
    Editor e;
    auto& first = e.scene.Add("Pump", {{"Height", "1"}});
    auto& second = e.scene.Add("Pump", {{"Height", "2"}});
    auto& third = e.scene.Add("Pump", {{"Height", "3"}});
    for (auto* item : {&first, &second, &third, &first}) {
        e.editor.AddSketchItem(item);
    }
    EXPECT_EQ(first.Name(), "Pump");
    EXPECT_EQ(second.Name(), "Pump(1)");
    EXPECT_EQ(third.Name(), "Pump(2)");
    ASSERT_EQ(e.editor.Configuration().Sketches.size(), 1U);
    EXPECT_EQ(e.editor.Configuration().Sketches[0].Configuration.size(), 3U);
    // One sketch row, three item rows, one attribute row each: the item added twice made no second row.
    EXPECT_EQ(e.editor.Data().size(), 7U);
    EXPECT_EQ(e.editor.Root().size(), 1U);
}

TEST(AnimationEditorRows, AttributesAreOfferedByTheirValues) {
    Editor e;
    auto& item = e.scene.Add("Valve", {{"Length", "12.5 mm"},
                                       {"Label", "abc"},
                                       {"Deactivated", "False"},
                                       {"Color", "00FF00FF"},
                                       {"Code", "12345678"}});
    item.Attributes().Attributes().find("Deactivated")->second->SetHidden(true);
    e.editor.AddSketchItem(&item);
    struct Case {
        const char* attribute;
        ValueTypes type;
        std::size_t animations;
    } cases[] = {{"Length", ValueTypes::Numeric, 1},
                 {"Deactivated", ValueTypes::Boolean, 0},
                 {"Color", ValueTypes::Color, 0},
                 {"Code", ValueTypes::Numeric, 1}};  // a number of eight digits is no colour
    for (const auto& c : cases) {
        auto& row = e.Row(c.attribute);
        EXPECT_EQ(row.Type(), c.type) << c.attribute;
        EXPECT_EQ(row.TargetAnimations().size(), c.animations) << c.attribute;
    }
    EXPECT_THROW(e.Row("Label"), std::runtime_error);
    const auto& length = *e.Row("Length").TargetAnimations().front();
    EXPECT_EQ(length.Values, "12.5 mm;12.5 mm");
    EXPECT_EQ(length.KeyTimes, "0;1");
    EXPECT_EQ(length.Dur(), "0s");
    EXPECT_EQ(length.TargetElement, item.Uid().ToString());
}

TEST(AnimationEditorRows, ARowSelectedInTheTreeSelectsItsItemsInTheScene) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"Height", "5"}});
    auto& tank = e.scene.Add("Tank", {{"Height", "7"}});
    e.editor.AddSketchItem(&pump);
    e.editor.AddSketchItem(&tank);
    // The scene reports every selection back, as the program's selection event does.
    int echoes = 0;
    e.scene.selected = [&e, &echoes](const std::vector<IAnimatableItem*>& items) {
        ++echoes;
        e.editor.SceneSelectionChanged(items);
    };
    auto row = [&e](const std::string& name) {
        for (ItemTree* item : e.editor.Data()) {
            if (item->Name == name) {
                return item->Parameter;
            }
        }
        throw std::runtime_error("no row " + name);
    };
    const std::vector<IAnimatableItem*> tankOnly{&tank};
    const std::vector<IAnimatableItem*> both{&pump, &tank};
    struct Case {
        std::string row;
        const std::vector<IAnimatableItem*>& selection;
    } cases[] = {
        {"Tank", tankOnly},
        {"Plant sketch", both},
        // An attribute row selects nothing in the scene: the scene keeps what it had.
        {"Height", both},
    };
    for (const auto& c : cases) {
        AnimationParameter* clicked = row(c.row);
        e.editor.ItemSelected(clicked);
        EXPECT_EQ(e.scene.selection, c.selection) << c.row;
        // The scene's report of the editor's own selection leaves the clicked row selected.
        EXPECT_EQ(e.editor.SelectedParameter(), clicked) << c.row;
    }
    EXPECT_EQ(echoes, 2);

    // A selection made in the scene selects the item's row and is not sent back.
    e.editor.SceneSelectionChanged({&pump});
    EXPECT_EQ(e.editor.SelectedParameter(), row("Pump"));
    EXPECT_EQ(echoes, 2);
}

TEST(AnimationEditorRows, RemovingAnItemRowRemovesItsRowsDependencyAndAnimations) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"Height", "5"}, {"Width", "2"}});
    auto& tank = e.scene.Add("Tank", {{"Height", "7"}});
    e.editor.AddSketchItem(&pump);
    e.editor.AddSketchItem(&tank);
    auto& configuration = e.editor.Configuration();
    ASSERT_EQ(configuration.Sketches[0].Configuration.size(), 2U);

    // One attribute row: the item keeps its name and its other rows.
    AnimationParameter* width = &e.Row("Width");
    e.editor.RemoveParameter(width);
    EXPECT_EQ(configuration.Sketches[0].Configuration.size(), 2U);
    EXPECT_EQ(configuration.ResolvedAnimations.Animations.at("Pump").Count(), 1U);

    AnimationParameter* pumpRow = nullptr;
    for (const auto& parameter : e.editor.Parameters()) {
        if (parameter->TreeViewItem != nullptr && parameter->TreeViewItem->Name == "Pump") {
            pumpRow = parameter.get();
        }
    }
    ASSERT_NE(pumpRow, nullptr);
    e.editor.RemoveParameter(pumpRow);
    EXPECT_EQ(configuration.Sketches[0].Configuration.size(), 1U);
    EXPECT_FALSE(configuration.ResolvedAnimations.Animations.contains("Pump"));
    EXPECT_TRUE(configuration.ResolvedAnimations.Animations.contains("Tank"));
    // The sketch row, Tank and its Height.
    EXPECT_EQ(e.editor.Data().size(), 3U);
    EXPECT_EQ(e.editor.Parameters().size(), 3U);
    for (const auto& entry : e.editor.Timeline().Entries()) {
        EXPECT_NE(entry->Parameter, nullptr);
    }
}

TEST(AnimationEditorRows, TheLoadedCameraRowIsCleanedUpByItsItem) {
    Editor e;
    e.editor.AddCamera();
    ASSERT_TRUE(e.editor.CameraPresent());
    EXPECT_EQ(e.Row("Position X").Input->Text(), "1.00");
    auto configuration = std::make_shared<AnimationConfiguration>(e.editor.Configuration());
    // A second editor loads the animation: the camera's row is labelled "Camera".
    AnimationEditorController loaded(*e.manager, e.scene);
    loaded.Configure(configuration);
    ASSERT_TRUE(loaded.CameraPresent());
    AnimationParameter* cameraRow = nullptr;
    for (const auto& parameter : loaded.Parameters()) {
        if (parameter->TreeViewItem != nullptr && parameter->TreeViewItem->Name == "Camera") {
            cameraRow = parameter.get();
        }
    }
    ASSERT_NE(cameraRow, nullptr);
    loaded.RemoveParameter(cameraRow);
    EXPECT_FALSE(loaded.CameraPresent());
    EXPECT_EQ(e.scene.deleted, 1);
}

TEST(AnimationKeyframes, AddingKeys) {
    struct Case {
        const char* name;
        std::string keyTimes;
        CalcMode mode;
        double at;
        const char* values;
        const char* times;
        const char* splines;
    } cases[] = {
        {"in the middle", "0;1", CalcMode::Linear, 5, "0;5;10", "0;0.5;1", ""},
        {"with spline", "0;1", CalcMode::Spline, 5, "0;5;10", "0;0.5;1", ".5 0 .5 1;.5 0 .5 1"},
        {"on an existing key", "0;1", CalcMode::Linear, 0, "0;10", "0;1", ".5 0 .5 1"},
        {"after an inner key", "0;0.2;1", CalcMode::Linear, 5, "0;4;5;10", "0;0.2;0.5;1", ""},
    };
    for (const auto& c : cases) {
        PumpEditor e;
        auto& element = static_cast<Animate&>(
            e.Element(*e.height, 0, 10, c.keyTimes == "0;1" ? "0;10" : "0;4;10", c.keyTimes));
        element.CalcMode = c.mode;
        element.KeySplines =
            c.mode == CalcMode::Spline || std::string(c.name) == "on an existing key" ? ".5 0 .5 1" : "";
        e.height->AttributeProvider->SetValue("5");
        e.editor.AddKeyframe(e.height, Sec(c.at));
        EXPECT_EQ(element.Values, c.values) << c.name;
        EXPECT_EQ(element.KeyTimes, c.times) << c.name;
        EXPECT_EQ(element.KeySplines, c.splines) << c.name;
    }
}

TEST(AnimationKeyframes, ANewAnimationHoldsItsValueForNoTime) {
    PumpEditor e;
    e.editor.SetCurrentTime(Sec(3));
    AnimateBase* made = e.editor.AddAnimation(e.height, std::nullopt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Values, "5;5");
    EXPECT_EQ(made->KeyTimes, "0;1");
    EXPECT_EQ(made->Begin(), "3s");
    EXPECT_EQ(made->Dur(), "0s");
    EXPECT_EQ(made->Fill, Fill::Freeze);
    EXPECT_EQ(made->Restart, Restart::Never);
    EXPECT_EQ(made->RepeatCount, "0");
    // Adding a key at its begin adds nothing: position 0 is there already.
    e.editor.AddKeyframe(e.height, Sec(3));
    EXPECT_EQ(made->KeyTimes, "0;1");
    ASSERT_EQ(e.height->Entry->Keyframes.size(), 2U);
}

TEST(AnimationKeyframes, RemovingKeysKeepsTheOthersInPlace) {
    struct Case {
        const char* name;
        const char* keyTimes;
        int removed;
        const char* values;
        const char* times;
        const char* begin;
        const char* duration;
    } cases[] = {
        {"first", "0;0.25;1", 0, "20;30", "0;1", "6s", "6s"},
        {"last", "0;0.75;1", 2, "10;20", "0;1", "4s", "6s"},
        {"inner", "0;0.5;1", 1, "10;30", "0;1", "4s", "8s"},
    };
    for (const auto& c : cases) {
        PumpEditor e;
        e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(20));
        auto& element = e.Element(*e.height, 4, 8, "10;20;30", c.keyTimes);
        const Keyframe* marker = e.height->Entry->Keyframes.at(c.removed).get();
        e.editor.RemoveKeyframe(e.height, marker);
        EXPECT_EQ(element.Values, c.values) << c.name;
        EXPECT_EQ(element.KeyTimes, c.times) << c.name;
        EXPECT_EQ(element.Begin(), c.begin) << c.name;
        EXPECT_EQ(element.Dur(), c.duration) << c.name;
    }
}

TEST(AnimationKeyframes, RemovingAKeyOfTwoRemovesTheMarkersOwnElement) {
    PumpEditor e;
    e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(20));
    auto& first = e.Element(*e.height, 0, 4, "1;2", "0;1");
    e.Element(*e.height, 10, 4, "3;4", "0;1");
    e.editor.SetCurrentTime(Sec(2));  // inside the first element
    const Keyframe* second = nullptr;
    for (const auto& keyframe : e.height->Entry->Keyframes) {
        if (keyframe->Animate != &first) {
            second = keyframe.get();
            break;
        }
    }
    e.editor.RemoveKeyframe(e.height, second);
    ASSERT_EQ(e.height->TargetAnimations().size(), 1U);
    EXPECT_EQ(e.height->TargetAnimations().front(), &first);
}

TEST(AnimationKeyframes, RemovingAKeyDropsItsSegmentsSpline) {
    PumpEditor e;
    auto& element = static_cast<Animate&>(e.Element(*e.height, 0, 10, "1;2;3", "0;0.5;1"));
    element.CalcMode = CalcMode::Spline;
    element.KeySplines = "0 0 1 1;.5 0 .5 1";
    e.editor.RemoveKeyframe(e.height, e.height->Entry->Keyframes.at(2).get());
    EXPECT_EQ(element.KeySplines, "0 0 1 1");
}

TEST(AnimationKeyframes, ConversionsAndCalcMode) {
    PumpEditor e;
    auto& element = static_cast<Animate&>(e.Element(*e.height, 0, 10, "", ""));
    element.From = "1";
    element.To = "3";
    e.editor.Timeline().ConfigureEntry(*e.height->Entry, *e.height);
    EXPECT_EQ(e.height->Function.at(&element), AnimationFunctions::FromTo);
    e.editor.SetCurrentTime(Sec(5));
    EXPECT_TRUE(e.editor.CalcModeAvailable());
    EXPECT_EQ(e.editor.CalcModeShown(), 0);
    e.editor.CalcModeChanged(1);
    EXPECT_EQ(element.Values, "1;3");
    EXPECT_EQ(element.KeyTimes, "0;1");
    EXPECT_EQ(element.KeySplines, ".5 0 .5 1");
    EXPECT_EQ(element.CalcMode, CalcMode::Spline);
    EXPECT_EQ(e.editor.CalcModeShown(), 1);

    element.Values = "1;2;3";
    element.KeyTimes = "";
    e.editor.ConvertToValuesTimed(element, *e.height);
    EXPECT_EQ(element.KeyTimes, "0;0.5;1");
    e.editor.SetCurrentTime(Sec(20));
    EXPECT_FALSE(e.editor.CalcModeAvailable());
}

TEST(AnimationKeyframes, AddKeyframeOrAnimationOnAnItemRowAppliesToEachAttribute) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"Height", "5"}, {"Width", "2"}});
    e.editor.AddSketchItem(&pump);
    e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(10));
    AnimationParameter* itemRow = e.Row("Height").TreeViewItem->Stem->Parameter;
    e.editor.SetCurrentTime(Sec(4));
    e.editor.AddKeyframeOrAnimation(itemRow);  // outside the initial animations: new ones at 4 s
    for (const char* attribute : {"Height", "Width"}) {
        ASSERT_EQ(e.Row(attribute).TargetAnimations().size(), 2U) << attribute;
    }
    EXPECT_EQ(e.Row("Width").TargetAnimations().back()->Begin(), "4s");
}

TEST(AnimationKeyframes, TheMagicKeyframeRecordsAChangeOverTheDelay) {
    PumpEditor e;
    auto& pump = *e.scene.items.front();
    pump.Attributes().Set("Visible", std::string("True"));
    auto visible = pump.Attributes().Attributes().find("Visible")->second;
    AnimationParameter* flag = e.editor.AddParameter(pump, visible, false, true, false);
    e.Element(*e.height, 0, 3, "1;4", "0;1");
    auto visibility = std::make_unique<AnimateVisibility>();
    visibility->AttributeName = "Visible";
    visibility->SetBegin(TimeSpan());
    visibility->SetDuration(Sec(3));
    visibility->Values = "True;True";
    visibility->KeyTimes = "0;1";
    visibility->RepeatCount = "0";
    visibility->Fill = Fill::Freeze;
    flag->Animations()->Append(std::move(visibility));
    e.scene.selection = {&pump};
    e.editor.MagicKeyframeDelay.OnSubmit("2 s", true);
    e.editor.SetCurrentTime(Sec(5));
    e.height->AttributeProvider->SetValue("9");
    visible->SetValue("False");
    e.editor.AddMagicKeyframe();

    const auto heights = e.height->TargetAnimations();
    ASSERT_EQ(heights.size(), 2U);
    EXPECT_EQ(heights.back()->Begin(), "5s");
    EXPECT_EQ(heights.back()->Dur(), "2s");
    EXPECT_EQ(heights.back()->Values, "4;9");
    EXPECT_EQ(flag->TargetAnimations().size(), 1U);  // truth values are not animated this way
    EXPECT_NEAR(e.editor.CurrentTime().TotalSeconds(), 7.0, 1e-3);

    // Nothing changed since: only the time moves on.
    e.editor.AddMagicKeyframe();
    EXPECT_EQ(e.height->TargetAnimations().size(), 2U);
    EXPECT_NEAR(e.editor.CurrentTime().TotalSeconds(), 9.0, 1e-3);
}

TEST(AnimationKeyframes, EditsAreUndoneAndRedoneInOrder) {
    PumpEditor e;
    std::vector<std::string> states;
    auto state = [&] {
        std::string text;
        for (const auto* element : e.height->TargetAnimations()) {
            text += element->Begin() + "/" + element->Dur() + ":" + element->Values + "@" +
                    element->KeyTimes + " ";
        }
        for (const auto& [name, time] : e.editor.Configuration().Timestamps) {
            text += name + "=" + time.ToString() + " ";
        }
        return text;
    };
    const std::vector<std::function<void()>> edits = {
        [&] { e.editor.AddAnimation(e.height, Sec(1)); },
        [&] {
            auto* element = e.height->TargetAnimations().front();
            e.editor.Edit([&] { element->SetDuration(Sec(4)); });
            e.editor.Timeline().ConfigureEntry(*e.height->Entry, *e.height);
        },
        [&] { e.editor.AddKeyframe(e.height, Sec(3)); },
        [&] { e.editor.CreateTimestamp("Start", 0.5F); },
        [&] { e.editor.RemoveKeyframe(e.height, e.height->Entry->Keyframes.at(1).get()); },
    };
    states.push_back(state());
    for (const auto& edit : edits) {
        edit();
        states.push_back(state());
        EXPECT_NE(states.back(), states[states.size() - 2]);
    }
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(e.editor.CanUndo());
        e.editor.Undo();
        EXPECT_EQ(state(), states[i]) << "undo to state " << i;
    }
    EXPECT_FALSE(e.editor.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        e.editor.Redo();
        EXPECT_EQ(state(), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(e.editor.CanRedo());
    // The rows follow: three keys of the last state.
    EXPECT_EQ(e.height->Entry->Keyframes.size(), 2U);
}

TEST(AnimationTimelineLogic, WindowLabels) {
    struct Case {
        TimeSpan time;
        const char* window;
        const char* indicator;
    } cases[] = {
        {TimeSpan(), "00:00", "00:00"},          {Sec(90.5), "01:30.5", "01:30"},
        {Sec(1.05), "00:01", "00:01"},           {Sec(1.999), "00:01", "00:01"},
        {Sec(26 * 3600), "1.02:00:00", "00:00"}, {Sec(-90), "-01:30", "-01:30"},
        {Sec(3723), "01:02:03", "02:03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnimationTimeline::WindowLabel(c.time), c.window) << c.time.ToString();
        EXPECT_EQ(AnimationTimeline::IndicatorLabel(c.time), c.indicator) << c.time.ToString();
    }
}

TEST(AnimationTimelineLogic, ZoomKeepsTheCurrentTimeInTheMiddle) {
    PumpEditor e;
    auto& timeline = e.editor.Timeline();
    timeline.ReframeTimeline(TimeSpan(), Sec(60));
    e.editor.SetTime(timeline.PositionByTime(Sec(10)));
    timeline.ZoomIn();
    EXPECT_EQ(timeline.StartTime(), TimeSpan());
    EXPECT_EQ(timeline.EndTime(), Sec(30));
    timeline.ReframeTimeline(Sec(20), Sec(60));
    e.editor.SetTime(timeline.PositionByTime(Sec(40)));
    timeline.ZoomIn();
    EXPECT_EQ(timeline.StartTime(), Sec(30));
    EXPECT_EQ(timeline.EndTime(), Sec(50));
    timeline.ReframeTimeline(Sec(5), Sec(5));
    EXPECT_EQ(timeline.EndTime(), Sec(60));
}

TEST(AnimationTimelineLogic, RowKeysOfValueAndFromToAnimations) {
    struct Case {
        const char* name;
        double begin;
        double duration;
        const char* values;
        const char* keyTimes;
        std::vector<float> positions;
    } cases[] = {
        {"even", 0, 6, "1;2;3;4", "", {0, 0.2F, 0.4F, 0.6F}},
        {"timed", 0, 10, "1;2;3;4", "0;0.2;0.7;1", {0, 0.2F, 0.7F, 1}},
        {"single", 2, 4, "1", "", {0.2F}},
    };
    for (const auto& c : cases) {
        PumpEditor e;
        e.Element(*e.height, c.begin, c.duration, c.values, c.keyTimes);
        const auto& keys = e.height->Entry->Keyframes;
        ASSERT_EQ(keys.size(), c.positions.size()) << c.name;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_NEAR(keys[i]->Position, c.positions[i], 1e-5) << c.name << " " << i;
            const bool inner = i > 0 && i + 1 < keys.size();
            const bool symbolic = inner && std::string(c.keyTimes).empty();
            EXPECT_EQ(keys[i]->Type, symbolic ? KeyframeTypes::Symbolic : KeyframeTypes::Normal)
                << c.name << " " << i;
        }
    }
    // A from/to animation that starts before the window shows only its end key; one ending after it both.
    PumpEditor e;
    auto& early = static_cast<Animate&>(e.Element(*e.height, 0, 4, "", ""));
    early.From = "1";
    early.To = "2";
    e.editor.Timeline().ReframeTimeline(Sec(2), Sec(12));
    ASSERT_EQ(e.height->Entry->Keyframes.size(), 1U);
    EXPECT_EQ(e.height->Entry->Keyframes[0]->Placement, KeyframePlacements::End);
    e.editor.Timeline().ReframeTimeline(Sec(-1), Sec(2));
    EXPECT_EQ(e.height->Entry->Keyframes.size(), 2U);
}

TEST(AnimationTimelineLogic, SummaryKeysMergeWhenCloserThanTheirSensitivity) {
    struct Case {
        double second;
        std::size_t keys;
    } cases[] = {{5.005, 1}, {5.02, 2}};
    for (const auto& c : cases) {
        Editor e;
        auto& pump = e.scene.Add("Pump", {{"Height", "5"}, {"Width", "2"}});
        e.editor.AddParameter(pump, pump.Attributes().Attributes().find("Height")->second, false, false,
                              false);
        e.editor.AddParameter(pump, pump.Attributes().Attributes().find("Width")->second, false, false,
                              false);
        e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(10));
        e.Element(e.Row("Height"), 5, 0, "1", "");
        e.Element(e.Row("Width"), c.second, 0, "1", "");
        const AnimationParameter* itemRow = e.Row("Height").TreeViewItem->Stem->Parameter;
        EXPECT_EQ(itemRow->Entry->Keyframes.size(), c.keys) << c.second;
        EXPECT_TRUE(itemRow->Entry->isSummary);
    }
}

TEST(AnimationTimelineLogic, DraggingAKeyIsBoundedSnapsAndMovesItsElement) {
    PumpEditor e;
    auto& timeline = e.editor.Timeline();
    timeline.ReframeTimeline(TimeSpan(), Sec(100));
    auto& element = e.Element(*e.height, 10, 10, "1;2;3;4", "0;0.25;0.5;1");
    // Keys at 0.1, 0.125, 0.15, 0.2: the inner key at 0.125 is held between its neighbours.
    Keyframe& inner = *e.height->Entry->Keyframes[1];
    timeline.SetKeyframeBounds(inner);
    EXPECT_FLOAT_EQ(timeline.KeyframeDragBounds().first, 0.1F);
    EXPECT_FLOAT_EQ(timeline.KeyframeDragBounds().second, 0.15F);
    EXPECT_FLOAT_EQ(timeline.HighlightPosition(0.9F, false), 0.15F);
    timeline.CommitKeyframePosition();
    EXPECT_EQ(timeline.KeyframeDragBounds(), std::make_pair(0.0F, 1.0F));
    element.KeyTimes = "0;0.25;0.5;1";
    timeline.ConfigureEntry(*e.height->Entry, *e.height);

    // The start key moves by +2 s: the inner keys keep their times.
    Keyframe& start = *e.height->Entry->Keyframes[0];
    timeline.SnapEnabled = false;  // the summary rows hold keys near the pointer
    timeline.SetKeyframeBounds(start);
    timeline.HighlightPosition(0.12F, false);
    e.editor.Edit([&] { timeline.CommitKeyframePosition(); });
    EXPECT_EQ(element.Begin(), "12s");
    EXPECT_EQ(element.Dur(), "8s");
    EXPECT_EQ(element.KeyTimes, "0;0.0625;0.375;1");
    EXPECT_TRUE(e.editor.CanUndo());

    EXPECT_EQ(AnimationTimeline::RecalculateKeyTimes({"0", "0.5", "1"}, Sec(0), Sec(10), Sec(0), Sec(20)),
              (std::vector<std::string>{"0", "0.25", "1"}));
    // A start dragged onto its end leaves no duration: the inner keys do not divide by it.
    EXPECT_EQ(AnimationTimeline::RecalculateKeyTimes({"0", "0.5", "1"}, Sec(0), Sec(10), Sec(10), Sec(0)),
              (std::vector<std::string>{"0", "0", "1"}));
}

TEST(AnimationTimelineLogic, SnapPointsAndThePlayheadSnapToTheNearest) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"A", "1"}, {"B", "2"}, {"C", "3"}});
    for (const char* key : {"A", "B", "C"}) {
        e.editor.AddParameter(pump, pump.Attributes().Attributes().find(key)->second, false, false, false);
    }
    auto& timeline = e.editor.Timeline();
    timeline.ReframeTimeline(TimeSpan(), Sec(100));
    e.Element(e.Row("A"), 10, 20, "1;2", "0;1");
    e.Element(e.Row("B"), 50.5, 0, "1", "");
    e.Element(e.Row("C"), 49.7, 0, "1", "");
    Keyframe& dragged = *e.Row("A").Entry->Keyframes[1];  // the end key, free up to the window's end
    timeline.SetKeyframeBounds(dragged);
    EXPECT_FLOAT_EQ(timeline.HighlightPosition(0.5F, false), 0.497F);
    ASSERT_TRUE(timeline.SnapIndicator());
    timeline.CommitKeyframePosition();
    // The playhead: a key exactly one sensitivity away is not taken.
    EXPECT_FLOAT_EQ(timeline.SnapAndSetTime(0.505F + 0.004F, false), 0.505F);
    EXPECT_FLOAT_EQ(timeline.SnapAndSetTime(0.8F, false), 0.8F);
}

TEST(AnimationTimelineLogic, KeysAtTheCurrentTimeAreHighlighted) {
    PumpEditor e;
    e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(100));
    e.Element(*e.height, 0, 40, "1;2", "0;1");
    e.editor.SetTime(0.5F);
    e.editor.SetTime(0.0F);
    // The attribute's key and the summary keys of its item and sketch rows.
    ASSERT_EQ(e.editor.HighlightedKeyframes().size(), 3U);
    EXPECT_TRUE(e.height->Input->Highlighted());
    e.editor.SetTime(AnimationTimeline::SnapSensitivity);
    EXPECT_TRUE(e.editor.HighlightedKeyframes().empty());
    EXPECT_FALSE(e.height->Input->Highlighted());
    // The scene follows the time: the attribute shows the animated value.
    e.editor.SetTime(0.2F);
    EXPECT_EQ(e.height->AttributeProvider->Value(), "1.5");
    EXPECT_EQ(e.height->Input->Text(), "1.50");
}

TEST(AnimationTimelineLogic, LiveUpdateOffRaisesTheTimeOnlyOnRelease) {
    PumpEditor e;
    auto& timeline = e.editor.Timeline();
    int raised = 0;
    timeline.OnSetTime.Subscribe([&](float) { ++raised; });
    timeline.LiveUpdate = false;
    timeline.SetIndicator(0.3F, 0.5F);
    timeline.SetIndicator(0.4F, 0.5F);
    EXPECT_EQ(raised, 0);
    timeline.SetForceUpdate();
    timeline.SetIndicator(0.45F, 0.5F);
    EXPECT_EQ(raised, 1);
    EXPECT_NEAR(e.editor.CurrentTime().TotalSeconds(), 4.5, 1e-3);
}

TEST(AnimationCurves, ValueRangesAndLabels) {
    struct Case {
        const char* values;
        float min;
        float max;
        const char* minLabel;
        const char* maxLabel;
    } cases[] = {
        {"5;5", 4, 6, "4", "6"},
        {"0;100", -5, 105, "-5", "105"},
        {"-2000;2000", -2200, 2200, "-2200", "2200"},
        {"0.5;1", 0.475F, 1.025F, "0.475", "1.025"},
    };
    for (const auto& c : cases) {
        PumpEditor e;
        e.Element(*e.height, 0, 10, c.values, "0;1");
        auto& curves = e.editor.CurveEditor();
        curves.Configure(e.height);
        EXPECT_FLOAT_EQ(curves.MinValue(), c.min) << c.values;
        EXPECT_FLOAT_EQ(curves.MaxValue(), c.max) << c.values;
        EXPECT_EQ(AnimationCurveEditor::ValueLabel(curves.MinValue()), c.minLabel) << c.values;
        EXPECT_EQ(AnimationCurveEditor::ValueLabel(curves.MaxValue()), c.maxLabel) << c.values;
    }
}

TEST(AnimationCurves, SegmentsOfValueListsAndTheJoinBetweenAnimations) {
    PumpEditor e;
    e.Element(*e.height, 0, 10, "0;10;5", "");
    e.Element(*e.height, 12, 2, "7;8", "0;1");
    auto& curves = e.editor.CurveEditor();
    curves.Configure(e.height);
    const auto& lines = curves.Lines();
    ASSERT_EQ(lines.size(), 4U);
    struct Expected {
        double start;
        double end;
        float from;
        float to;
        bool inverted;
    } expected[] = {{0, 5, 0, 10, false}, {5, 10, 10, 5, true}, {10, 12, 5, 5, false}, {12, 14, 7, 8, false}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(lines[i].StartTime, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(lines[i].EndTime, expected[i].end) << i;
        EXPECT_FLOAT_EQ(lines[i].From, expected[i].from) << i;
        EXPECT_FLOAT_EQ(lines[i].To, expected[i].to) << i;
        EXPECT_EQ(lines[i].Inverted, expected[i].inverted) << i;
    }
    // The playhead snaps to the segment ends in the curve mode.
    e.editor.SetMode(EditorModes::Curves);
    EXPECT_FLOAT_EQ(e.editor.Timeline().SnapAndSetTime(0.502F, false), 0.5F);
}

TEST(AnimationCurves, AHandleSetsItsSegmentsKeySpline) {
    PumpEditor e;
    auto& element = static_cast<Animate&>(e.Element(*e.height, 0, 10, "0;10;5", "0;0.5;1"));
    element.CalcMode = CalcMode::Spline;
    element.KeySplines = ".5 0 .5 1;.5 0 .5 1";
    auto& curves = e.editor.CurveEditor();
    curves.Configure(e.height);
    ASSERT_EQ(curves.Lines().size(), 2U);
    ASSERT_TRUE(curves.Lines()[1].IsCurve);
    EXPECT_FLOAT_EQ(curves.Lines()[1].LeftHandle[0], 0.5F);
    curves.UpdateAnimation(1, 1, 0.2F, 0.9F);
    EXPECT_EQ(element.KeySplines, ".5 0 .5 1;0.2 0.9 .5 1");
    curves.UpdateAnimation(0, 2, 1.5F, 0.25F);  // x stays inside the segment
    EXPECT_EQ(element.KeySplines, ".5 0 1 0.25;0.2 0.9 .5 1");
    e.editor.Undo();  // the elements are the restored copies now
    EXPECT_EQ(static_cast<const Animate*>(e.height->TargetAnimations().front())->KeySplines,
              ".5 0 .5 1;0.2 0.9 .5 1");
}

TEST(AnimationCurves, ScrollingZoomsAroundThePointer) {
    PumpEditor e;
    e.Element(*e.height, 0, 10, "0;100", "0;1");
    auto& curves = e.editor.CurveEditor();
    curves.Configure(e.height);
    auto& timeline = e.editor.Timeline();
    curves.Scroll(1.0F, 0.5F, 0.5F);  // up: 1 / 1.1 of the range, the middle stays
    EXPECT_NEAR(timeline.StartTime().TotalSeconds(), 5.0 - 5.0 / 1.1, 1e-3);
    EXPECT_NEAR(timeline.EndTime().TotalSeconds(), 5.0 + 5.0 / 1.1, 1e-3);
    EXPECT_NEAR(curves.MaxValue() - curves.MinValue(), 110.0 / 1.1, 1e-3);
    curves.Scroll(-1.0F, 0.0F, 0.0F);  // down at the lower left corner: that corner stays
    EXPECT_NEAR(timeline.StartTime().TotalSeconds(), 5.0 - 5.0 / 1.1, 1e-3);
    curves.ResetXAxis();
    EXPECT_EQ(timeline.StartTime(), TimeSpan());
    EXPECT_EQ(timeline.EndTime(), Sec(10));
}

TEST(AnimationValueFields, TextsOfTheValueField) {
    struct Case {
        ValueTypes type;
        bool radians;
        const char* set;
        double value;
        const char* display;
        const char* accurate;
    } cases[] = {
        {ValueTypes::Numeric, false, "2.5 m", 2.5, "2.50 m", "2.5 m"},
        {ValueTypes::Numeric, false, "0.333333333", 0.333333333, "0.33", "0.33333"},
        {ValueTypes::Numeric, false, "12 mm", 12, "12.00 mm", "12 mm"},
        {ValueTypes::Numeric, false, "abc", 0, "0.00", "0"},
        {ValueTypes::Angle, true, "1.5707963267948966", std::numbers::pi / 2, "90.00", "1.5708"},
        {ValueTypes::Boolean, false, "true", 0, "True", "True"},
        {ValueTypes::Boolean, false, "maybe", 0, "False", "False"},
        {ValueTypes::Color, false, "00FF00FF", 0, "00FF00FF", "00FF00FF"},
    };
    for (const auto& c : cases) {
        ValueInput field(c.type);
        field.StoresRadians = c.radians;
        field.SetDisplayValue(c.set);
        if (c.type == ValueTypes::Numeric || c.type == ValueTypes::Angle) {
            EXPECT_NEAR(field.NumericValue(), c.value, 1e-6) << c.set;
        }
        EXPECT_EQ(field.DisplayValue(), c.display) << c.set;
        EXPECT_EQ(field.AccurateValue(), c.accurate) << c.set;
    }
    ValueInput numeric(ValueTypes::Numeric);
    numeric.Submitted("2*3");
    EXPECT_EQ(numeric.NumericValue(), 6.0);
    numeric.Submitted("2*");
    EXPECT_EQ(numeric.NumericValue(), 6.0);
    ValueInput color(ValueTypes::Color);
    color.SetPickedColor("#FF8000", 0.5F);
    EXPECT_EQ(color.ColorValue(), "FF80007F");
    ValueInput flag(ValueTypes::Boolean);
    EXPECT_FALSE(flag.DoubleClicked());  // only while highlighted
    flag.SetHighlighted(true);
    EXPECT_TRUE(flag.DoubleClicked());
    EXPECT_TRUE(flag.BoolValue());
}

TEST(AnimationValueFields, DurationTexts) {
    struct Case {
        const char* text;
        bool enter;
        const char* value;
        double seconds;
    } cases[] = {
        {"1.234,5 min", true, "1234.5 min", 74070},
        {"3", true, "3 s", 3},
        {"2 h", true, "2 h", 7200},
        {"0 s", true, "5 s", 5},
        {"7 s", false, "5 s", 5},
        {"none", true, "5 s", 5},
    };
    for (const auto& c : cases) {
        ValueSlider slider;
        slider.OnSubmit(c.text, c.enter);
        EXPECT_EQ(slider.Value(), c.value) << c.text;
        EXPECT_DOUBLE_EQ(slider.Seconds(), c.seconds) << c.text;
    }
}

// A drag steps the number in its own unit by the held keys' sensitivity.
TEST(AnimationValueControls, ADragStepsTheDurationInItsUnit) {
    struct Case {
        const char* start;
        double pixels;
        bool control;
        bool shift;
        const char* value;
        double seconds;
    };
    const Case cases[] = {
        {"5 s", 100, false, false, "6 s", 6},       {"5 s", 10, true, false, "5.01 s", 5.01},
        {"5 s", -20, false, true, "3 s", 3},        {"5 s", 3, true, true, "8 s", 8},
        {"2 min", 50, false, false, "2.5 min", 150}, {"5 s", -500, false, false, "5 s", 5},  // not to 0
        {"0.002 s", -1, true, false, "0.001 s", 0.001},
    };
    for (const auto& c : cases) {
        ValueSlider slider;
        slider.OnSubmit(c.start, true);
        slider.Drag(c.pixels, c.control, c.shift);
        EXPECT_EQ(slider.Value(), c.value) << c.start << " " << c.pixels;
        EXPECT_NEAR(slider.Seconds(), c.seconds, 1e-9) << c.start << " " << c.pixels;
    }
}

}  // namespace
}  // namespace qzr::tools::animation
