/*
 * Links a saved view in the object tree with the views manager. Creating and editing hand the
 * manager a callback, and its answer arrives in SetViewModel, which names, renames, keeps or
 * removes the object. The name lives both on the object and in the shared ViewModel record, so a
 * rename has to reach the two of them. Saving turns the record into a container that keeps its
 * identifiers and creation date from one save to the next. Services are asked for at each use, and
 * a missing one makes the step that needs it do nothing.
 */
#include "trees/ViewObject.h"

#include "attributes/search/SearchManagers.h"
#include "core/services/InstanceLocator.h"
#include "interaction/views/ViewModel.h"
#include "interaction/views/ViewsManager.h"
#include "model/render/RenderController.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

namespace {

using interaction::views::ViewsManager;
using interaction::views::ViewsPersistenceManager;
using model::render::RenderController;

// Does nothing when the root tab is already current, or when no tab switcher is registered.
void To3D(const TreeObjectServices& services) {
    if (RenderController::CurrentTab() == RenderController::RootTab) {
        return;
    }
    if (auto* switcher = Ask(services.ThreeDTab)) {
        switcher->SwitchTo3DTab();
    }
}

}  // namespace

ViewObject::ViewObject(TreeObjectServicesPtr services) : _services(std::move(services)) {
    SetDefaultName(shell::ScriptLocalization::Tree_Labels::TXT_View());
    _currentlyEditable = true;
}

// The parent's type plays no part: a view can be made only while the root tab is current.
bool ViewObject::IsAvailable(ObjectTypes) {
    return RenderController::CurrentTab() == RenderController::RootTab;
}

void ViewObject::CreateNewInstance(const ObjectPtr&) {
    // Success is assumed at first, because the answer may come after this method has returned; a
    // cancel during the call below takes it back. Without a views manager the object counts as
    // created but has no ViewModel, a state that Rename, Dispose and ToContainer check for.
    SetCreatedSuccessfully(true);
    ViewsManager* views = Ask(_services->Views);
    if (views == nullptr) {
        return;
    }
    // A weak pointer, so that an open dialog does not keep the object alive; an answer that comes
    // after its end is dropped.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    // Set only for the duration of the call: an answer given inside CreateView finds it true, a
    // later one finds it false and goes through the tree.
    _creating = true;
    views->CreateView([weak](interaction::views::ViewPtr view) {
        if (auto self = std::dynamic_pointer_cast<ViewObject>(weak.lock())) {
            self->SetViewModel(view);
        }
    });
    _creating = false;
}

// A view is taken over together with its name. Null means cancelled: an object that already has a
// view keeps it, one without a view is refused or removed.
void ViewObject::SetViewModel(const interaction::views::ViewPtr& view) {
    if (view) {
        ViewModel = view;
        if (_creating) {
            SetName(view->Name);
        } else if (TreeManager* trees = Ask(_services->Trees)) {
            trees->RenameObject(shared_from_this(), view->Name);
        } else {
            SetName(view->Name);
        }
        return;
    }
    if (ViewModel) {
        return;
    }
    if (_creating) {
        // Cancelled while being made: the tree never takes it.
        SetCreatedSuccessfully(false);
    } else if (TreeManager* trees = Ask(_services->Trees)) {
        // The cancel came after creation had returned, so the object may be in the tree without a
        // view and is taken out again.
        trees->RemoveObject(shared_from_this());
    }
}

void ViewObject::View() {
    To3D(*_services);
    if (ViewsManager* views = Ask(_services->Views)) {
        views->ApplyView(ViewModel, true);
    }
}

void ViewObject::DefaultAction() {
    if (TreeManager* trees = Ask(_services->Trees)) {
        trees->ViewObject(shared_from_this());
    }
}

void ViewObject::Edit() {
    To3D(*_services);
    ViewsManager* views = Ask(_services->Views);
    if (views == nullptr) {
        return;
    }
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    // The answer may bring another record than the one handed over; SetViewModel then replaces the
    // pointer, and holders of the old record keep the old state.
    views->EditView(ViewModel, [weak](interaction::views::ViewPtr view) {
        if (auto self = std::dynamic_pointer_cast<ViewObject>(weak.lock())) {
            self->SetViewModel(view);
        }
    });
}

