#pragma once

// The spray mode's service: it owns the spraying component and the spray can, the attribute repository of
// every sprayed element and the reading of saved sprayings, and switches which spraying is open for
// painting. One instance, on the loaded model's management object; the tools' installer registers it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/messages/Event.h"
#include "core/time/DateTime.h"
#include "engine/scene/Component.h"
#include "tools/spraying/SprayCan.h"
#include "tools/spraying/SprayedElement.h"
#include "tools/spraying/Spraying.h"
#include "tools/spraying/SprayingPersistence.h"

namespace qzr::attributes {
class ChangeableAttributeRepository;
}
namespace qzr::shared {
class SerializationContainer;
}
namespace qzr::model::files {
class QzrcExporter;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::tools::spraying {

// An export's file for a remote browser client in control: a temporary file of this instance that the
// export writes, and what sends it to the client once written. `Finish` gets none when the file was written
// (it is then sent as one download) or the failure, already told to the user; either way the temporary
// file goes.
struct SprayingClientTarget {
    std::string Path;
    // The client's name of the file, for messages.
    std::string Name;
    std::function<void(std::optional<std::string> failure)> Finish;
};

// The file chooser in save mode with an extension filter. A local user's chosen path goes to `local`; while
// a remote browser client holds control its file goes to `client` instead. Neither runs when the user
// cancels.
using SprayingSaveChooser =
    std::function<void(const std::string& extensions, std::function<void(const std::string&)> local,
                       std::function<void(SprayingClientTarget)> client)>;

// What the spray mode asks of the window; the spray panel registers it in the service registry.
struct SprayingUserInterface {
    SprayingSaveChooser ChooseSavePath;
};

class SprayingController : public engine::Component {
public:
    struct Dependencies {
        SprayingServices Services;
        interaction::IMainCameraInterface* Camera = nullptr;
        interaction::RaycastManager* Raycasts = nullptr;
        // The user object tree, which lists the sprayings (none: the spray mode opens none).
        std::function<trees::TreeManager*()> Tree;
        SprayCan::DoubleClickSuppression SuppressDoubleClicks;
        // The repository of the sprayed elements' attributes (made by the installer).
        std::shared_ptr<attributes::ChangeableAttributeRepository> AttributeRepository;
        // The camera pose and the model's conversion date for a save.
        std::function<SprayingSaveContext()> SaveContext;
        // Fits the camera to a box.
        std::function<void(const math::types::Bounds&)> FitCamera;
        // Tells the user that an open spraying could not be rebuilt.
        std::function<void(const std::string&)> ShowError;
        // The spray panel's "show only the spraying" highlighting: on or off.
        std::function<void(bool)> SetBackgroundHighlighting;
        // The panel's show-only toggle.
        std::function<bool()> ShowOnlySelected;
        // The window's file chooser (SprayingUserInterface).
        SprayingSaveChooser ChooseSavePath;
        // Sends sprayings to the exchange file.
        std::shared_ptr<model::files::QzrcExporter> Exporter;
    };

    static constexpr const char* DeserializeFailed = "Spraying could not be deserialized!";

    explicit SprayingController(Dependencies dependencies);
    ~SprayingController() override;

    core::Event<> OnSprayingCreated;

    spraying::Spraying* Spraying() const { return _spraying.Get(); }
    SprayCan* Can() const { return _can.Get(); }
    // A spraying is open for painting.
    bool Active() const;
    attributes::ChangeableAttributeRepository& AttributeRepository() const {
        return *_dependencies.AttributeRepository;
    }
    const SprayingServices& Services() const { return _dependencies.Services; }
    Dependencies& MutableDependencies() { return _dependencies; }

    // Rebuilds the element's meshes, then opens it for painting (none: closes the open one). The panel's
    // highlighting is decided at once, before the rebuild ends.
    void ChangeActiveSpraying(SprayedElement* element);
    // Opens the element as it is and fits the camera to it.
    void SelectAndFit(SprayedElement* element);
    // The routine the tab bar runs when the tab changes: the open spraying is closed.
    void OnTabChanging();
    // The menu's spray mode: switched on with no spraying open, a new spraying is made in the user tree
    // and opened; switched off, the open spraying is finished.
    void OnSprayModeChanged(bool on);

    // A new spraying registered in the spraying storage, with its attributes and its name.
    std::unique_ptr<SprayedElement> CreateElement(const std::string& displayName);
    // The container of the element as it is.
    std::shared_ptr<shared::SerializationContainer> ToContainer(SprayedElement& element);
    // A spraying read from a container (or from `descriptor`, one of a file of several, which then gets a
    // new version); an argument error for another feature type, major version or model conversion.
    std::unique_ptr<SprayedElement> ParseContainer(const shared::SerializationContainer& container,
                                                   const SprayingDescriptor* descriptor);
    // The checked content of a spraying container (the same errors as ParseContainer).
    PersistedSpraying ReadContainer(const shared::SerializationContainer& container) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CreateSpraying();
    std::unique_ptr<SprayedElement> CreateElement(const SprayingDescriptor& descriptor, bool forceNewVersion);

    Dependencies _dependencies;
    std::shared_ptr<engine::Material> _material;
    engine::Ref<spraying::Spraying> _spraying;
    engine::Ref<SprayCan> _can;
    // Expires when a newer request to open a spraying comes, so that a late rebuild opens nothing.
    std::shared_ptr<bool> _request;
    std::optional<std::uint64_t> _guiToken;
};

}  // namespace qzr::tools::spraying
