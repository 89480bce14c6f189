#pragma once

// Replaces the records of retired item types when a sketch is loaded or an undo step is applied: the
// scaffolding runs become cubes, converted model objects custom objects made from a selection.

#include <functional>
#include <map>
#include <memory>

#include "sketches/descriptors/SketchDescriptors.h"

namespace qzr::sketches::descriptors {

class DeprecatedSketchItems {
public:
    DeprecatedSketchItems() = delete;

    using Replacement = std::function<std::shared_ptr<BaseDescriptor>(const BaseDescriptor&)>;
    static const std::map<SketchItemType, Replacement>& Mapping();

    // The replacement of a retired type's record, else the record itself. Only the records handed to a
    // view update pass through here, not a container's children.
    static std::shared_ptr<BaseDescriptor> CheckDescriptor(std::shared_ptr<BaseDescriptor> descriptor);

    // A cube "Scaffolding - Replacement" of the run's length and height, 0.7 deep, at alpha 0.3. The run
    // is in scene conventions.
    static std::shared_ptr<BoxDescriptor> ReplaceScaffolds(const SymbolScaffoldingRunDescriptor& run);
    // A custom object of the converted model objects, shown beside them.
    static std::shared_ptr<CustomObjDescriptor> ReplaceConvertedObj(const ConvertedObjDescriptor& converted);
};

}  // namespace qzr::sketches::descriptors
