/*
 * Answers whether a kind of object can be added by rebuilding a table of yes and no entries from
 * the front tab, the parent's kind and the device. IsAvailable refreshes the table and then looks
 * up one kind, so no answer depends on an earlier call. CheckError uses the same refresh to find
 * kinds without a rule. The table is a shared member, so what Mapping returns describes the last
 * refresh only.
 */
#include "trees/ObjectAvailabilityMapping.h"

#include <initializer_list>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "trees/PictureObject.h"

namespace qzr::trees {

namespace {

using Tab = interaction::TabViewType;

bool OneOf(Tab tab, std::initializer_list<Tab> tabs) {
    for (const Tab t : tabs) {
        if (t == tab) {
            return true;
        }
    }
    return false;
}

// The tabs that show a 2D document or sheet rather than the 3D scene.
bool IsFlatTab(Tab tab) {
    return OneOf(tab, {Tab::DrawingSvg, Tab::DrawingPdf, Tab::SorviPid, Tab::DocumentPdf});
}

}  // namespace

ObjectAvailabilityMapping::ObjectAvailabilityMapping(Environment environment)
    : _environment(std::move(environment)) {}

// A kind without an entry counts as unavailable, the same as one whose entry is false.
bool ObjectAvailabilityMapping::IsAvailable(ObjectTypes type, ObjectTypes parentType) {
    RefreshMapping(parentType);
    const auto found = _availabilityMapping.find(type);
    return found != _availabilityMapping.end() && found->second;
}

void ObjectAvailabilityMapping::RefreshMapping(ObjectTypes parentType) {
    _availabilityMapping.clear();
    // An unset callback has a fallback: no tab callback means the 3D tab, and no camera callback
    // means no camera.
    const Tab tab = _environment.CurrentTab ? _environment.CurrentTab() : Tab::Root;
    const bool desktop = _environment.Desktop;
    const bool camera = _environment.HasCamera && _environment.HasCamera();
    // Below a sketch the sketch tab must be in front, below anything else the 3D tab. A comment
    // with a Folder parent is therefore refused while the Sketch tab is open.
    const auto inSketchOrRoot = [&](ObjectTypes parent) {
        return parent == ObjectTypes::Sketch ? tab == Tab::Sketch : tab == Tab::Root;
    };
    auto& m = _availabilityMapping;
    m[ObjectTypes::Animation] = OneOf(tab, {Tab::Root, Tab::Sketch});
    m[ObjectTypes::Comment] = inSketchOrRoot(parentType);
    m[ObjectTypes::CommentSVG] = tab == Tab::SorviPid && parentType == ObjectTypes::PIDSketch;
    m[ObjectTypes::Drawing] = desktop && inSketchOrRoot(parentType);
    m[ObjectTypes::Folder] = true;
    // Kinds that can never be added still get an explicit false, because CheckError reports kinds
    // that are absent from the table.
    m[ObjectTypes::SorviPID] = false;
    m[ObjectTypes::SorviPIDLegendPosition] = tab == Tab::SorviPid;
    // Markups follow the tab that displays their parent: below a Photo they need the Photo tab,
    // and in the Root tab that parent gives false. The default branch serves the remaining
    // parents, so Markup gets an entry whatever the parent is.
    switch (parentType) {
        case ObjectTypes::Sketch:
            m[ObjectTypes::Markup] = tab == Tab::Sketch;
            break;
        case ObjectTypes::Screenshot:
            m[ObjectTypes::Markup] = tab == Tab::Screenshot;
            break;
        case ObjectTypes::Photo:
            m[ObjectTypes::Markup] = tab == Tab::Photo;
            break;
        case ObjectTypes::Drawing:
            m[ObjectTypes::Markup] = tab == Tab::DrawingSvg;
            break;
        default:
            m[ObjectTypes::Markup] =
                OneOf(tab, {Tab::Root, Tab::SorviPid, Tab::DocumentPdf, Tab::DrawingPdf});
    }
    m[ObjectTypes::MeasureSnapshot] = !IsFlatTab(tab);
    m[ObjectTypes::Model] = true;
    m[ObjectTypes::Package] = tab == Tab::Root;
    m[ObjectTypes::Photo] = camera && !IsFlatTab(tab);
    m[ObjectTypes::PIDSketch] = tab == Tab::SorviPid;
    m[ObjectTypes::None] = false;
    // Points are placed in the 3D view and on P&ID sheets.
    m[ObjectTypes::PointOfInterest] = OneOf(tab, {Tab::Root, Tab::SorviPid});
    // Excluded in the flat tabs and in a tab that already shows a screenshot; a Photo tab still
    // allows it.
    m[ObjectTypes::Screenshot] = tab != Tab::Screenshot && !IsFlatTab(tab);
    m[ObjectTypes::Sketch] = OneOf(tab, {Tab::Root, Tab::Sketch});
    m[ObjectTypes::Spraying] = tab == Tab::Root;
    m[ObjectTypes::TwoDToThreeD] = desktop && OneOf(tab, {Tab::Root, Tab::DrawingPdf, Tab::DocumentPdf});
    m[ObjectTypes::View] = tab == Tab::Root;
    m[ObjectTypes::TavRoot] = true;
    m[ObjectTypes::TavTicket] = true;
    m[ObjectTypes::File] = false;
    m[ObjectTypes::ZidIraduIsolationPlan] = false;
}

void ObjectAvailabilityMapping::CheckError() {
    // The parent changes only the values and not which kinds have entries, so checking with one
    // parent is enough. The table is left filled for the model root afterwards.
    RefreshMapping(ObjectTypes::Model);
    std::string missing;
    for (int i = 0; i < ObjectTypeCount; ++i) {
        const auto type = static_cast<ObjectTypes>(i);
        if (!_availabilityMapping.contains(type)) {
            missing += trees::ToString(type) + ";";
        }
    }
    if (!missing.empty()) {
        core::Logger().LogError("Object availability missing for ObjectTypes: " + missing);
    }
}

}  // namespace qzr::trees
