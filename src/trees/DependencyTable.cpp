/*
 * Answers which kinds may sit under a given kind from a table that is built once, on the first
 * valid lookup. The kind's number indexes an array of pointers to child lists, and GetChildren
 * follows the pointer. The returned references lead into storage that lasts until the program
 * ends, so a lookup copies nothing.
 */
#include "trees/DependencyTable.h"

#include <array>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::trees::DependencyTable {

namespace {

using enum ObjectTypes;

// The pointers in entries lead to lists and folderList of this same object. A copied or moved
// table would still point into the old one, so it has to stay where it was built.
struct Table {
    // Folder is not in this list, so a folder cannot be put directly into another folder.
    std::vector<ObjectTypes> folderList{
        Comment,      Markup,          View,    Package,  Sketch,          Screenshot, Photo, PIDSketch, None,
        TwoDToThreeD, PointOfInterest, Drawing, Spraying, MeasureSnapshot, Animation,  File};
    std::array<std::vector<ObjectTypes>, ObjectTypeCount> lists;
    std::array<const std::vector<ObjectTypes>*, ObjectTypeCount> entries{};

    Table() {
        auto set = [this](ObjectTypes type, std::vector<ObjectTypes> list) {
            lists[static_cast<std::size_t>(type)] = std::move(list);
            entries[static_cast<std::size_t>(type)] = &lists[static_cast<std::size_t>(type)];
        };
        set(Model,
            {PIDSketch, Folder, Markup, Comment, View, Package, Sketch, Screenshot, Photo, PointOfInterest,
             TwoDToThreeD, Drawing, Spraying, None, MeasureSnapshot, Animation, File});
        entries[static_cast<std::size_t>(Folder)] = &folderList;
        set(Markup, {});
        set(Comment, {});
        set(View, {});
        set(Package, {});
        set(Sketch, {Markup, Comment, Animation, None});
        set(PIDSketch, {CommentSVG, Markup, None});
        set(Animation, {});
        set(Spraying, {});
        set(None, {Folder, Markup, Comment, View, Package, Sketch, PIDSketch, Animation, MeasureSnapshot});
        set(SorviPID, {PIDSketch, None, CommentSVG});
        set(Screenshot, {Markup});
        set(Photo, {Markup});
        set(TwoDToThreeD, {});
        set(PointOfInterest, {});
        set(Drawing, {Markup});
        set(CommentSVG, {});
        set(MeasureSnapshot, {});
        set(TavRoot, {TavTicket});
        entries[static_cast<std::size_t>(TavTicket)] = &folderList;
        set(File, {});
        set(SorviPIDLegendPosition, {});
        set(ZidIraduIsolationPlan, {PIDSketch});
    }
};

const Table& TheTable() {
    static const Table table;
    return table;
}

}  // namespace

const std::vector<ObjectTypes>& GetChildren(ObjectTypes type) {
    const auto index = static_cast<std::int64_t>(type);
    if (index >= 0 && index < ObjectTypeCount) {
        // Every kind below ObjectTypeCount needs an entry from the constructor: the pointers start
        // as null and are followed here without a test.
        return *TheTable().entries[static_cast<std::size_t>(index)];
    }
    core::Logger().LogError(
        core::Format("Dependencies don't exist for type {0}, please add these to the DependencyTable",
                     trees::ToString(type)));
    // Static, because the caller receives a reference that must outlive this call.
    static const std::vector<ObjectTypes> empty;
    return empty;
}

}  // namespace qzr::trees::DependencyTable
