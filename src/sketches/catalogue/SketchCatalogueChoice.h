#pragma once

// What the item factories take from the sketch item catalogue for a create click: the item the user
// picked last, the symbol workbook's definition and the chosen variant.

#include <functional>
#include <memory>
#include <string>

namespace qzr::sketches::catalogue {

class SymbolDesignerDefinition;

// The value of the view's item to load when none is chosen.
inline constexpr const char* kNoItemToLoad = "EMPTY";

class ISketchCatalogueChoice {
public:
    virtual ~ISketchCatalogueChoice() = default;
    // The item to create next: its index line, empty or kNoItemToLoad when none is chosen.
    virtual std::string CustomItemToLoadPath() const = 0;
    // The local file of an OBJ item of the catalogue; empty with the cause in `problem` when it has none.
    virtual std::string LocalFile(const std::string& originalPath, std::string& problem) const = 0;
    // The definition read for a workbook's index line; none before it was read.
    virtual std::shared_ptr<SymbolDesignerDefinition> Definition(const std::string& originalPath) const = 0;
    // Reads the workbook of an index line when it has not been read; `done` runs once it was read or
    // could not be (at once when there is nothing to read it with).
    virtual void ReadDefinition(const std::string& /*originalPath*/, std::function<void()> done) { done(); }
    virtual std::string SelectedSymbolVariantName() const = 0;
    // No catalogue item stays highlighted once one is made.
    virtual void DeselectFiles() = 0;
};

}  // namespace qzr::sketches::catalogue
