#pragma once

// What a custom attributes panel reaches of the open model's custom attribute services. The panels are made
// with the window, before any model: each getter gives the service of the model open when it is called,
// or none while there is none.

#include <functional>
#include <memory>

#include "attributes/customattributes/CustomAttributeEditServices.h"
#include "model/files/AttributeSource.h"

namespace qzr::platform {
class IBrowserClientServices;
}

namespace qzr::attributes {

class AbstractColorController;
class CustomAttributeController;
class CustomAttributeExcelRepository;
class CustomAttributePersistenceRepository;
class CustomAttributeStore;
struct CustomAttributeUserInterface;

// Each getter gives none, and the offers are dropped, until they are set.
struct CustomAttributesPanelServices {
    template <typename T>
    static std::function<T*()> None() {
        return [] { return static_cast<T*>(nullptr); };
    }

    std::function<CustomAttributeController*()> Controller = None<CustomAttributeController>();
    // The definition workbooks.
    std::function<CustomAttributeExcelRepository*()> Definitions = None<CustomAttributeExcelRepository>();
    // The attribute state workbooks and the changesets.
    std::function<CustomAttributePersistenceRepository*()> Persistence =
        None<CustomAttributePersistenceRepository>();
    // The colour controller of a source's custom attributes (the sheets' one comes with the P&ID viewer).
    std::function<AbstractColorController*(model::AttributeSource)> Colors = [](model::AttributeSource) {
        return static_cast<AbstractColorController*>(nullptr);
    };
    // The custom attribute store of a source.
    std::function<std::shared_ptr<CustomAttributeStore>(model::AttributeSource)> Store =
        [](model::AttributeSource) { return std::shared_ptr<CustomAttributeStore>(); };
    // The message boxes and the loading display the custom attributes use: the one offered last, until it
    // is withdrawn.
    std::function<CustomAttributeUserInterface*()> UserInterface = None<CustomAttributeUserInterface>();
    // The browser client holding remote control, which opens links on its side (none: the desktop does).
    std::function<platform::IBrowserClientServices*()> BrowserClient =
        None<platform::IBrowserClientServices>();
    std::function<void(std::shared_ptr<CustomAttributeUserInterface>)> OfferUserInterface = [](auto) {};
    std::function<void(const CustomAttributeUserInterface*)> WithdrawUserInterface = [](auto) {};
    // What the editing of the selection's values reaches.
    CustomAttributeEditServices Edits;
};

}  // namespace qzr::attributes
