#pragma once

// Sketch files and the sheets' changed colours as containers, loaded back onto the package's sheets: each
// drawing of a container merges into its sheet's state (the sketch of the drawing's identifier takes the
// drawing's items in place of its own, the sheet's colours take the drawing's), and the sheets in memory
// show the result at once; sheets not open are opened when asked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/Routine.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/sketch/SketchPersistence.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::pid {

class SorviPidView;

class PersistenceManager {
public:
    using SerializationCallback =
        std::function<void(const std::shared_ptr<DrawingElement>&, const sketch::DrawingSerializationModel&)>;
    // How many frames a load waits for the sheets it opened before it goes on without them.
    static constexpr int OpenWaitFrames = 60 * 60;

    // The changed colours of the view's sheet, or of every sheet in memory when none is given.
    static std::shared_ptr<shared::SerializationContainer> GetState(SorviPidView* view);

    // A container read from its bytes, then loaded as below; "stream is null" is logged without bytes,
    // and the callback then does not run.
    static core::Routine LoadConfiguration(std::optional<std::vector<std::uint8_t>> containerStream,
                                           std::function<void()> callback);
    // Loads the container's drawings onto their sheets (a drawing whose sheet the package lacks is logged
    // and skipped). `serializationCallback` is told each drawing with its sheet (none when unmatched);
    // `deleteCallback` runs at the end. Content that can't be read is logged and nothing is applied.
    static core::Routine LoadConfiguration(std::shared_ptr<const shared::SerializationContainer> container,
                                           std::function<void()> deleteCallback, bool openDrawings,
                                           SerializationCallback serializationCallback);
};

}  // namespace qzr::pid
