/*
 * Builds the comments, the sheet objects, the markups and the automatic labels, makes them
 * reachable, and takes them down again in roughly the reverse order. InstallAnnotations first
 * fills a table of services: plain pointers from core, and functions that ask the service locator
 * when called, because the model and its viewer may not be there yet. The comment manager is built
 * before the tree kinds, the drawing controller and the labels that take it. The returned
 * AnnotationsInstallation holds what was made, and its Uninstall withdraws each locator entry
 * before it releases the object behind it.
 */
#include "annotations/AnnotationsInstaller.h"

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/markup/Targets.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetObjectServices.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SketchPanelCreateModes.h"
#include "annotations/sheets/SketchUndoButtons.h"
#include "annotations/sheets/SorviPIDLegendPositionObject.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "core/CoreInstaller.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::annotations {

namespace {

// The package's sheet of a path, from the repository `sheets` answers when asked (none: no sheet).
pid::annotate::SorviPidLegendPersistenceManager::DrawingLookup SheetsByPath(
    std::function<pid::SorviPidRepository*()> sheets) {
    // The returned function keeps `sheets` and asks it on each lookup. It can therefore be made
    // before a model is open, and it follows whichever repository is there at that moment.
    return [sheets = std::move(sheets)](const std::string& path) -> std::shared_ptr<pid::DrawingElement> {
        const pid::SorviPidRepository* repository = sheets ? sheets() : nullptr;
        return repository != nullptr ? repository->GetDrawingByPath(path) : nullptr;
    };
}

// Answers the sketch items' questions about comments without showing them the comment manager. The
// manager is held weakly, so once it is gone the selection query finds nothing; the sheet services
// are shared, so a deletion can use them as long as this object lives.
class SheetCommentItems final : public pid::sketch::ISheetCommentItems {
public:
    SheetCommentItems(std::weak_ptr<SvgCommentManager> comments,
                      std::shared_ptr<const SheetObjectServices> objects)
        : _comments(std::move(comments)), _objects(std::move(objects)) {}

    // A new symbol refers to the element of the selected comment first.
    std::optional<model::elements::ElementIdentifier> SelectedCommentElement() const override {
        if (const auto manager = _comments.lock()) {
            // The manager reports "nothing selected" as the Empty id. It becomes nullopt here,
            // because the caller would take Empty for a real element.
            if (const auto id = manager->GetSelectedElementId();
                id != model::elements::ElementIdentifier::Empty) {
                return id;
            }
        }
        return std::nullopt;
    }
    // A sheet comment deleted on the sheet goes with its tree object, and the program's undo brings both
    // back.
    bool DeleteItemKeptElsewhere(pid::sketch::BaseSketchItem& item) override {
        // For sketch items that are not sheet comments the cast gives null, the answer is false
        // and nothing is deleted here. For a comment the answer is that of DeleteWithItsObject.
        const auto* comment = dynamic_cast<const pid::annotate::SvgComment*>(&item);
        return comment != nullptr && CommentSVGObject::DeleteWithItsObject(comment->ObjectId(), *_objects);
    }

private:
    std::weak_ptr<SvgCommentManager> _comments;
    std::shared_ptr<const SheetObjectServices> _objects;
};

}  // namespace

AnnotationsInstallation::AnnotationsInstallation() = default;
AnnotationsInstallation::AnnotationsInstallation(AnnotationsInstallation&&) noexcept = default;
AnnotationsInstallation& AnnotationsInstallation::operator=(AnnotationsInstallation&&) noexcept = default;
// Does not call Uninstall. The owner has to do that while the tree's kinds still exist.
AnnotationsInstallation::~AnnotationsInstallation() = default;

