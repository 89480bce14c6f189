// The animation editor's timeline, curves and value fields without widgets: the window and its labels,
// keys at the current time and dragged, snapping, the curves' ranges, segments and handles, and the texts
// and drags of the value fields.

#include "tools/animation/AnimationEditingTestSupport.h"
#include "tools/animation/GUIMath.h"

namespace qzr::tools::animation {
namespace {

using namespace editing_test;

// The expected numbers follow a + (b - a) * (1 - cos(pi * t)) / 2: for 2, 4 and 0.25 the factor is
// about 0.1464, which gives 2.2929. The factor does not stop at t = 1, so t = 1.5 swings back to
// the middle, 5.
TEST(GUIMathTest, SinLerpEasesFromTheFirstValueToTheSecondSlowAtBothEnds) {
    struct Case {
        float a, b, t, expected;
    };
    for (const Case& c :
         {Case{0, 10, 0, 0}, Case{0, 10, 1, 10}, Case{0, 10, 0.5F, 5}, Case{2, 4, 0.25F, 2.2928932F},
          Case{10, 0, 0.25F, 8.5355339F}, Case{3, 3, 0.7F, 3}, Case{0, 10, 1.5F, 5}}) {
        EXPECT_NEAR(GUIMath::SinLerp(c.a, c.b, c.t), c.expected, 1e-5F) << c.a << " " << c.b << " " << c.t;
    }
    // Slower than a straight line near the ends, faster in the middle.
    EXPECT_LT(GUIMath::SinLerp(0, 1, 0.1F), 0.1F);
    EXPECT_GT(GUIMath::SinLerp(0, 1, 0.9F), 0.9F);
}

// The window label keeps days and hours, while the indicator keeps only minutes and seconds: 3723
// s reads 01:02:03 in one and 02:03 in the other. Neither rounds up, so 1.999 s still reads 00:01.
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
    // SetTime takes a fraction of the visible window, not seconds: 10 s in a window of 60 s is
    // 1/6. A fraction worked out before a reframing would mean another time after it.
    e.editor.SetTime(timeline.PositionByTime(Sec(10)));
    timeline.ZoomIn();
    // Zooming in halves the window. Thirty seconds around 10 s would run from -5 to 25, so the
    // window is moved to start at 0 and keeps its length.
    EXPECT_EQ(timeline.StartTime(), TimeSpan());
    EXPECT_EQ(timeline.EndTime(), Sec(30));
    timeline.ReframeTimeline(Sec(20), Sec(60));
    e.editor.SetTime(timeline.PositionByTime(Sec(40)));
    timeline.ZoomIn();
    EXPECT_EQ(timeline.StartTime(), Sec(30));
    EXPECT_EQ(timeline.EndTime(), Sec(50));
    // Equal ends would leave a window of no length; the end comes out as 60 s instead.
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
        // The fixture's window is 10 s long, so a position is time / 10: four values over 6 s
        // without key times stand at 0, 2, 4 and 6 s, and the single value that begins at 2 s
        // stands at 0.2.
        e.Element(*e.height, c.begin, c.duration, c.values, c.keyTimes);
        const auto& keys = e.height->Entry->Keyframes;
        ASSERT_EQ(keys.size(), c.positions.size()) << c.name;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_NEAR(keys[i]->Position, c.positions[i], 1e-5) << c.name << " " << i;
            const bool inner = i > 0 && i + 1 < keys.size();
            // Inner keys without written key times have only a computed place and are Symbolic;
            // the first and last keys, and keys with written times, are Normal.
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
    // With no value list the keys come from From and To. The animation runs from 0 to 4 s, so in
    // the window 2..12 s its begin falls outside and only the end is left.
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
        // One value with a duration of 0 gives one key per row. In the 10 s window the two keys
        // are 0.0005 apart for 5.005 s and merge in the item's row; for 5.02 s they are 0.002
        // apart and both stay.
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
    // A pointer at 0.9 is far past the right neighbour, so the key stops at the bound 0.15 and the
    // key times keep their order.
    EXPECT_FLOAT_EQ(timeline.HighlightPosition(0.9F, false), 0.15F);
    timeline.CommitKeyframePosition();
    EXPECT_EQ(timeline.KeyframeDragBounds(), std::make_pair(0.0F, 1.0F));
    // The commit above ended with the key at 0.15. The old key times are written back and the row
    // is configured again, so the next drag starts from known positions.
    element.KeyTimes = "0;0.25;0.5;1";
    timeline.ConfigureEntry(*e.height->Entry, *e.height);