void ViewObject::Rename(const std::string& newName) {
    if (ViewModel) {
        ViewModel->Name = newName;
    }
}

void ViewObject::Dispose() {
    if (ViewsManager* views = Ask(_services->Views); views != nullptr && ViewModel) {
        views->RemoveView(ViewModel);
    }
}

// Finishes in one step without yielding. The callback is called once, or not at all when there is
// no view.
core::Routine ViewObject::ToContainer(ContainerCallback callback) {
    if (!ViewModel) {
        co_return;
    }
    auto record = ViewsPersistenceManager::ToPersistenceView(*ViewModel);
    // Each view keeps identifiers of its own, so that two views of one project never share one.
    if (_identifier == core::Guid()) {
        _identifier = core::Guid::NewGuid();
        _version = core::Guid::NewGuid();
    }
    record.Identifier = _identifier;
    record.Version = _version;
    record.Name = Name();
    auto container = record.ToContainer();
    // Equal text means nothing was changed since reading, so the stored spelling is put back. A
    // number stored as 1E2, for example, is written as it was and not in the writer's form. The
    // text is empty for a view that was not read from content.
    if (!_readContentNormalised.empty() && container->Content == _readContentNormalised) {
        container->Content = _readContent;
    }
    // The first write's date stays, so that an unchanged view writes the same bytes.
    if (!_createdDate) {
        _createdDate = container->Info->CreatedDate;
    }
    container->Info->CreatedDate = *_createdDate;
    callback(container);
    co_return;
}

ObjectPtr ViewObject::FromContainer(const shared::SerializationContainer& container,
                                    TreeObjectServicesPtr services) {
    const auto record = interaction::views::persistence::ViewModel::Parse(&container);
    auto object = Make<ViewObject>(std::move(services));
    object->ViewModel = ViewsPersistenceManager::ToModelView(record);
    object->_identifier = record.Identifier;
    object->_version = record.Version;
    if (container.Content) {
        object->_readContent = *container.Content;
        // What ToContainer writes for the view as read.
        auto again = ViewsPersistenceManager::ToPersistenceView(*object->ViewModel);
        // ToContainer sets the name on its record as well, so the text for comparison is made with
        // the name set too.
        again.Name = record.Name;
        object->_readContentNormalised = again.ToJson();
    }
    if (container.Info) {
        object->StoreName(container.Info->Name);
        object->_createdDate = container.Info->CreatedDate;
    }
    return object;
}

ObjectPtr ViewObject::LoadFromConfiguration(const TreeObjectServicesPtr& services,
                                            const interaction::views::ViewPtr& view, bool defaultConfig,
                                            bool replace) {
    TreeManager* trees = Ask(services->Trees);
    if (trees == nullptr || !view) {
        return nullptr;
    }
    const ObjectPtr folder = defaultConfig ? trees->AddOrGetDefaultFolder() : trees->DocumentRoot();
    if (defaultConfig || replace) {
        // Matches are gathered first and removed afterwards, so that the children are not changed
        // while they are walked.
        std::vector<ObjectPtr> same;
        for (const ObjectPtr& child : folder->Children()) {
            if (child->Type() == ObjectTypes::View && child->Name() == view->Name) {
                same.push_back(child);
            }
        }
        for (const ObjectPtr& child : same) {
            trees->RemoveObject(child);
        }
    }
    auto object = Make<ViewObject>(services);
    // The record is shared with the configuration and not copied.
    object->ViewModel = view;
    object->StoreName(view->Name);
    // The chosen folder reaches LoadIntoTree only as the object's parent, so it must be set
    // before.
    object->SetParent(folder);
    trees->LoadIntoTree(object, false, false);
    return object;
}

// Copies the record by writing it to a container and reading it back, so the two views share no
// state. Identifiers and creation date are not carried over: the copy gets its own at its first
// save.
ObjectPtr ViewObject::CreateCopy() {
    auto copy = Make<ViewObject>(_services);
    if (ViewModel) {
        const auto record = ViewsPersistenceManager::ToPersistenceView(*ViewModel);
        copy->ViewModel = ViewsPersistenceManager::ToModelView(
            interaction::views::persistence::ViewModel::Parse(record.ToContainer().get()));
    }
    copy->StoreName(Name());
    return copy;
}

}  // namespace qzr::trees
