/*
 * Builds sheets and configurations in memory and drives them through a controller without a
 * display, so no object tree takes part. The tests set the public flags directly to reach a
 * starting state, call the controller, then read the flags back from the shared configurations
 * they still hold. Sheets made twice under one name are separate objects, so the per-sheet results
 * depend on the controller matching sheets by content and not by pointer.
 */
#include "pid/sketch/SketchConfiguration.h"

#include <gtest/gtest.h>

#include "pid/repositories/SorviPidElementStorage.h"

namespace qzr::pid::sketch {
namespace {

using model::SerializationModel::DrawingElement;

// Each call makes a new object, so two calls with the same name give two pointers that the
// controller is still expected to treat as one sheet.
std::shared_ptr<DrawingElement> Sheet(const char* name) {
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = name;
    drawing->DisplayName = name;
    return drawing;
}

// The default identifier is new on every call, which makes two configurations unequal, since
// equality compares the identifier alone. Pass an id to get equal ones.
SketchConfigPtr Config(const std::shared_ptr<DrawingElement>& drawing,
                       core::Guid id = core::Guid::NewGuid()) {
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = id;
    config->DrawingElement = drawing;
    return config;
}

TEST(SketchConfigurationTest, ShowingOneSketchHidesAndEndsTheEditingOfEveryOtherOnEverySheet) {
    SorviPidSketchController controller;
    const auto a = Config(Sheet("PID-1"));
    const auto b = Config(Sheet("PID-1"));
    const auto c = Config(Sheet("PID-2"));
    for (const auto& config : {a, b, c}) {
        controller.AddSketchConfig(config);
        // With a null controller just this configuration's own flag changes, which is how all
        // three can be shown at once.
        config->SetActive(true, nullptr);
        config->IsCurrentlyInEditMode = true;
    }
    // Hiding leaves the edit flag alone: `a` is hidden here and still found as the edited one
    // below.
    a->SetActive(false, &controller);
    EXPECT_TRUE(b->IsActive() && c->IsActive()) << "hiding changes no other";
    EXPECT_EQ(controller.GetCurrentEditSketchConfig(), a) << "the first in edit mode, by sheet then list";

    // Showing through the controller reaches `a` on the other sheet and `b`, and clears the edit
    // flag along with the shown flag.
    c->SetActive(true, &controller);
    EXPECT_TRUE(c->IsActive());
    EXPECT_TRUE(c->IsCurrentlyInEditMode) << "keeps its own flags";
    for (const auto& other : {a, b}) {
        EXPECT_FALSE(other->IsActive());
        EXPECT_FALSE(other->IsCurrentlyInEditMode);
    }
    // Editing and showing are separate: `b` becomes the edited one while hidden, and `c` loses its
    // edit flag but stays shown.
    controller.SetCurrentEditSketchConfig(b);
    EXPECT_EQ(controller.GetCurrentEditSketchConfig(), b);
    EXPECT_FALSE(c->IsCurrentlyInEditMode);
    EXPECT_TRUE(c->IsActive());
    controller.DeactivateAllSketchConfigs();
    EXPECT_EQ(controller.GetCurrentEditSketchConfig(), nullptr);
    EXPECT_FALSE(c->IsActive());
}

TEST(SketchConfigurationTest, ASheetsCommentsShowWithEverySketchAndAreNeverTheOneEdited) {
    SorviPidSketchController controller;
    const auto sketch = Config(Sheet("PID-1"));
    const auto comments = Config(Sheet("PID-1"));
    comments->HoldsSheetComments = true;
    controller.AddSketchConfig(sketch);
    controller.AddSketchConfig(comments);
    EXPECT_TRUE(comments->IsActive()) << "shown without being switched on";
    sketch->SetActive(true, &controller);
    controller.SetCurrentEditSketchConfig(sketch);
    // The request is ignored rather than ending the current editing, so the sketch set one line
    // earlier stays the edited one.
    controller.SetCurrentEditSketchConfig(comments);
    EXPECT_EQ(controller.GetCurrentEditSketchConfig(), sketch) << "the sketch goes on collecting new items";
    EXPECT_FALSE(comments->IsCurrentlyInEditMode);
    controller.DeactivateAllSketchConfigs();
    EXPECT_FALSE(sketch->IsActive());
    EXPECT_TRUE(comments->IsActive());
}

TEST(SketchConfigurationTest, ConfigurationsAreKeptPerSheetAndFoundByIdentifier) {
    SorviPidSketchController controller;
    const core::Guid id = core::Guid::NewGuid();
    const auto first = Config(Sheet("PID-1"), id);
    const auto twin = Config(Sheet("pid-1"), id);  // sheets compare without case
    const auto other = Config(Sheet("PID-1"));
    controller.AddSketchConfig(first);
    controller.AddSketchConfig(other);
    // An equal identifier is no reason to refuse a configuration, so the sheet holds three
    // although two of them are equal.
    controller.AddSketchConfig(twin);
    // A configuration without a sheet is not kept, which the total of two at the end confirms.
    controller.AddSketchConfig(Config(nullptr));
    EXPECT_EQ(controller.GetSketchConfigs(Sheet("PID-1")).size(), 3U);
    EXPECT_EQ(*first, *twin);
    EXPECT_NE(first->GetHashCode(), 0U);
    EXPECT_EQ(first->GetHashCode(), twin->GetHashCode());

    // Removal goes by equality and not by pointer: passing `twin` takes out `first`, which stands
    // earlier in the list.
    controller.RemoveSketchConfig(twin);
    const auto& left = controller.GetSketchConfigs(Sheet("PID-1"));
    ASSERT_EQ(left.size(), 2U);
    EXPECT_EQ(left[0], other) << "the first equal one goes";
    EXPECT_EQ(left[1], twin);
    EXPECT_TRUE(controller.GetSketchConfigs(Sheet("PID-9")).empty());
    EXPECT_EQ(controller.GetAllSketchConfigs().size(), 2U);
}

TEST(SketchConfigurationTest, DescriptorsAreKeptOncePerObject) {
    SorviPidSketchConfig config;
    const core::Guid id = core::Guid::NewGuid();
    const auto make = [](SketchItemType type, const core::Guid& objectId) {
        auto d = SketchItemTypeToDescriptorBinding::Create(type);
        d->Type = type;
        d->ObjectId = objectId;
        return d;
    };
    EXPECT_TRUE(config.AddDescriptor(make(SketchItemType::Rectangle, id)));
    // This is another object with the same GUID, so the GUID decides and not the pointer.
    EXPECT_FALSE(config.AddDescriptor(make(SketchItemType::Rectangle, id)));
    EXPECT_FALSE(config.AddDescriptor(nullptr));
    EXPECT_TRUE(config.AddDescriptor(make(SketchItemType::Circle, core::Guid::NewGuid())));
    EXPECT_EQ(config.Descriptors.size(), 2U);
    config.RemoveDescriptors(id);
    ASSERT_EQ(config.Descriptors.size(), 1U);
    EXPECT_EQ(config.Descriptors[0]->Type, SketchItemType::Circle);
}

TEST(SketchConfigurationTest, TheSheetsColoursBecomeTheCustomColoursOfTheSketchBeingEdited) {
    const auto sheet = Sheet("PID-1");
    const core::Guid uid = core::Guid::NewGuid();
    SorviPidElementStorage elements;
    // Pairs the GUID with element index 0, so the colour set for element 0 below comes out under
    // `uid`.
    elements.InitializeStaticData({{uid, 0}}, {sheet});
    DrawingState state(sheet, &elements);
    state.SetColor(ElementIdentifier(0, model::elements::ElementSource::SorviPid), math::types::Color::red,
                   true);

    SorviPidSketchController controller;
    const auto shown = Config(sheet);
    const auto edited = Config(sheet);
    controller.AddSketchConfig(shown);
    controller.AddSketchConfig(edited);
    controller.SnapshotCustomColorsOfPidObjects(state);
    EXPECT_TRUE(edited->CustomPidObjectColors.empty()) << "no sketch is edited";
    edited->IsCurrentlyInEditMode = true;
    // An entry from before the snapshot shows that the colours are replaced and not merged: `uid`
    // alone is left afterwards.
    edited->CustomPidObjectColors[core::Guid::NewGuid()] = "#00FF00FF";
    controller.SnapshotCustomColorsOfPidObjects(state);
    EXPECT_EQ(edited->CustomPidObjectColors, (DrawingState::GuidColors{{uid, "#FF0000FF"}}));
    EXPECT_TRUE(shown->CustomPidObjectColors.empty());
}

}  // namespace
}  // namespace qzr::pid::sketch