// The shared pointers guard their blocks and are reset, so parts that were not made, or that an
// earlier call took down, are passed over. The labels go first because their controller works
// through the comment manager, which goes last. UnregisterInstance takes the raw pointer, so it
// has to stand before the reset that would make it null.
void AnnotationsInstallation::Uninstall() {
    if (Labels) {
        core::InstanceLocator::UnregisterInstance<AutomaticLabelingController>(Labels.get());
        // Its labels go with the comments.
        Labels.reset();
    }
    Markups.Uninstall();
    // During the scene's own teardown the object may be gone already.
    if (Comments::Markup::MarkupController* markup = Markup.Get();
        markup != nullptr && !markup->isDestroyed()) {
        engine::Destroy(&markup->sceneObject());
    }
    Markup = {};
    if (SheetComments) {
        if (SketchHistories) {
            PidSketchUndoRedoHistories::Uninstall(SketchHistories.get());
            SketchHistories.reset();
        }
        if (SketchCreateModes) {
            PidSketchCreateModes::Uninstall(SketchCreateModes.get());
            SketchCreateModes.reset();
        }
        // `Kinds` can be dereferenced here because the installer sets it before it sets
        // SheetComments; an installation made by the default constructor has neither and skips
        // this block.
        trees::ObjectTypeRegistry& registry = *Kinds;
        PIDSketchObject::UnregisterObjectType(registry);
        // The sketch open for editing belongs to the model that goes; the next model starts with none.
        PIDSketchObject::ActivePIDSketchObject().reset();
        if (SketchObjects) {
            // One object stands in the locator under two types, so both entries have to be
            // withdrawn.
            core::InstanceLocator::UnregisterInstance<pid::sketch::ISketchObjectDisplay>(SketchObjects.get());
            core::InstanceLocator::UnregisterInstance<SheetSketchObjects>(SketchObjects.get());
            SketchObjects.reset();
        }
        SorviPIDLegendPositionObject::UnregisterObjectType(registry);
        SorviPIDObject::UnregisterObjectType(registry);
        SheetObjects.reset();
        CommentSVGObject::UnregisterObjectType(registry);
        core::InstanceLocator::UnregisterInstance<SvgCommentManager>(SheetComments.get());
        core::InstanceLocator::UnregisterInstance<pid::sketch::ISheetCommentItems>(SheetCommentItems.get());
        SheetCommentItems.reset();
    }
    SheetComments.reset();
    if (Comments) {
        CommentObject::UnregisterObjectType(*Kinds);
        core::InstanceLocator::UnregisterInstance<CommentManager>(Comments.get());
        core::InstanceLocator::UnregisterInstance<shell::settings::IConfigComments>(Comments.get());
    }
    Comments.reset();
}

