// Every kind of object the program saves into project files is read back as itself, and written again
// with the same content: a project saved, opened and saved again holds the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/Targets.h"
#include "annotations/sheets/SorviPIDLegendPositionObject.h"
#include "interaction/views/ViewModel.h"
#include "pid/annotate/LegendPositions.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"
#include "tools/animation/AnimationFiles.h"
#include "tools/animation/AnimationObject.h"
#include "tools/measuring/MeasurementObject.h"
#include "tools/measuring/MeasurementSnapshot.h"
#include "trees/ModelObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ObjectTypes.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

using shared::SerializationContainer;
using namespace trees;

// Each container by its key: its kind, name, identifiers, date and content, its files, then those it
// nests. Only the version identifier may change from one write to the next.
std::string Outline(const SerializationContainer& container, const std::string& indent = "") {
    std::string text;
    for (const auto& [key, nested] : container.Dependencies) {
        // Relies on every nested container having its info, which WrittenProject checks as it adds
        // them. The outermost container is not described itself, so its identifier needs a check
        // of its own.
        const auto& info = *nested->Info;
        text += indent + key + ": " + shared::ToString(info.FeatureType) + " \"" + info.Name + "\" " +
                info.Identifier.ToString() + " " + info.CreatedDate.ToString("o") + " " +
                nested->Content.value_or("<none>") + "\n";
        // Files are compared by name and size; their bytes do not enter the text.
        for (const auto& [name, bytes] : nested->FileDependencies) {
            text += indent + "  file " + name + ": " + std::to_string(bytes.size()) + " bytes\n";
        }
        // Two more blanks for each level show in the text which container a line belongs to, so an
        // object that moved to another parent changes the outline.
        text += Outline(*nested, indent + "  ");
    }
    return text;
}

// The containers of the kinds a project holds, each made by the program's own writer.
SerializationContainer WrittenProject() {
    std::optional<core::DateTime> created;
    SerializationContainer project = *MakeGroupContainer("Project", shared::FeatureTypes::Files, created);
    // Keyed by name, as a save keys the objects.
    const auto add = [&project](const std::string& kind, std::shared_ptr<SerializationContainer> c) {
        // A fatal assertion needs a function that returns void, which is why it stands in this
        // lambda and not in WrittenProject. On failure it leaves only the lambda: the kind is
        // reported and left out, and the others are still added.
        ASSERT_TRUE(c && c->Info) << kind;
        // An equal name would replace the earlier container, so each object here needs a name of
        // its own.
        project.Dependencies.insert_or_assign(c->Info->Name, std::move(c));
    };
    annotations::Persistence::Comment comment;
    comment.Identifier = core::Guid::NewGuid();
    comment.Text = "Check the valve";
    add("Comment", comment.ToContainer());
    add("Markup", annotations::Markup(
                      "Leak", std::make_shared<annotations::Targets::ThreeD>(
                                  math::types::Vector3(1, 2, 3), math::types::Quaternion::Euler(10, 20, 30)))
                      .ToContainer());
    tools::MeasurementSnapshot measurement;
    measurement.Name = "Distances";
    measurement.Identifier = core::Guid::NewGuid();
    measurement.CurrentCameraPosition = math::Vector3D(1, 2, 3);
    add("Measurement", measurement.ToContainer());
    tools::animation::AnimationConfiguration animation;
    animation.Name = "Pumps";
    tools::animation::Animates colours;
    auto colour =
        std::make_unique<tools::animation::AnimateColor>("0s", "10s", 0, tools::animation::Fill::Freeze, 0);
    colour->Values = "FF0000FF;0000FFFF";
    colours.Append(std::move(colour));
    animation.ResolvedAnimations.Animations["0f8fad5b-d9cb-469f-a165-70867728950e"] = std::move(colours);
    add("Animation", animation.ToContainer());
    pid::annotate::LegendPositionMap none;
    // The map of positions is empty; the one position, (1, 2) on the sheet "Sheets\Gone.svg",
    // comes in through the last argument.
    add("Legends", pid::annotate::SorviPidLegendPersistenceManager::ToContainer(
                       none, "Legends", core::Guid::NewGuid(), {2, 3},
                       {{"Sheets\\Gone.svg", core::OrderedJson{{"X", 1}, {"Y", 2}}}}));
    interaction::views::persistence::ViewModel view;
    view.Name = "North";
    view.Identifier = core::Guid::NewGuid();
    view.CameraPosition = math::Vector3D(7, 8, 9);
    add("View", view.ToContainer());
    return project;
}

TEST(ProjectKindsTest, EveryKindIsReadBackAsItselfAndWrittenAgainWithTheSameContent) {
    // The tree makes its objects from the kinds registered here, so a kind added to WrittenProject
    // must be known to this registry too, or it cannot be read back.
    ObjectTypeRegistry kinds;
    RegisterBaseObjectTypes(kinds);
    annotations::CommentObject::RegisterObjectType(kinds, {}, {});
    annotations::MarkupObject::RegisterObjectType(kinds, nullptr);
    annotations::SorviPIDLegendPositionObject::RegisterObjectType(kinds, {});
    tools::MeasurementObject::RegisterObjectType(kinds, {});
    tools::animation::AnimationObject::RegisterObjectType(kinds, {});

    std::vector<std::uint8_t> bytes;
    WrittenProject().Serialize(bytes);
    // As a read keeps it: white space outside strings squeezed.
    const SerializationContainer written = SerializationContainer::Parse(bytes);
    qzr::testing::ScopedLogCapture log;
    // The first round reads what the writers made, the second what the first round saved. The
    // second therefore catches a save that reads back differently from the original.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new tree for each round, so that only the bytes carry anything over.
        TreeManager tree("Model", kinds);
        SaveLoadManager projects(tree);
        ASSERT_TRUE(projects.LoadData(bytes, "kinds.qzrf", tree.DocumentRoot()));
        // A container that could not be turned into an object is left here; the logged errors are
        // printed to tell why.
        EXPECT_TRUE(tree.DocumentRoot()->UnreadChildren.empty())
            << ::testing::PrintToString(log->Texts(core::LogLevel::Error));
        ASSERT_EQ(tree.DocumentRoot()->Children().size(), written.Dependencies.size());
        // Replaces the input of the next round, while the outline stays compared with the first
        // write.
        bytes = projects.SaveToBytes(tree.DocumentRoot());
        const auto saved = SerializationContainer::Parse(bytes);
        EXPECT_EQ(Outline(saved), Outline(written));
        // The project's own container is not part of the outline, so this checks apart from it
        // that a save gives it an identifier that is not the default one.
        EXPECT_EQ(saved.Info->Identifier != core::Guid(), true);
    }
}

}  // namespace
}  // namespace qzr::app
