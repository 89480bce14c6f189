/*
 * Turns the model objects named by a record into meshes of a sketch item without making the
 * creation wait for them. The item's set-up resolves the identifiers, asks the host for the OBJ
 * and MTL text and starts a routine, which waits for the text, keeps it as lines and builds the
 * meshes. The host's callback and the routine share one optional on the heap, through which the
 * text passes.
 */
#include "sketches/factories/Converted3DElementFactory.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemKit.h"

namespace qzr::sketches::factories {

namespace {

// The text cut at each line break ("\n" or "\r\n"); a break at the end leaves an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    // The text "a\r\nb\n" gives "a", "b" and an empty line; an empty text gives one empty line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        // In an empty line the character before the break belongs to the previous line, or does
        // not exist when end is 0, so end > start is tested first.
        const std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Parameters are taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle after the wait.
core::Routine ConvertItem(core::Routine text, items::SketchConvertedOBJ* item, core::OwnerToken alive,
                          items::SketchRenderServices services, importing::ObjImportLimits limits,
                          std::shared_ptr<std::optional<ModelObjText>> delivered) {
    co_yield std::move(text);
    // The item may have been destroyed during the wait, and then not even its name may be read.
    if (alive.expired()) {
        co_return;
    }
    if (!*delivered) {
        // The item stays without meshes.
        core::Logger().LogWarning("The model objects of " + item->Name() + " could not be converted");
        co_return;
    }
    item->ObjCommands = Lines((*delivered)->Obj);
    item->MtlCommands = Lines((*delivered)->Mtl);
    // The lines are already stored, so an error in the mesh step is logged and leaves them on the
    // item.
    try {
        const items::SketchItemKit kit(services, nullptr);
        CustomObjFactory::CreateCustomMesh(kit, *item, (*delivered)->Obj, item->Name(), limits, true);
        item->UpdateSketchItemProperties();
    } catch (const std::exception& e) {
        core::Logger().LogWarning("The model objects of " + item->Name() +
                                  " could not be converted: " + e.what());
    }
}

}  // namespace

void Converted3DElementFactory::InitializeRenderInformation(items::SketchItem& item,
                                                            const ISketchItemDescriptor& descriptor) {
    auto* converted = dynamic_cast<items::SketchConvertedOBJ*>(&item);
    const auto* record = dynamic_cast<const descriptors::ConvertedObjDescriptor*>(&descriptor);
    if (converted == nullptr || record == nullptr) {
        CustomObjFactory::InitializeRenderInformation(item, descriptor);
        return;
    }
    // A record without identifiers counts as an empty list and ends in the warning below.
    converted->ObjectUids =
        Host().ModelObjectIdentifiers(record->ObjectUids.value_or(std::vector<core::Guid>{}));
    converted->SelectedElements = converted->ObjectUids;
    if (converted->ObjectUids.empty()) {
        core::Logger().LogWarning("The model objects of " + item.Name() + " are not in the loaded model");
        return;
    }
    auto delivered = std::make_shared<std::optional<ModelObjText>>();
    core::Routine text = Host().ModelObjectObjText(
        converted->ObjectUids,
        [delivered](std::optional<ModelObjText> result) { *delivered = std::move(result); });
    core::ExecutionController::StartRoutine(ConvertItem(
        std::move(text), converted, converted->lifetimeToken(), Host().RenderServices(), Limits, delivered));
}

}  // namespace qzr::sketches::factories
