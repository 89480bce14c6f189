#pragma once

// A markup: a named drawing (lines and texts) laid over one view, its target. The markup keeps its
// commands in drawing order (the first at the bottom), an identity for its whole life, a version that
// changes with every change, the undo history of its editing and two pictures of its view (when it was
// made, and after the last applied change). It is saved as a container of its own (feature type Markup,
// version 1.0) whose content holds the saved target and the saved commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotations/markup/ITarget.h"
#include "annotations/markup/Style.h"
#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/messages/Event.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::annotations {

using Bytes = std::vector<std::uint8_t>;

class Markup {
public:
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    // JPEG bytes of the view as it is shown now, for the given target; set by the window.
    using ScreenshotProvider = std::function<std::optional<Bytes>(const ITarget& target)>;
    static void SetScreenshotProvider(ScreenshotProvider provider);

    Markup(std::string name, TargetPtr target);
    Markup(std::string name, TargetPtr target, core::Guid identifier, core::Guid version,
           std::optional<Bytes> screenshot, std::optional<Bytes> initialScreenshot,
           const RenderCommandList& renderCommands);

    const std::string& Name() const { return _name; }
    // A different name gives a new version and raises OnNameChanged.
    void SetName(const std::string& name);
    core::Event<const std::string&> OnNameChanged;

    const TargetPtr& Target() const { return _target; }
    const core::Guid& Identifier() const { return _identifier; }
    const core::Guid& Version() const { return _version; }
    ::qzr::annotations::UndoStorage& UndoStorage() { return _undoStorage; }
    const std::optional<Bytes>& Screenshot() const { return _screenshot; }
    void SetScreenshot(std::optional<Bytes> bytes) { _screenshot = std::move(bytes); }
    const std::optional<Bytes>& InitialScreenshot() const { return _initialScreenshot; }
    void SetInitialScreenshot(std::optional<Bytes> bytes) { _initialScreenshot = std::move(bytes); }

    RenderCommandList CreateSnapshot() const { return _commands; }
    void SetCommands(const RenderCommandList& renderCommands);
    void UpdateScreenshot();
    void UpdateInitialScreenshot();
    std::optional<Bytes> TakeScreenshot() const;
    void UpdateVersion();
    std::shared_ptr<Markup> Clone(TargetPtr newTarget) const;
    // Brings the commands of older files to the target's current coordinates (when the markup opens).
    void UpgradeVersion();

    // The version of the program that wrote the points as they are now: kept from the file while the
    // target still has to convert them, so that a markup saved unopened keeps its points consistent.
    const std::string& StoredViewerVersion() const { return _storedViewerVersion; }
    void SetStoredViewerVersion(std::string version) { _storedViewerVersion = std::move(version); }

    // The container: content {"Target", "RenderCommands"}, preview "default.jpg", file "initial.jpg".
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // The saved form of the markup's drawing: {"Target": the saved target, "RenderCommands": the saved
    // commands in drawing order}. The container around it carries the name, identity, version and pictures.
    core::OrderedJson ToPersistenceMarkup() const;
    // The content JSON (two-space indentation).
    std::string ToContentJson() const;

private:
    RenderCommandList _commands;
    std::string _name;
    core::Guid _version;
    core::Guid _identifier;
    ::qzr::annotations::UndoStorage _undoStorage;
    TargetPtr _target;
    std::optional<Bytes> _screenshot;
    std::optional<Bytes> _initialScreenshot;
    std::string _storedViewerVersion;
};

enum class LoadResult : std::int32_t { Compatible = 0, Converted = 1, Incompatible = 2 };

struct LoadStatistics {
    std::int32_t CompatibleLoaded = 0;
    std::int32_t ConvertedLoaded = 0;
    std::int32_t Incompatible = 0;
    // ArgumentOutOfRangeError for another value.
    void Add(LoadResult result);
};

// Decides whether a markup of a target may lie under a tree node and whether its target must be converted.
using MarkupPlacementRule = std::function<bool(const ITarget& target, const trees::ObjectPtr& parent,
                                               TargetPtr& convertedTarget, bool& requiresConversion)>;

struct MarkupPersistenceManager {
    // The runtime target of a saved target object ("Unknown Target: ..." for an unknown type), given
    // `environment`.
    static TargetPtr ParseTarget(const core::OrderedJson& json, TargetEnvironmentPtr environment);
    // The runtime command of a saved command object ("Unknown RenderCommand: ...").
    static RenderCommandPtr ParseRenderCommand(const core::OrderedJson& json, ITarget& target,
                                               const std::optional<ViewerVersion>& version);
    // The markup of a container, or null when it may not lie under `parent` (then `loadResult` is
    // Incompatible). Errors are raised for containers that are not markups or cannot be read. Its target
    // is given `environment`.
    static MarkupPtr ParseContainer(const shared::SerializationContainer* container,
                                    const trees::ObjectPtr& parent, LoadResult& loadResult,
                                    TargetEnvironmentPtr environment);
    // The tree's rule; without one every markup stays where it is loaded.
    static void SetPlacementRule(MarkupPlacementRule rule);
};

}  // namespace qzr::annotations