// The order follows what each part takes: the sheet services need the sheet comment manager, the
// sketch objects need the sheet services, and the create modes need the sketch objects. The
// camera, the selection, the tree and the pointers from core are handed on without ownership, so
// they have to stay valid until Uninstall.
AnnotationsInstallation InstallAnnotations(interaction::IMainCameraInterface* camera,
                                           interaction::Selection* selection,
                                           const core::CoreInstallation& coreInstallation,
                                           trees::TreeManager* tree, trees::ObjectTypeRegistry& kinds,
                                           shell::CommandTable* commands, engine::FontLibrary& fonts) {
    AnnotationsInstallation installation;
    installation.Kinds = &kinds;
    AnnotationServices& services = installation.Services;
    // The table has to be complete before the parts are built: the label controller and the sheet
    // services take copies, and a field set later would not reach them.
    services.Messages = coreInstallation.Messages.get();
    services.GuiState = coreInstallation.GuiState;
    services.Executor = coreInstallation.Executor;
    services.Tree = tree;
    // The window's boxes come with the window; the element registry and the P&ID viewer with the model.
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.Terms = [] { return core::InstanceLocator::Resolve<platform::ITermLocalizer>(); };
    services.Elements = [] {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    services.SheetViewer = [] { return core::InstanceLocator::Resolve<pid::SorviPidController>(); };
    services.Sheets = [] { return core::InstanceLocator::Resolve<pid::SorviPidRepository>(); };
    services.SheetTabBar = [] { return core::InstanceLocator::Resolve<pid::ISorviPidTabBar>(); };
    services.Sketches = [] {
        return core::InstanceLocator::Resolve<pid::sketch::SorviPidSketchController>();
    };
    // What the markup targets reach of the program; the markup installer fills it.
    auto markupTargets = std::make_shared<TargetEnvironment>();
    // The comment manager gets this same shared object while it is only partly filled, and
    // InstallMarkup completes it further down. A copy made for the manager would lack what is
    // added then.
    markupTargets->ObjectTree = [tree] { return tree; };
    markupTargets->Sheets = services.Sheets;
    markupTargets->MessageBoxes = services.MessageBoxes;
    installation.Comments = std::make_shared<CommentManager>(camera, selection, markupTargets, services);
    core::InstanceLocator::RegisterInstance<CommentManager>(installation.Comments, true);
    core::InstanceLocator::RegisterInstance<shell::settings::IConfigComments>(
        std::static_pointer_cast<shell::settings::IConfigComments>(installation.Comments), true);
    CommentObject::RegisterObjectType(kinds, installation.Comments, services);
    installation.SheetComments = std::make_shared<SvgCommentManager>(services);
    core::InstanceLocator::RegisterInstance<SvgCommentManager>(installation.SheetComments, true);
    // The sheets' tabs come with the P&ID viewer, the custom attributes with the model, the sketch group's
    // layer label with the window.
    auto objects = std::make_shared<SheetObjectServices>();
    objects->Program = services;
    objects->SheetComments = installation.SheetComments;
    objects->SheetTabs = [] { return core::InstanceLocator::Resolve<pid::SorviPidTabController>(); };
    objects->SketchFiles = [] { return core::InstanceLocator::Resolve<pid::PersistenceManager>(); };
    objects->ActiveLayerLabel = [] {
        return core::InstanceLocator::Resolve<pid::sketch::IActiveLayerDisplay>();
    };
    objects->CustomAttributes = [] {
        return core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    };
    objects->AttributeEvents = [] {
        return core::InstanceLocator::Resolve<attributes::AttributeEventManager>();
    };
    objects->Downloaders = [] { return core::InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    // The window registers it with the P&ID export dialog.
    objects->PdfProgress = [] { return core::InstanceLocator::Resolve<pid::IPdfExportProgress>(); };
    // From here on the services are shared as const by the tree kinds, the comment items and the
    // sketch objects, so their functions are set before this point.
    installation.SheetObjects = objects;
    installation.SheetCommentItems =
        std::make_shared<SheetCommentItems>(installation.SheetComments, installation.SheetObjects);
    core::InstanceLocator::RegisterInstance<pid::sketch::ISheetCommentItems>(installation.SheetCommentItems,
                                                                             true);
    trees::ObjectTypeRegistry& registry = kinds;
    CommentSVGObject::RegisterObjectType(registry, installation.SheetObjects);
    PIDSketchObject::RegisterObjectType(registry, installation.SheetObjects);
    installation.SketchObjects = std::make_shared<SheetSketchObjects>(installation.SheetObjects);
    core::InstanceLocator::RegisterInstance<pid::sketch::ISketchObjectDisplay>(installation.SketchObjects,
                                                                               true);
    core::InstanceLocator::RegisterInstance<SheetSketchObjects>(installation.SketchObjects, true);
    SorviPIDLegendPositionObject::RegisterObjectType(
        registry, LegendPositionServices{tree, services.SheetViewer, SheetsByPath(services.Sheets),
                                         &pid::annotate::SorviPidLegendManager::Instance()});
    SorviPIDObject::RegisterObjectType(registry);
    if (commands != nullptr) {
        // Without a command table SketchHistories stays null, which is why Uninstall tests it
        // separately.
        installation.SketchHistories = PidSketchUndoRedoHistories::Install(*commands);
    }
    installation.SketchCreateModes = PidSketchCreateModes::Install(installation.SketchObjects);
    // The scene can destroy this object before Uninstall runs. The controller is therefore kept as
    // a Ref, which Uninstall tests for null and for being destroyed.
    engine::SceneObject* markup = engine::SceneObject::Create("CommentMarkup");
    installation.Markup = engine::Ref<Comments::Markup::MarkupController>(
        markup->AddComponent<Comments::Markup::MarkupController>(installation.Comments, services.GuiState));
    installation.Markups = InstallMarkup(
        camera, [camera] { return CommentBehaviour::ViewCamera(camera); }, std::move(markupTargets), kinds,
        services.GuiState, fonts);
    // The constructor already reads the GUI state and asks for the attribute keys. If there is no
    // key manager at that time, the controller starts with no selected attributes and asks again
    // later.
    installation.Labels = std::make_shared<AutomaticLabelingController>(
        installation.Comments, services,
        [] { return core::InstanceLocator::Resolve<attributes::AttributeKeyManager>(); },
        [] { return interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy(); });
    core::InstanceLocator::RegisterInstance<AutomaticLabelingController>(installation.Labels, true);
    // Returning may move the struct, but the objects behind the shared pointers keep their
    // addresses, so the raw pointers used in Uninstall still name the registered objects.
    return installation;
}

}  // namespace qzr::annotations
