#pragma once

#include "engine/scene/Component.h"
#include "shared/collections/OptionalParallel.h"

namespace qzr::engine {

// Switches the program's parallel loops on when it is created. Without one in the scene those loops run in
// order on the calling thread.
class OptionalParallelActivator final : public Component {
public:
    OptionalParallelActivator() { shared::OptionalParallel::SetEnableThreads(true); }
};

}  // namespace qzr::engine
