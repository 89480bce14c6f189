/*
 * Checks the selection and style handling of DrawingState against a real SorviPidElementStorage
 * holding two small sheets. Each test changes a state and compares both what it keeps and which
 * events it raised, recorded by an Events object. The events are shared by all states, so a
 * recorder sees only what is raised during its own lifetime, and its place in a test decides what
 * is counted. Several tests use a second, equal drawing object to show that sheets are matched by
 * value.
 */
#include "pid/repositories/DrawingState.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/messages/Event.h"
#include "pid/repositories/SorviPidElementStorage.h"

namespace qzr::pid {
namespace {

using math::types::Color;
using model::elements::ElementSource;

// Each call makes a new object: two calls with "PID-1" give equal drawings with different
// pointers.
std::shared_ptr<DrawingElement> Sheet(const char* name) {
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = name;
    drawing->DisplayName = name;
    return drawing;
}

// kA and kSketch share the number 0 and differ only in their source, so code that ignores the
// source would mix them up.
const ElementIdentifier kA(0, ElementSource::SorviPid);
const ElementIdentifier kB(1, ElementSource::SorviPid);
const ElementIdentifier kSketch(0, ElementSource::SorviPidSketch);

// Two sheets; GUID a stands on both (elements 0 and 2), b on the first only (element 1).
struct Fixture : ::testing::Test {
    void SetUp() override {
        // The position in the list is the element number and the second value is the index of the
        // sheet: the third entry puts uidA on the second sheet as element 2.
        elements.InitializeStaticData({{uidA, 0}, {uidB, 0}, {uidA, 1}}, {first, second});
    }

    // The handlers capture this, so a recorder must stay where it was made and not be copied.
    struct Events {
        std::vector<ElementsChangedEventArgs> selection;
        std::vector<ElementsChangedEventArgs> colors;
        // The subscriptions are declared after the vectors and so are destroyed first; no handler
        // can write into a vector that is already gone.
        core::ScopedSubscription<const ElementsChangedEventArgs&> s{
            DrawingState::OnSelectionChanged(),
            [this](const ElementsChangedEventArgs& e) { selection.push_back(e); }};
        core::ScopedSubscription<const ElementsChangedEventArgs&> c{
            DrawingState::OnColorsChanged(),
            [this](const ElementsChangedEventArgs& e) { colors.push_back(e); }};
    };

