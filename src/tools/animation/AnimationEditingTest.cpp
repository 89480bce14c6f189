// The animation editor without widgets: rows and names, keys added, removed and converted, the magic
// keyframe, and undo and redo.

#include "tools/animation/AnimationEditingTestSupport.h"

namespace qzr::tools::animation {
namespace {

using namespace editing_test;

// Only the forbidden characters go: blanks and parentheses survive, and a name made of nothing
// else becomes empty.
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
    // The first item comes a second time at the end. It must neither be renamed nor counted again,
    // although its name is in use by then, namely by itself.
    for (auto* item : {&first, &second, &third, &first}) {
        e.editor.AddSketchItem(item);
    }
    EXPECT_EQ(first.Name(), "Pump");
    EXPECT_EQ(second.Name(), "Pump(1)");
    EXPECT_EQ(third.Name(), "Pump(2)");
    ASSERT_EQ(e.editor.Configuration().Sketches.size(), 1U);
    // Three dependencies for four calls.
    EXPECT_EQ(e.editor.Configuration().Sketches[0].Configuration.size(), 3U);
    // One sketch row, three item rows, one attribute row each: the item added twice made no second row.
    EXPECT_EQ(e.editor.Data().size(), 7U);
    EXPECT_EQ(e.editor.Root().size(), 1U);
}

// A row is offered when the attribute's text reads as a number, a truth value or a colour. A
// numeric row starts with one animation, the other two kinds with none.
TEST(AnimationEditorRows, AttributesAreOfferedByTheirValues) {
    Editor e;
    auto& item = e.scene.Add("Valve", {{"Length", "12.5 mm"},
                                       {"Label", "abc"},
                                       {"Deactivated", "False"},
                                       {"Color", "00FF00FF"},
                                       {"Code", "12345678"}});
    // Being hidden does not keep the attribute from getting its row, as the table below expects.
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
    // Plain text fits none of the value types, so there is no row to find and the lookup throws.
    EXPECT_THROW(e.Row("Label"), std::runtime_error);
    const auto& length = *e.Row("Length").TargetAnimations().front();
    // The initial animation holds the present value at both keys, unit included, and has no
    // length, so it changes nothing until it is edited.
    EXPECT_EQ(length.Values, "12.5 mm;12.5 mm");
    EXPECT_EQ(length.KeyTimes, "0;1");
    EXPECT_EQ(length.Dur(), "0s");
    // The element names its target by the item's id and not by its display name, which can be
    // changed to keep names apart.
    EXPECT_EQ(length.TargetElement, item.Uid().ToString());
}

// Checks both directions of the selection and that they do not feed each other. The scene calls
// back into the editor while the editor is still selecting, so the editor has to recognise its own
// selection coming back.
TEST(AnimationEditorRows, ARowSelectedInTheTreeSelectsItsItemsInTheScene) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"Height", "5"}});
    auto& tank = e.scene.Add("Tank", {{"Height", "7"}});
    e.editor.AddSketchItem(&pump);
    e.editor.AddSketchItem(&tank);
    // The scene reports every selection back, as the program's selection event does.
    int echoes = 0;
    // Counts the reports as well as passing them on; the count shows whether the editor has sent a
    // selection to the scene.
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
        // A misspelt row name fails the test here rather than through a null row later.
        throw std::runtime_error("no row " + name);
    };
    const std::vector<IAnimatableItem*> tankOnly{&tank};
    const std::vector<IAnimatableItem*> both{&pump, &tank};
    struct Case {
        std::string row;
        // A reference to one of the two lists above, which outlive the table.
        const std::vector<IAnimatableItem*>& selection;
    } cases[] = {
        {"Tank", tankOnly},
        {"Plant sketch", both},
        // An attribute row selects nothing in the scene: the scene keeps what it had.
        {"Height", both},
    };
    // The cases build on each other: the attribute row expects both items because the sketch row
    // before it selected them.
    for (const auto& c : cases) {
        AnimationParameter* clicked = row(c.row);
        e.editor.ItemSelected(clicked);
        EXPECT_EQ(e.scene.selection, c.selection) << c.row;
        // The scene's report of the editor's own selection leaves the clicked row selected.
        EXPECT_EQ(e.editor.SelectedParameter(), clicked) << c.row;
    }
    // Three rows were clicked, but the attribute row sent nothing to the scene.
    EXPECT_EQ(echoes, 2);

    // A selection made in the scene selects the item's row and is not sent back.
    e.editor.SceneSelectionChanged({&pump});
    EXPECT_EQ(e.editor.SelectedParameter(), row("Pump"));
    // Still 2: sending this selection back would have raised the count through the callback.
    EXPECT_EQ(echoes, 2);
}

