#pragma once

// Sketch files and the sheets' changed colours as containers, loaded back onto the package's sheets: each
// drawing of a container merges into its sheet's state (the sketch of the drawing's identifier takes the
// drawing's items in place of its own, the sheet's colours take the drawing's), and the sheets in memory
// show the result at once; sheets not open are opened when asked. The P&ID installer makes one for the
// viewer it adds (`PidInstallation::SketchFiles`).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/scene/Ref.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/sketch/SketchPersistence.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::pid {

class SorviPidController;
class SorviPidRepository;
class SorviPidTabController;
class SorviPidView;
namespace sketch {
class SorviPidSketchController;
}

// The sheets a load goes onto, each read when the load reaches it (none once it is gone).
struct SheetsInMemory {
    // The viewer with its sheets in memory and its view loader.
    engine::Ref<SorviPidController> Viewer;
    engine::Ref<SorviPidTabController> Tabs;
    // The package's sheets, where the viewer's view loader has none.
    std::weak_ptr<SorviPidRepository> Sheets;
    // The sketches of every sheet.
    std::function<sketch::SorviPidSketchController*()> Sketches;
};

class PersistenceManager {
public:
    using SerializationCallback =
        std::function<void(const std::shared_ptr<DrawingElement>&, const sketch::DrawingSerializationModel&)>;
    // How many frames a load waits for the sheets it opened before it goes on without them.
    static constexpr int OpenWaitFrames = 60 * 60;

    explicit PersistenceManager(SheetsInMemory sheets);

    // The changed colours of the view's sheet, or of every sheet in memory when none is given.
    std::shared_ptr<shared::SerializationContainer> GetState(SorviPidView* view) const;

    // A container read from its bytes, then loaded as below; "stream is null" is logged without bytes,
    // and the callback then does not run.
    // The routine reaches the sheets through its own copy of the collaborators, so it may outlive this
    // object.
    core::Routine LoadConfiguration(std::optional<std::vector<std::uint8_t>> containerStream,
                                    std::function<void()> callback) const;
    // Loads the container's drawings onto their sheets (a drawing whose sheet the package lacks is logged
    // and skipped). `serializationCallback` is told each drawing with its sheet (none when unmatched);
    // `deleteCallback` runs at the end. Content that can't be read is logged and nothing is applied.
    core::Routine LoadConfiguration(std::shared_ptr<const shared::SerializationContainer> container,
                                    std::function<void()> deleteCallback, bool openDrawings,
                                    SerializationCallback serializationCallback) const;

private:
    static core::Routine LoadStream(SheetsInMemory sheets, std::optional<std::vector<std::uint8_t>> stream,
                                    std::function<void()> callback);
    static core::Routine Load(SheetsInMemory sheets,
                              std::shared_ptr<const shared::SerializationContainer> container,
                              std::function<void()> deleteCallback, bool openDrawings,
                              SerializationCallback serializationCallback);

    SheetsInMemory _sheets;
};

}  // namespace qzr::pid
