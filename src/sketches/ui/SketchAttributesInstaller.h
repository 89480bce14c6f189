#pragma once

// Where the attributes of sketch items live: each sketch has a repository of changeable attributes, known
// to the attribute services of the default source, so that reports with sketch data list its items.

#include <functional>
#include <memory>

#include "attributes/changeable/ChangeableAttributeRepository.h"

namespace qzr::sketches {

// Makes a sketch's repository over the custom attribute store of the default source and registers it with
// the changeable attributes of that source; none while the attribute services are not there.
std::function<std::shared_ptr<attributes::ChangeableAttributeRepository>()> SketchAttributeRepositories();

}  // namespace qzr::sketches