// Removes an attribute row first and the item row after it, because they reach differently far:
// the first takes only its own animation, the second also the item's configuration entry and its
// animation list.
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
    // Height and Width began with one animation each in the list kept under the item's name; only
    // Height's is left.
    EXPECT_EQ(configuration.ResolvedAnimations.Animations.at("Pump").Count(), 1U);

    AnimationParameter* pumpRow = nullptr;
    for (const auto& parameter : e.editor.Parameters()) {
        // Rows may lack a tree item, so the pointer is tested before its name is read.
        if (parameter->TreeViewItem != nullptr && parameter->TreeViewItem->Name == "Pump") {
            pumpRow = parameter.get();
        }
    }
    // Stops the test here if the row was not found, as the next step needs it.
    ASSERT_NE(pumpRow, nullptr);
    e.editor.RemoveParameter(pumpRow);
    EXPECT_EQ(configuration.Sketches[0].Configuration.size(), 1U);
    EXPECT_FALSE(configuration.ResolvedAnimations.Animations.contains("Pump"));
    EXPECT_TRUE(configuration.ResolvedAnimations.Animations.contains("Tank"));
    // The sketch row, Tank and its Height.
    EXPECT_EQ(e.editor.Data().size(), 3U);
    EXPECT_EQ(e.editor.Parameters().size(), 3U);
    // The timeline must not keep an entry whose row has gone, so the entries that remain are
    // checked for their parameter.
    for (const auto& entry : e.editor.Timeline().Entries()) {
        EXPECT_NE(entry->Parameter, nullptr);
    }
}

TEST(AnimationEditorRows, TheLoadedCameraRowIsCleanedUpByItsItem) {
    Editor e;
    e.editor.AddCamera();
    ASSERT_TRUE(e.editor.CameraPresent());
    EXPECT_EQ(e.Row("Position X").Input->Text(), "1.00");
    // A copy, so that the second editor works on a configuration of its own and not on the first
    // editor's object.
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
    // The row is found by its label, yet the removal has to reach the camera item behind it: the
    // editor no longer reports a camera and the scene counts one deletion.
    loaded.RemoveParameter(cameraRow);
    EXPECT_FALSE(loaded.CameraPresent());
    EXPECT_EQ(e.scene.deleted, 1);
}

// The element runs from 0 to 10 s, so a key at 5 s lands at fraction 0.5. The new value is the
// attribute's present one and not the interpolated one: in the last case the line from 4 at 0.2 to
// 10 at 1 would give 6.25, but 5 is expected.
TEST(AnimationKeyframes, AddingKeys) {
    struct Case {
        const char* name;
        // A std::string, unlike the fields around it, so that the comparison with "0;1" in the
        // loop compares text and not pointers.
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
        // The case on an existing key has a spline although it is linear, to show that a key that
        // is already there leaves even unused text alone. In the spline case, splitting one
        // segment into two needs a second entry.
        element.KeySplines =
            c.mode == CalcMode::Spline || std::string(c.name) == "on an existing key" ? ".5 0 .5 1" : "";
        // The value that the new key takes over; on an existing key it must not replace the 0
        // stored there.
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
    // Without a time given, the animation begins at the current time, here 3 s.
    AnimateBase* made = e.editor.AddAnimation(e.height, std::nullopt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Values, "5;5");
    EXPECT_EQ(made->KeyTimes, "0;1");
    EXPECT_EQ(made->Begin(), "3s");
    EXPECT_EQ(made->Dur(), "0s");
    // With a length of 0, the frozen end is what keeps the value shown afterwards.
    EXPECT_EQ(made->Fill, Fill::Freeze);
    EXPECT_EQ(made->Restart, Restart::Never);
    EXPECT_EQ(made->RepeatCount, "0");
    // Adding a key at its begin adds nothing: position 0 is there already.
    e.editor.AddKeyframe(e.height, Sec(3));
    EXPECT_EQ(made->KeyTimes, "0;1");
    // Two keys have two markers, and the refused third key added none.
    ASSERT_EQ(e.height->Entry->Keyframes.size(), 2U);
}

// The element runs from 4 s for 8 s. Removing an outer key shortens it, and the remaining
// fractions are rescaled so that the other keys keep their times: without the first key it begins
// at 4 + 0.25 * 8 = 6 s and still ends at 12 s; without the last it ends at 4 + 0.75 * 8 = 10 s.
// An inner key changes no times.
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
        // The window of 0 to 20 s takes in the whole element, which ends at 12 s.
        e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(20));
        auto& element = e.Element(*e.height, 4, 8, "10;20;30", c.keyTimes);
        // With one element in the row, marker n stands for key n.
        const Keyframe* marker = e.height->Entry->Keyframes.at(c.removed).get();
        e.editor.RemoveKeyframe(e.height, marker);
        EXPECT_EQ(element.Values, c.values) << c.name;
        EXPECT_EQ(element.KeyTimes, c.times) << c.name;
        EXPECT_EQ(element.Begin(), c.begin) << c.name;
        EXPECT_EQ(element.Dur(), c.duration) << c.name;
    }
}

