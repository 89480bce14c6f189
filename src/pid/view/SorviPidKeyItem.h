#pragma once

// The colour key of a sheet: the rectangles that show a colour and the texts that name it. Each carries
// the sheet colour of its object, so the key is coloured with the sheet.

#include "engine/scene/Component.h"

namespace qzr::pid {

// A colour rectangle of the key.
class SorviPidKeyItem : public engine::Component {};

// A text of the key.
class SorviPidKeyTextItem final : public SorviPidKeyItem {};

}  // namespace qzr::pid
