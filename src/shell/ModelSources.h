#pragma once

// Getters of what comes and goes with the open model, which the installers hand to the shell's parts that
// outlive a model: each answers the service of the model open now, or none while no model is open.

#include <functional>

namespace qzr::core {
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::shell {

class IAvatarController;

// The GUI state store.
using GuiStateSource = std::function<core::GuiStateHandler*()>;
// The message bus.
using MessagesSource = std::function<core::MessageManager*()>;
// The avatar controller of the walk mode.
using AvatarSource = std::function<IAvatarController*()>;
// The registry of every element of the model.
using ElementsSource = std::function<model::elements::MasterElementStorage*()>;

}  // namespace qzr::shell
