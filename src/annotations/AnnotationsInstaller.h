#pragma once

// The annotations library's installer: the comment manager is registered in the service locator, the
// comment kind joins the user object tree's type registry, and the comment drawing controller is added to
// the scene.

#include <memory>

#include "annotations/AnnotationServices.h"
#include "annotations/markup/MarkupInstaller.h"
#include "engine/scene/Ref.h"

namespace qzr::core {
struct CoreInstallation;
}
namespace qzr::interaction {
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction
namespace qzr::shell {
class CommandTable;
}
namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::pid {
class ISheetPdfLayer;
}
namespace qzr::pid::sketch {
class ISheetCommentItems;
}

namespace qzr::annotations {

class AutomaticLabelingController;
class CommentManager;
class SvgCommentManager;
class PidSketchUndoRedoHistories;
class PidSketchCreateModes;
class SheetSketchObjects;
struct SheetObjectServices;
namespace Comments::Markup {
class MarkupController;
}

struct AnnotationsInstallation {
    // What the annotations reach of the program: the message bus and tree given, the rest found as it
    // comes.
    AnnotationServices Services;
    std::shared_ptr<CommentManager> Comments;
    std::shared_ptr<SvgCommentManager> SheetComments;
    // What the sheets' comments tell the sketch items (the selected comment's element, the deletion of a
    // comment with its tree object).
    std::shared_ptr<pid::sketch::ISheetCommentItems> SheetCommentItems;
    // Labels the nearest objects with their attributes; the settings reach its attribute list.
    std::shared_ptr<AutomaticLabelingController> Labels;
    // The drawing controller on its scene object "CommentMarkup".
    engine::Ref<Comments::Markup::MarkupController> Markup;
    // The markups: their target handler, screen canvas and tree kind.
    MarkupInstallation Markups;
    // Where the sketch undo and redo buttons find the history of the sheet in front.
    std::shared_ptr<PidSketchUndoRedoHistories> SketchHistories;
    std::shared_ptr<PidSketchCreateModes> SketchCreateModes;
    // What the tree objects of the sheets reach, shared by all of them.
    std::shared_ptr<const SheetObjectServices> SheetObjects;
    // The sketch objects of the tree as the sheets meet them (shown and hidden for the sheets, taking
    // what is drawn and the new sheet comments).
    std::shared_ptr<SheetSketchObjects> SketchObjects;
    // The tree's kinds, where the annotations' kinds are registered (they outlive the installation).
    trees::ObjectTypeRegistry* Kinds = nullptr;

    AnnotationsInstallation();
    AnnotationsInstallation(AnnotationsInstallation&&) noexcept;
    AnnotationsInstallation& operator=(AnnotationsInstallation&&) noexcept;
    ~AnnotationsInstallation();

    // Withdraws the registrations; the services go with this object.
    void Uninstall();
};

// Registers `CommentManager` (takes the main camera and the 3D view's selection; observes
// `MasterElementStorage`; resolves `TreeManager`, `IMessageBoxService` when it acts), the comment tree kind
// and its container reader, `SvgCommentManager` (the comments on P&ID sheets; resolves `SorviPidController`)
// with the sheet comment kind and its reader, and adds the object "CommentMarkup" with the comment drawing
// controller; then `InstallMarkup` (`MarkupTargetHandler`, resolves `ISorviPidTabBar`, `SorviPidController`,
// `IMainCameraInterface` when it acts) with the markup tree kind and its reader. The annotations tell
// core's message manager and put their objects in `tree`; their jobs run on core's executor and they read
// and write core's GUI state. Their kinds go into `kinds`, the tree's kinds, which outlive the installation.
// The sheet sketches' undo and redo set their rows in `commands`, the menu's command table, which outlives
// the installation (none: they offer no undo or redo).
// The markups' texts take their faces from `fonts`, the run's, which outlive the installation.
AnnotationsInstallation InstallAnnotations(interaction::IMainCameraInterface* camera,
                                           interaction::Selection* selection,
                                           const core::CoreInstallation& coreInstallation,
                                           trees::TreeManager* tree, trees::ObjectTypeRegistry& kinds,
                                           shell::CommandTable* commands, engine::FontLibrary& fonts);

}  // namespace qzr::annotations
