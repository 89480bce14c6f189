#pragma once

// Writes objects made of parametric shapes into a DGN file, for the features that export what they
// draw (the sketches); the output library implements it and registers it in the instance locator.

#include <memory>
#include <string>
#include <vector>

namespace qzr::math {
class ShapeDefinition;
}

namespace qzr::shell {

class IDgnShapeWriter {
public:
    using Object = std::vector<std::shared_ptr<const math::ShapeDefinition>>;

    virtual ~IDgnShapeWriter() = default;
    // One object per entry, in order; a colour shape gives the colour of the shapes after it, across
    // objects too. Returns the files written (parts beside `path` past 31,000,000 bytes). A file that cannot
    // be written is a base::IOError naming it; other failures are base errors with their cause.
    virtual std::vector<std::string> WriteDgn(const std::string& path,
                                              const std::vector<Object>& objects) = 0;
};

}  // namespace qzr::shell
