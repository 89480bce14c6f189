#pragma once

// The colour an item kind is made with from the menu, and what a record read without a colour gets: an
// item of a sketch file that stores no "Color" (or null) is drawn in its kind's colour, opaque, rather
// than in the all-zero colour of a new record, which would make it invisible. A stored colour stays as
// read, a transparent one included.

#include <optional>

#include "core/json/OrderedJson.h"
#include "math/types/Color.h"
#include "sketches/descriptors/SketchDescriptors.h"

namespace qzr::sketches::factories {

// The menu colour of the kinds whose record colour is drawn; none for containers, platforms and routing
// systems, which draw their parts in their own colours. A beam has the column's colour, a retired
// scaffolding run the grey of an item without a colour of its own.
std::optional<math::types::Color> StandardColorOf(items::SketchItemType type);

// Gives `descriptor`, read from `record`, its kind's colour when the record holds none, and does the same
// for the children of a container, pair by pair.
void GiveStandardColors(const core::OrderedJson& record, descriptors::BaseDescriptor& descriptor);

}  // namespace qzr::sketches::factories
