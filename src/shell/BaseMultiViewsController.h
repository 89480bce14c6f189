#pragma once

// Controllers that keep one view object per open tab of their kind (sketch views, report views): views
// are made from a template, found by their tab record, switched and removed.

#include <algorithm>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

// A view shown in a tab.
class ITabView {
public:
    virtual ~ITabView() = default;
    virtual std::string DisplayName() const = 0;
    virtual void Deactivate() = 0;
    virtual void Activate() = 0;
    virtual TabInfo GetTabInfo() const = 0;
};

// T is a scene component that implements ITabView; each view is made from the template at ViewTemplate.
template <class T>
class BaseMultiViewsController : public engine::Component {
public:
    explicit BaseMultiViewsController(std::string viewTemplate) : ViewTemplate(std::move(viewTemplate)) {}

    std::string ViewTemplate;

    const std::vector<T*>& GetOpenViews() const { return OpenViews; }
    T* Current() const { return _current; }

    T* Find(const TabInfo& tab) const {
        const auto it = std::find_if(OpenViews.begin(), OpenViews.end(),
                                     [&](const T* view) { return view->GetTabInfo().Equals(tab); });
        return it == OpenViews.end() ? nullptr : *it;
    }
    bool Contains(const TabInfo& tab) const { return Find(tab) != nullptr; }

    // Makes the view of the tab the current one and activates it (also when it was current already).
    void SwitchTo(const TabInfo& tab) {
        if (!tab.IsValid() || !Contains(tab)) {
            core::Logger().LogError(std::string(kTabInfoText) + " not found!");
            return;
        }
        if (_current != nullptr && !_current->GetTabInfo().Equals(tab)) {
            _current->Deactivate();
        }
        _current = Find(tab);
        _current->Activate();
    }

    // Makes a new view from the template under this controller and switches to it.
    T* CreateView() {
        engine::SceneObject* object = engine::Templates::Instantiate(ViewTemplate, nullptr);
        T* view = object->GetComponent<T>();
        if (view == nullptr) {
            engine::DestroyImmediate(object);
            throw base::InvalidOperationError("The view template " + ViewTemplate +
                                              " makes no view of this kind");
        }
        OnCreateViewInternal(view);
        object->setName(view->DisplayName());
        object->SetParent(&sceneObject(), false);
        OpenViews.push_back(view);
        SwitchTo(view->GetTabInfo());
        return view;
    }

    void Remove(const TabInfo& tab) {
        T* view = Find(tab);
        if (view == nullptr) {
            core::Logger().Log(std::string("View not found: ") + kTabInfoText);
            return;
        }
        std::erase(OpenViews, view);
        OnRemoveViewInternal(view);
        if (_current == view) {
            _current = nullptr;
        }
        engine::Destroy(&view->sceneObject());
    }

protected:
    virtual void OnCreateViewInternal(T*) {}
    virtual void OnRemoveViewInternal(T*) {}

    std::vector<T*> OpenViews;

private:
    T* _current = nullptr;
};

}  // namespace qzr::shell