    core::Guid uidA = core::Guid::NewGuid();
    core::Guid uidB = core::Guid::NewGuid();
    std::shared_ptr<DrawingElement> first = Sheet("PID-1");
    std::shared_ptr<DrawingElement> second = Sheet("PID-2");
    SorviPidElementStorage elements;
    // Declared last because its initializer uses first and elements. It is built before SetUp
    // fills the storage, which works because the state keeps a pointer and looks elements up only
    // when asked.
    DrawingState state{first, &elements};
};

using DrawingStateTest = Fixture;

TEST_F(DrawingStateTest, SelectionIsForwardedOnlyOnRequestAndAlwaysAsANewSet) {
    Events events;
    // Holding the shared pointer keeps the old set alive, so the test can show that a later append
    // did not change it.
    const auto before = state.CurrentSelection();
    state.AppendSelection(kA, false);
    EXPECT_TRUE(events.selection.empty());
    EXPECT_TRUE(before->empty()) << "an earlier set stays as it was read";
    state.AppendSelection(std::vector{kA, kB}, true);
    ASSERT_EQ(events.selection.size(), 1U);
    EXPECT_EQ(*events.selection[0].ChangedElements, (DrawingState::Selection{kA, kB}));
    EXPECT_EQ(events.selection[0].Drawing, first);
    EXPECT_FALSE(events.selection[0].AllChanged);

    state.RemoveSelection(std::vector<ElementIdentifier>{}, true);
    ASSERT_EQ(events.selection.size(), 2U) << "removing nothing still announces the selection";
    state.UpdateSelection({}, true);
    ASSERT_EQ(events.selection.size(), 3U);
    EXPECT_TRUE(events.selection.back().ChangedElements->empty());
    // This append is silent; the ApplySelection after it is what makes kB known to listeners.
    state.AppendSelection(kB, false);
    state.ApplySelection();
    EXPECT_EQ(*events.selection.back().ChangedElements, DrawingState::Selection{kB});
}

TEST_F(DrawingStateTest, TheSheetsAnnouncementIsCopiedForItsOwnDrawingOnly) {
    Events events;
    state.UpdateSelection({kA}, false);
    const DrawingState::Selection other{kB};
    // A different sheet and a null drawing are both refused, and kA stays selected.
    for (const auto& drawing : {second, std::shared_ptr<DrawingElement>()}) {
        state.SorviPidSelectionUpdate(&other, drawing);
        EXPECT_EQ(*state.CurrentSelection(), DrawingState::Selection{kA});
    }
    // The state's own set announced back: the copy keeps it.
    state.SorviPidSelectionUpdate(state.CurrentSelection().get(), Sheet("PID-1"));
    EXPECT_EQ(*state.CurrentSelection(), DrawingState::Selection{kA});
    state.SorviPidSelectionUpdate(&other, first);
    EXPECT_EQ(*state.CurrentSelection(), DrawingState::Selection{kB});
    // Taking over an announced selection raises no event, even where the selection changed.
    EXPECT_TRUE(events.selection.empty());
}

TEST_F(DrawingStateTest, StylesWithoutColourAreRemovedAndEachWriteReports) {
    Events events;
    // A line width without a colour counts as a removal, so GetStyle finds nothing afterwards.
    state.SetStyle(kA, DisplayStyle(std::nullopt, 2.0F), false);
    ASSERT_EQ(events.colors.size(), 1U) << "removing nothing still reports the element";
    EXPECT_EQ(*events.colors[0].ChangedElements, DrawingState::Selection{kA});
    EXPECT_FALSE(state.GetStyle(kA));
    state.SetStyle(kA, DisplayStyle(Color::red, 2.0F), true);
    state.SetColor(kB, Color::blue, true);
    EXPECT_EQ(events.colors.size(), 1U) << "silent writes";
    EXPECT_EQ(state.GetStyle(kA)->LineWidthFactor, 2.0F);
    EXPECT_EQ(state.GetColor(kB), Color::blue);
    state.SetColor(kB, std::nullopt, false);
    EXPECT_FALSE(state.GetColor(kB));
    EXPECT_EQ(state.GetChangedStyles().size(), 1U);

    state.ClearColors();
    EXPECT_TRUE(state.GetChangedStyles().empty());
    // The two events come from the non-silent writes to kA and kB above; ClearColors adds none.
    EXPECT_EQ(events.colors.size(), 2U) << "clearing all reports nothing";
    state.ApplyState();
    EXPECT_TRUE(events.colors.back().AllChanged);
    EXPECT_FALSE(events.colors.back().ChangedElements);
    // This one selection event comes from ApplyState, which announces the selection as well as the
    // colours.
    EXPECT_EQ(events.selection.size(), 1U);
}

TEST_F(DrawingStateTest, TakingColoursBackKeepsElementsRecolouredSince) {
    state.SetColor(kA, Color::red, true);
    state.SetColor(kB, Color::green, true);
    Events events;
    // Only kA matches: kB is green by now and kSketch never had a style.
    state.ClearColors({{kA, Color::red}, {kB, Color::red}, {kSketch, Color::red}});
    ASSERT_EQ(events.colors.size(), 1U);
    EXPECT_EQ(*events.colors[0].ChangedElements, DrawingState::Selection{kA});
    EXPECT_FALSE(state.GetColor(kA));
    EXPECT_EQ(state.GetColor(kB), Color::green);
    state.ClearColors(DrawingState::ColorMap{});
    ASSERT_EQ(events.colors.size(), 2U) << "no match still reports, with an empty set";
    EXPECT_TRUE(events.colors[1].ChangedElements->empty());
}

TEST_F(DrawingStateTest, ColourTextsByGuidResolveOnTheSheetAndRoundTrip) {
    // Entries that name no element of the sheet, or no colour, are left out.
    const DrawingState::GuidColors texts{
        {uidA, "#FF000080"}, {uidB, "00ff00"}, {core::Guid::NewGuid(), "#0000FF"}, {core::Guid(), "#12345"}};
    const auto converted = state.ConvertColors(&texts);
    // The two entries left are those of uidA and uidB, whose GUIDs stand on the sheet and whose
    // texts parse.
    ASSERT_EQ(converted.size(), 2U);
    // The last two digits, 80 in hexadecimal, are 128 of 255, an alpha of about 0.502.
    EXPECT_NEAR(converted.at(kA).a, 128.0F / 255.0F, 1e-6);
    EXPECT_EQ(converted.at(kB).a, 1.0F) << "six digits are opaque";
    EXPECT_TRUE(state.ConvertColors(nullptr).empty());
    // uidA does resolve on this sheet, so it is the seven-digit text that gets the entry rejected.
    const DrawingState::GuidColors seven{{uidA, "#1234567"}};
    EXPECT_TRUE(state.ConvertColors(&seven).empty());

    DrawingState onSecond(second, &elements);
    EXPECT_EQ(onSecond.ConvertColors(&texts).size(), 1U) << "b stands on the first sheet only";
    // The same GUID that gave element 0 on the first sheet gives element 2 here.
    EXPECT_EQ(onSecond.ConvertColors(&texts).begin()->first, ElementIdentifier(2, ElementSource::SorviPid));

    state.SetStyle(kA, DisplayStyle(Color(1, 0, 0, 128.0F / 255.0F), 1.5F), true);
    state.SetColor(kB, Color::green, true);
    // The sketch item has both a colour and a width, so its absence from the two saved maps below
    // is due to its source alone.
    state.SetStyle(kSketch, DisplayStyle(Color::blue, 3.0F), true);
    const auto colors = state.SerializeChangedColors();
    EXPECT_EQ(colors, (DrawingState::GuidColors{{uidA, "#FF000080"}, {uidB, "#00FF00FF"}}));
    // kB is missing because SetColor gave it the factor 0.
    EXPECT_EQ(state.SerializeChangedLineWidthFactors(), (DrawingState::GuidFactors{{uidA, 1.5F}}));

    // The drawing is a new object equal to first, and the storage still resolves the GUIDs on it.
    DrawingState loaded(Sheet("PID-1"), &elements);
    loaded.SetColor(kSketch, Color::red, true);
    Events events;
    loaded.IncludeColors(texts, {{uidA, 2.0F}});
    EXPECT_FALSE(loaded.GetStyle(kSketch)) << "styles are replaced";
    EXPECT_EQ(loaded.GetStyle(kA)->LineWidthFactor, 2.0F);
    EXPECT_EQ(loaded.GetStyle(kB)->LineWidthFactor, 0.0F);
    EXPECT_EQ(loaded.GetChangedStyles().size(), 2U);
    // Two colours were applied and two entries skipped, yet the sheet is announced once.
    ASSERT_EQ(events.colors.size(), 1U);
    EXPECT_TRUE(events.colors[0].AllChanged);
}

TEST_F(DrawingStateTest, CustomColoursOfAConfigurationApplyOnlyToItsOwnSheet) {
    Events events;
    const DrawingState::GuidColors colors{{uidB, "#00FF00"}};
    // Written silently, so the recorder stays empty until a call below announces something.
    state.SetStyle(kB, DisplayStyle(Color::red, 4.0F), true);
    state.ApplyCustomPidItemColors(second, &colors);
    state.ApplyCustomPidItemColors(first, nullptr);
    EXPECT_TRUE(events.colors.empty());
    EXPECT_EQ(state.GetColor(kB), Color::red);
    state.ApplyCustomPidItemColors(Sheet("PID-1"), &colors);
    EXPECT_EQ(state.GetColor(kB), Color::green);
    // The configured colour replaces the whole style, so the earlier factor 4 is gone.
    EXPECT_EQ(state.GetStyle(kB)->LineWidthFactor, 0.0F);
    ASSERT_EQ(events.colors.size(), 1U);
    EXPECT_TRUE(events.colors[0].AllChanged);
}

}  // namespace
}  // namespace qzr::pid
