#pragma once

// The change notice of an object whose properties panels and trees show: a core::Event stands for the
// property-changed event, raised with the name of the property that changed.

#include <string>

#include "core/messages/Event.h"

namespace qzr::sketches::items {

class INotifyPropertyChanged {
public:
    virtual ~INotifyPropertyChanged() = default;

    // Raised with the name of a changed property; an empty name asks listeners to read every property
    // again (the property panel's refresh). Raising it needs no check for listeners.
    core::Event<const std::string&> PropertyChanged;
};

}  // namespace qzr::sketches::items
