#pragma once

// The places of the modifier framework kept for arrays of sketch items: building a row of copies of an
// item along a handle, and dividing an item into such a row. Neither has behaviour yet, and no handle makes
// one; they hold the names so that the modifiers they will become fit beside the positioner, rotator and
// scaler.

namespace qzr::sketches::modifiers {

class SketchItemArrayBuilder {};

class SketchItemArrayDivider {};

}  // namespace qzr::sketches::modifiers
