// libFuzzer target for the objects of project files, of every kind the program registers (folders, views,
// comments, markups, sketches, legends, isolation plans, packages, measurements, points of interest, …):
// the container is parsed with the project limits and each object built as a load does. Any input must
// end in a tree or an error of ours, never a crash, a sanitizer report or an unbounded allocation.

#include <cstdint>
#include <span>
#include <string>

#include "annotations/comments/CommentObject.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SorviPIDLegendPositionObject.h"
#include "packages/PackageObject.h"
#include "testing/fuzz/FuzzSeeds.h"
#include "tools/measuring/MeasurementObject.h"
#include "tools/poi/PointOfInterestObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ObjectTypes.h"
#include "trees/ProjectFuzzing.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace {

using namespace qzr::trees;

TreeManager& Manager() {
    static TreeManager* manager = [] {
        // The kinds live as long as the tree that reads with them: the whole run.
        auto& kinds = *new ObjectTypeRegistry();
        RegisterBaseObjectTypes(kinds);
        // The comments read reach no comment manager (no program around them).
        qzr::annotations::CommentObject::RegisterObjectType(kinds, {}, {});
        // The markups read reach nothing of a program (no environment for their targets).
        qzr::annotations::MarkupObject::RegisterObjectType(kinds, nullptr);
        // The sheet comments and sketches read reach nothing of a program either.
        qzr::annotations::CommentSVGObject::RegisterObjectType(kinds, nullptr);
        qzr::annotations::PIDSketchObject::RegisterObjectType(kinds, nullptr);
        qzr::annotations::SorviPIDLegendPositionObject::RegisterObjectType(kinds, {});
        qzr::annotations::SorviPIDObject::RegisterObjectType(kinds);
        qzr::packages::PackageObject::RegisterObjectType(kinds);
        // The snapshots and points read reach no measuring tools or points of interest (no program).
        qzr::tools::MeasurementObject::RegisterObjectType(kinds, {});
        qzr::tools::PointOfInterestObject::RegisterObjectType(kinds, {});
        return new TreeManager("Model", kinds);
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many objects and deep trees are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    auto& manager = Manager();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        // One object of each kind the program makes new and saves, under a folder, saved as the program
        // saves. Kinds that need the running program to be made, or are never saved, are left to the
        // mutations.
        SaveLoadManager projects(manager);
        const auto top =
            manager.AddNewObject(manager.DocumentRoot(), ObjectTypes::Folder, std::string("All"));
        for (std::int32_t kind = 0; kind < ObjectTypeCount; ++kind) {
            ObjectPtr made;
            try {
                made = manager.AddNewObject(top, static_cast<ObjectTypes>(kind),
                                            "Object " + std::to_string(kind));
                if (made) {
                    projects.SaveToBytes(manager.DocumentRoot());
                }
            } catch (const std::exception&) {
                if (made) {
                    manager.RemoveObject(made);
                }
            }
        }
        qzr::testing::WriteSeed(*folder, "project", projects.SaveToBytes(manager.DocumentRoot()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qzr::trees::fuzzing::LoadProjectInput(Manager(), std::span(data, size));
    return 0;
}