// One key alone is no animation, so removing either of two removes the element. The current time
// lies in the first element while the marker belongs to the second, which tells the marker's
// element apart from the one at the current time.
TEST(AnimationKeyframes, RemovingAKeyOfTwoRemovesTheMarkersOwnElement) {
    PumpEditor e;
    e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(20));
    auto& first = e.Element(*e.height, 0, 4, "1;2", "0;1");
    e.Element(*e.height, 10, 4, "3;4", "0;1");
    e.editor.SetCurrentTime(Sec(2));  // inside the first element
    const Keyframe* second = nullptr;
    for (const auto& keyframe : e.height->Entry->Keyframes) {
        // Takes the first marker that does not belong to the first element.
        if (keyframe->Animate != &first) {
            second = keyframe.get();
            break;
        }
    }
    e.editor.RemoveKeyframe(e.height, second);
    ASSERT_EQ(e.height->TargetAnimations().size(), 1U);
    // Compared by address: the survivor is the same object and not an equal copy.
    EXPECT_EQ(e.height->TargetAnimations().front(), &first);
}

// Three keys have two segments and so two splines. Without the last key the second segment is
// gone, and its spline must go too; the first stays as it was.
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
    // From and To were set directly on the element, so the row is configured again to have its
    // function worked out before it is read.
    e.editor.Timeline().ConfigureEntry(*e.height->Entry, *e.height);
    EXPECT_EQ(e.height->Function.at(&element), AnimationFunctions::FromTo);
    e.editor.SetCurrentTime(Sec(5));
    EXPECT_TRUE(e.editor.CalcModeAvailable());
    EXPECT_EQ(e.editor.CalcModeShown(), 0);
    // Easing by splines needs a value list, so choosing it turns 1 to 3 into "1;3" with the keys 0
    // and 1 and gives the single segment a default spline.
    e.editor.CalcModeChanged(1);
    EXPECT_EQ(element.Values, "1;3");
    EXPECT_EQ(element.KeyTimes, "0;1");
    EXPECT_EQ(element.KeySplines, ".5 0 .5 1");
    EXPECT_EQ(element.CalcMode, CalcMode::Spline);
    EXPECT_EQ(e.editor.CalcModeShown(), 1);

    element.Values = "1;2;3";
    // Without key times the conversion spreads the values evenly, so three of them get 0, 0.5 and
    // 1.
    element.KeyTimes = "";
    e.editor.ConvertToValuesTimed(element, *e.height);
    EXPECT_EQ(element.KeyTimes, "0;0.5;1");
    // The element ends at 10 s; at 20 s there is none whose mode could be shown or changed.
    e.editor.SetCurrentTime(Sec(20));
    EXPECT_FALSE(e.editor.CalcModeAvailable());
}

