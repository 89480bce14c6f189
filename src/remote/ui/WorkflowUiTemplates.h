#pragma once

// The UI templates of the workflow widgets. A template is a recipe kept under a resource path
// ("Prefabs/UI/Ticketing/WorkflowTextInput") that builds one widget tree: here Qt widgets do the work,
// each template building one of the workflow's widget classes (WorkflowInput, WorkflowDropdown,
// WorkflowGroup, FilterProperty, the popups of WorkflowPopups.h). The managers look a template up by
// property type or by popup and load it on first use; a loaded template is kept for the rest of the run,
// one cache per table. Main thread only.

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::ui {

struct WorkflowUiTemplate {
    std::string Path;
    std::function<QWidget*(QWidget* parent)> Build;

    // A new widget tree of the template under `parent` (a window of its own when null).
    QWidget* Instantiate(QWidget* parent = nullptr) const { return Build(parent); }
};

// The workflow's template resources: the template kept under `path`, or none.
std::optional<WorkflowUiTemplate> LoadWorkflowUiTemplate(std::string_view path);

// The loaded templates of one table by their key, each loaded once and kept at one address.
template <class Key>
class UiTemplateCache {
public:
    using Loader = std::function<std::optional<WorkflowUiTemplate>(std::string_view path)>;

    explicit UiTemplateCache(Loader loader = LoadWorkflowUiTemplate) : _loader(std::move(loader)) {}

    // The template cached under `key`, else the one loaded from `path`; a path whose resource does not
    // load is a base::KeyNotFoundError "Prefab not found: " + path (and nothing is cached).
    const WorkflowUiTemplate& Get(const Key& key, std::string_view path);
    bool Contains(const Key& key) const { return _loaded.count(key) != 0; }

private:
    Loader _loader;
    std::map<Key, std::unique_ptr<const WorkflowUiTemplate>> _loaded;
};

template <class Key>
const WorkflowUiTemplate& UiTemplateCache<Key>::Get(const Key& key, std::string_view path) {
    if (const auto found = _loaded.find(key); found != _loaded.end()) {
        return *found->second;
    }
    std::optional<WorkflowUiTemplate> loaded = _loader(path);
    if (!loaded || !loaded->Build) {
        throw base::KeyNotFoundError("Prefab not found: " + std::string(path));
    }
    loaded->Path = std::string(path);
    auto& kept = _loaded[key];
    kept = std::make_unique<const WorkflowUiTemplate>(std::move(*loaded));
    return *kept;
}

// The first widget of class T in a tree just made from a template, taken out of the tree (the rest of it
// goes). A tree without one is a base::InvalidOperationError.
template <class T>
std::unique_ptr<T> TakeFirst(QWidget* root) {
    std::unique_ptr<QWidget> tree(root);
    if (auto* self = qobject_cast<T*>(root)) {
        static_cast<void>(tree.release());
        return std::unique_ptr<T>(self);
    }
    T* found = root != nullptr ? root->template findChild<T*>() : nullptr;
    if (found == nullptr) {
        throw base::InvalidOperationError(std::string("The template holds no ") + T::staticMetaObject.className());
    }
    found->setParent(nullptr);
    return std::unique_ptr<T>(found);
}

// The name of a property type as the errors show it (its number when it has no name).
std::string PropertyTypeName(workflow::PropertyType type);

// The editor templates by property type, and the group header's.
class WorkflowPropertyUiTemplateManager {
public:
    static constexpr const char* GroupTemplatePath = "Prefabs/UI/Ticketing/WorkflowGroup";

    // The table's path of the type, or none.
    static std::optional<std::string_view> TemplatePath(workflow::PropertyType type);
    // A type without a path is a base::NotImplementedError "No prefab specified: " + its name.
    static const WorkflowUiTemplate& GetUiTemplate(workflow::PropertyType type);
    static const WorkflowUiTemplate& GetGroupUiTemplate();
};

// The filter row templates by property type.
class WorkflowPropertyFilterUiTemplateManager {
public:
    static std::optional<std::string_view> TemplatePath(workflow::PropertyType type);
    static const WorkflowUiTemplate& GetUiTemplate(workflow::PropertyType type);
};

// The templates of the workflow popups.
class WorkflowPopupUiTemplateManager {
public:
    static constexpr const char* AttachmentPath = "Prefabs/UI/Ticketing/WorkflowAttachment";
    static constexpr const char* AttachmentPopupPath = "Prefabs/UI/Ticketing/WorkflowAttachmentPopup";
    static constexpr const char* ErrorPopupPath = "Prefabs/UI/Ticketing/WorkflowErrorPopup";
    static constexpr const char* LinkPopupPath = "Prefabs/UI/Ticketing/WorkflowLinkPopup";
    static constexpr const char* TextViewerPopupPath = "Prefabs/UI/Ticketing/Viewer/TextViewerPopup";
    static constexpr const char* ImageViewerPopupPath = "Prefabs/UI/Ticketing/Viewer/ImageViewerPopup";
    static constexpr const char* PdfViewerPopupPath = "Prefabs/UI/Ticketing/Viewer/PdfViewerPopup";

    static const WorkflowUiTemplate& GetAttachmentUiTemplate();
    static const WorkflowUiTemplate& GetAttachmentPopupUiTemplate();
    static const WorkflowUiTemplate& GetErrorPopupUiTemplate();
    static const WorkflowUiTemplate& GetLinkPopupUiTemplate();
    static const WorkflowUiTemplate& GetTextViewerPopupUiTemplate();
    static const WorkflowUiTemplate& GetImageViewerPopupUiTemplate();
    static const WorkflowUiTemplate& GetPdfViewerPopupUiTemplate();
};

}  // namespace qzr::remote::ui