    // The start key moves by +2 s: the inner keys keep their times.
    Keyframe& start = *e.height->Entry->Keyframes[0];
    timeline.SnapEnabled = false;  // the summary rows hold keys near the pointer
    timeline.SetKeyframeBounds(start);
    timeline.HighlightPosition(0.12F, false);
    e.editor.Edit([&] { timeline.CommitKeyframePosition(); });
    // 0.12 of 100 s is 12 s. The end stays at 20 s, so 8 s remain, and the inner keys at 12.5 s
    // and 15 s become 0.5 / 8 = 0.0625 and 3 / 8 = 0.375.
    EXPECT_EQ(element.Begin(), "12s");
    EXPECT_EQ(element.Dur(), "8s");
    EXPECT_EQ(element.KeyTimes, "0;0.0625;0.375;1");
    EXPECT_TRUE(e.editor.CanUndo());

    // The arguments are the old begin and duration, then the new ones. The middle key stays at 5
    // s, which is 0.25 of the new 20 s, while the outer ones remain 0 and 1.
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
    // C's key is 0.003 from the pointer and B's 0.005, so the dragged key lands on C although B's
    // row comes first. Snapping looks across rows, not just at the key's own.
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
    // The distance must be less than the sensitivity: exactly one sensitivity away from the key at
    // 0 clears both the keys and the field.
    e.editor.SetTime(AnimationTimeline::SnapSensitivity);
    EXPECT_TRUE(e.editor.HighlightedKeyframes().empty());
    EXPECT_FALSE(e.height->Input->Highlighted());
    // The scene follows the time: the attribute shows the animated value.
    e.editor.SetTime(0.2F);
    // 0.2 of 100 s is 20 s, halfway through the 40 s that lead from 1 to 2. The attribute holds
    // the plain 1.5, and the field shows it with two decimals.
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
    // Plays the part of the release: the two moves before it raised nothing, and the next
    // SetIndicator raises the time once. 0.45 of the 10 s window is 4.5 s.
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
    // The range gets 5 % of the spread on each side: 0..100 grows by 5 and -2000..2000 by 200.
    // Equal values have no spread, so 5;5 is widened by 1 each way and the range is not empty.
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
    // The first list gives two segments of 5 s, as its values are spread evenly. The gap from 10
    // to 12 s is a flat join that holds the last value 5, and the second animation then jumps to
    // 7. Only the falling segment, 10 to 5, is inverted. The loop below indexes four expected
    // rows, so a wrong count must stop the test here.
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
    // Three values make two segments, and each segment has its own spline between the semicolons.
    element.KeySplines = ".5 0 .5 1;.5 0 .5 1";
    auto& curves = e.editor.CurveEditor();
    curves.Configure(e.height);
    ASSERT_EQ(curves.Lines().size(), 2U);
    ASSERT_TRUE(curves.Lines()[1].IsCurve);
    EXPECT_FLOAT_EQ(curves.Lines()[1].LeftHandle[0], 0.5F);
    // The arguments are segment, handle, x and y; handle 1 is the spline's first point and handle
    // 2 its second. Just that pair of numbers is written anew, so the others keep their spelling,
    // such as .5.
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
    // 10 s / 1.1 is about 9.09 s, split evenly around 5 s. The value range starts at 110, because
    // 0..100 has its margins of 5, and shrinks to 100.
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
        // With radians stored, the display text is in degrees but the accurate text stays in
        // radians: pi / 2 reads 90.00 and 1.5708.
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
    // The unfinished formula cannot be evaluated, and the field still holds 6 afterwards.
    numeric.Submitted("2*");
    EXPECT_EQ(numeric.NumericValue(), 6.0);
    ValueInput color(ValueTypes::Color);
    // The alpha byte is cut, not rounded: 0.5 * 255 = 127.5 becomes 127, or 7F, and follows the
    // colour without its #.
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
    // A new slider holds "5 s", and a refused text leaves it so: a zero, a text without a number,
    // or one sent without Enter. In "1.234,5 min" the last separator is the decimal sign and the
    // earlier one is dropped: 1234.5 * 60 = 74070 s.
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
    // A pixel is worth 0.01 of the unit, 0.001 with control, 0.1 with shift and 1 with both: 50
    // pixels on 2 min add 0.5 min, which is 30 s.
    const Case cases[] = {
        {"5 s", 100, false, false, "6 s", 6},
        {"5 s", 10, true, false, "5.01 s", 5.01},
        {"5 s", -20, false, true, "3 s", 3},
        {"5 s", 3, true, true, "8 s", 8},
        {"2 min", 50, false, false, "2.5 min", 150},
        {"5 s", -500, false, false, "5 s", 5},  // not to 0
        {"0.002 s", -1, true, false, "0.001 s", 0.001},
    };
    for (const auto& c : cases) {
        ValueSlider slider;
        // Submitting with Enter sets the text and the seconds together; Drag needs both to agree,
        // as it works out the unit's length from them.
        slider.OnSubmit(c.start, true);
        slider.Drag(c.pixels, c.control, c.shift);
        EXPECT_EQ(slider.Value(), c.value) << c.start << " " << c.pixels;
        EXPECT_NEAR(slider.Seconds(), c.seconds, 1e-9) << c.start << " " << c.pixels;
    }
}

}  // namespace
}  // namespace qzr::tools::animation