TEST(AnimationKeyframes, AddKeyframeOrAnimationOnAnItemRowAppliesToEachAttribute) {
    Editor e;
    auto& pump = e.scene.Add("Pump", {{"Height", "5"}, {"Width", "2"}});
    e.editor.AddSketchItem(&pump);
    e.editor.Timeline().ReframeTimeline(TimeSpan(), Sec(10));
    // The item's row is reached as the parent of one of its attribute rows.
    AnimationParameter* itemRow = e.Row("Height").TreeViewItem->Stem->Parameter;
    e.editor.SetCurrentTime(Sec(4));
    e.editor.AddKeyframeOrAnimation(itemRow);  // outside the initial animations: new ones at 4 s
    for (const char* attribute : {"Height", "Width"}) {
        // The initial animation and the new one, for both attributes though only the item row was
        // given.
        ASSERT_EQ(e.Row(attribute).TargetAnimations().size(), 2U) << attribute;
    }
    EXPECT_EQ(e.Row("Width").TargetAnimations().back()->Begin(), "4s");
}

// A magic keyframe compares what the attributes show now with what their animations give at the
// current time, and adds an element only where these differ. It then moves the time on by the
// delay, changed or not.
TEST(AnimationKeyframes, TheMagicKeyframeRecordsAChangeOverTheDelay) {
    PumpEditor e;
    auto& pump = *e.scene.items.front();
    pump.Attributes().Set("Visible", std::string("True"));
    auto visible = pump.Attributes().Attributes().find("Visible")->second;
    AnimationParameter* flag = e.editor.AddParameter(pump, visible, false, true, false);
    // Ends at 3 s with the value 4, which is what the height still has at 5 s and what the
    // recorded change starts from.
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
    // Both attributes now differ from their animations: 9 against 4, and False against True.
    e.height->AttributeProvider->SetValue("9");
    visible->SetValue("False");
    e.editor.AddMagicKeyframe();

    const auto heights = e.height->TargetAnimations();
    ASSERT_EQ(heights.size(), 2U);
    EXPECT_EQ(heights.back()->Begin(), "5s");
    EXPECT_EQ(heights.back()->Dur(), "2s");
    // From the value held so far to the new one, over the delay of 2 s that begins at the current
    // time.
    EXPECT_EQ(heights.back()->Values, "4;9");
    EXPECT_EQ(flag->TargetAnimations().size(), 1U);  // truth values are not animated this way
    EXPECT_NEAR(e.editor.CurrentTime().TotalSeconds(), 7.0, 1e-3);

    // Nothing changed since: only the time moves on.
    e.editor.AddMagicKeyframe();
    // At 7 s the new element gives 9, the same as the attribute, so there is nothing to record.
    EXPECT_EQ(e.height->TargetAnimations().size(), 2U);
    EXPECT_NEAR(e.editor.CurrentTime().TotalSeconds(), 9.0, 1e-3);
}

// Runs five edits of different kinds, keeps a text of the state after each, then goes back through
// these texts and forward again.
TEST(AnimationKeyframes, EditsAreUndoneAndRedoneInOrder) {
    PumpEditor e;
    std::vector<std::string> states;
    // Reads the elements afresh at each call, so it holds no pointer that an undo could leave
    // behind. Times, values, keys and timestamps are in the text, so a change to one of them
    // shows.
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
            // Looked up when the edit runs, since the element exists only after the first edit.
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
        // An edit that left the text unchanged would make the comparisons below pass without
        // proving anything.
        EXPECT_NE(states.back(), states[states.size() - 2]);
    }
    // Counts down without wrapping the unsigned index: six states give i from 4 to 0, one undo for
    // each edit.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(e.editor.CanUndo());
        e.editor.Undo();
        EXPECT_EQ(state(), states[i]) << "undo to state " << i;
    }
    // Five undos use up the history, so each edit made exactly one step, including the one that
    // also configures its timeline entry again.
    EXPECT_FALSE(e.editor.CanUndo());
    // Starts at 1, as state 0 is the one the undos have just reached.
    for (std::size_t i = 1; i < states.size(); ++i) {
        e.editor.Redo();
        EXPECT_EQ(state(), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(e.editor.CanRedo());
    // The rows follow: three keys of the last state.
    EXPECT_EQ(e.height->Entry->Keyframes.size(), 2U);
}

}  // namespace
}  // namespace qzr::tools::animation
