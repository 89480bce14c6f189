#pragma once

// The user-tree object of one 2D-to-3D mapping: adding it on a drawing or document tab maps that page, on
// the 3D tab it asks which picture to map (a package picture or a JPEG file); editing opens or closes the
// mapping view on its entry, showing switches its projection, renaming names the mapping. Saved in project
// files as the mapping's own qzrtt container.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/messages/Event.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::pid {
class PdfViewsController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::tools {

class TwoDToThreeDController;

class TwoDToThreeDObject : public trees::BaseQZRObject,
                           public trees::EditableState,
                           public trees::IRenameable,
                           public trees::IShowable {
public:
    // What a mapping object works with, handed by its kind's registration to each object and its copies:
    // the mapping's controller, the drawing tabs (the page mapped when one is open), the boxes and the user
    // object tree it stands in.
    struct Services {
        std::function<TwoDToThreeDController*()> Controller;
        std::function<const pid::PdfViewsController*()> PdfViews;
        std::function<platform::IMessageBoxService*()> Boxes;
        std::function<trees::TreeManager*()> Tree;
    };
    using ServicesPtr = std::shared_ptr<const Services>;

    explicit TwoDToThreeDObject(ServicesPtr services);
    ~TwoDToThreeDObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::TwoDToThreeD; }
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;

    bool CurrentlyEditable() const override { return IsAvailable(trees::ObjectTypes::None); }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }

    void Rename(const std::string& newName) override;

    bool Shown() const override;
    void SetShown(bool value) override;
    void Show(bool shown, bool isRecursiveCalled) override;
    bool CurrentlyShowable() const override;

    ProjectionMappingConfigurationEntry* Mapping() const { return _mappingConfiguration; }
    // Takes the mapping and opens the mapping view on it (unless it is open on it already).
    void AssignAndOpen(ProjectionMappingConfigurationEntry* mapping);

    static bool IsAvailable(trees::ObjectTypes parentType);
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const ServicesPtr& services);
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(trees::ActionTypes::Show);
        AddQuickAction(trees::ActionTypes::Edit);
    }

private:
    TwoDToThreeDController* Controller() const;
    void Assign(ProjectionMappingConfigurationEntry* mapping);
    void Listen(TwoDToThreeDController& controller);
    void StopListening();

    ServicesPtr _services;
    ProjectionMappingConfigurationEntry* _mappingConfiguration = nullptr;
    TwoDToThreeDController* _listened = nullptr;
    core::Event<>::Token _sphereToken = 0;
    core::Event<>::Token _toggleToken = 0;
};

}  // namespace qzr::tools
