/*
 * Registers a builder for each of the shell's dialogs and popups under its template path. A
 * builder makes a scene object below the parent it is given and adds the component that runs the
 * window. Nothing is built at registration; that happens when a template is instantiated.
 */
#include "shell/ui/ShellTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/ContextMenuManager.h"
#include "shell/ui/DropDownList.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/ListSelection.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/PictureProjectionSelection.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {

namespace {

// The path is the key for lookup, while the name is what the made scene object is called. A path
// already taken keeps its first builder, which makes repeated registration harmless.
template <class Handler>
void RegisterWindow(const char* path, const char* name) {
    if (engine::Templates::Contains(path)) {
        return;
    }
    // The builder keeps the name as a bare pointer, so the text must live as long as the
    // registration; the callers pass string literals.
    engine::Templates::Register(path, [name](engine::SceneObject* parent) {
        engine::SceneObject* root = engine::SceneObject::Create(name, parent);
        root->AddComponent<Handler>();
        return root;
    });
}

}  // namespace

// DropDownListUIHandler is registered under two paths, so the file chooser's extension list has a
// template of its own.
void RegisterDialogTemplates() {
    RegisterWindow<MessageBoxUIHandler>(MessageBoxManager::TemplatePath, "MessageBox");
    RegisterWindow<ContextMenuController>(ContextMenuController::TemplatePath, "ContextMenu");
    RegisterWindow<TooltipView>(TooltipView::TemplatePath, "Tooltip");
    RegisterWindow<InputBoxUIHandler>(InputBoxManager::TemplatePath, "InputBox");
    RegisterWindow<AppendOrReplaceOptionUIHandler>(AppendOrReplaceOptionMessageManager::TemplatePath,
                                                   "AppendOrReplaceOptionMessage");
    RegisterWindow<DropDownListUIHandler>(DropDownListFactory::DefaultTemplate, "DropDownList");
    RegisterWindow<FileBrowser>(FileChooserManager::TemplatePath, "Ferrowick");
    RegisterWindow<DropDownListUIHandler>(FileChooserManager::ExtensionListTemplatePath, "DropDownListPopup");
    RegisterWindow<ListSelection>(ListSelection::TemplatePath, "ListSelection");
    RegisterWindow<CalendarUIHandler>(CalendarManager::TemplatePath, "CalendarPopup");
    RegisterWindow<PictureProjectionSelectionHandler>(PictureProjectionSelectionHandler::TemplatePath,
                                                      "PictureProjectionSelection");
}

// Searched by name on each call and not kept, so a canvas made or replaced later is found.
engine::SceneObject* ScreenCanvasObject() {
    return engine::SceneObject::Find("ScreenCanvas");
}

}  // namespace qzr::shell
