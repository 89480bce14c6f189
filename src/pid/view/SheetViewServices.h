#pragma once

// What a sheet view and its parts reach beyond the sheet: the element stores its elements get their ids
// from, the fonts its texts are drawn with, the package's file paths, the message bus, and the P&ID
// viewer's pointer, gesture and colouring by a custom attribute. The P&ID installer hands them to the view
// loader, which hands them to each view it makes; a view made without them (tests of one sheet) has no
// pointer (it counts as over the sheet), no gesture and no colouring.

#include <memory>
#include <utility>

#include "pid/view/SorviPidUtilities.h"

namespace qzr::core {
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::engine {
class FontLibrary;
}
namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::pid {

class ISheetGestureSource;
class ISheetPointer;
class ISorviPidColorController;

struct SheetViewServices {
    SheetViewServices() = default;
    // Only the stores and the fonts: what a sheet made alone needs.
    SheetViewServices(SorviPidStores stores, engine::FontLibrary& fonts)
        : Stores(std::move(stores)), Fonts(&fonts) {}

    SorviPidStores Stores;
    // The faces of the sheet's texts (the run's), which outlive the view; a view is made only with them.
    engine::FontLibrary* Fonts = nullptr;
    std::shared_ptr<const model::ModelFilePathProvider> Paths;
    core::MessageManager* Messages = nullptr;
    // The GUI state holding the sheets' settings (the largest line gap the sheet closes).
    const core::GuiStateHandler* GuiState = nullptr;
    std::shared_ptr<ISheetPointer> Pointer;
    std::shared_ptr<ISheetGestureSource> Gestures;
    std::shared_ptr<const ISorviPidColorController> Colors;
};

}  // namespace qzr::pid
