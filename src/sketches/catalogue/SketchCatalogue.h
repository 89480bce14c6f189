#pragma once

// The sketch item catalogue as a folder tree: every item of the package's index becomes a chain of
// folders, one per directory of its location, shared with the items beside it; a symbol workbook is a
// folder of its own that lists its variants once it has been read. The catalogue shows one folder at a
// time (chains of single folders are passed through), with a "Back" entry, and a pick puts the sketch in
// create mode for the item.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/files/SketchCatalogueIndex.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::sketches::catalogue {

class SymbolDesignerDefinition;

enum class SketchCatalogueFileType { ObjFile = 0, ExcelFile = 1, Folder = 2, SvgFile = 3 };

struct SketchCatalogueEntry {
    std::string Key;
    // Shown: the file name up to its first "." (items), to its last "." (workbooks), the directory's last
    // part (folders), the variant's name; "%20" shown as a blank.
    std::string Name;
    // The item's location (a variant: its workbook's), or the folder's directory.
    std::string Path;
    // The index line the entry came from (a variant: its workbook's).
    std::string OriginalPath;
    SketchCatalogueFileType Type = SketchCatalogueFileType::Folder;
    SketchCatalogueEntry* ParentFolder = nullptr;
    std::vector<SketchCatalogueEntry*> Folders;
    std::vector<SketchCatalogueEntry*> Items;
    // A workbook folder: whether its variants have been added (also when it could not be read).
    bool IsExcelFolder = false;
    bool Initialized = false;
    bool Loading = false;
    bool IsPiping = false;
    bool Selected = false;
    // Why the entry cannot be used (a workbook that could not be read); empty when it can.
    std::string Problem;

    bool IsFolder() const { return Type == SketchCatalogueFileType::Folder; }
};

// What a pick asks of the sketch.
struct SketchCataloguePick {
    // The item was picked again: create mode ends.
    bool EndCreateMode = false;
    items::SketchItemType CreateType = items::SketchItemType::None;
    // The view's item to load next: the item's index line (a variant: its workbook's).
    std::string CustomItemToLoadPath;
};

class SketchCatalogue {
public:
    SketchCatalogue();
    ~SketchCatalogue();
    SketchCatalogue(const SketchCatalogue&) = delete;
    SketchCatalogue& operator=(const SketchCatalogue&) = delete;

    // Places every item of the index; the catalogue then shows its first folder with more than one entry.
    void Build(const model::SketchCatalogueIndex& index);

    // The entries shown: the back entry (when the folder has a parent), then the current folder's
    // entries by key.
    std::vector<SketchCatalogueEntry*> Shown();
    SketchCatalogueEntry* CurrentFolder() const { return _currentFolder; }
    SketchCatalogueEntry& BackEntry() { return _back; }
    SketchCatalogueEntry* Find(const std::string& key) const;
    std::size_t EntryCount() const { return _entries.size(); }

    // Opens the folder (the back entry goes back). A workbook folder opened for the first time is
    // returned, marked loading: its definition is to be read and handed to AddVariants.
    SketchCatalogueEntry* Open(SketchCatalogueEntry& folder);
    void Back();
    // Lists the workbook's variants in its folder; a workbook without variants lists its cause instead.
    void AddVariants(SketchCatalogueEntry& folder, const SymbolDesignerDefinition& definition);

    // Picks an item: create mode for its kind, or its end when the item was picked already.
    SketchCataloguePick SelectItem(SketchCatalogueEntry& item);
    void DeselectFiles();
    // The variant of the last symbol picked, read by the parametric symbol factory.
    std::string SelectedSymbolVariantName;

private:
    void CreateCatalogue(const std::string& path, const std::string& originalPath, bool firstUpdate);
    SketchCatalogueEntry& CreateNewItem(const std::string& path, const std::string& originalPath,
                                        bool workbook);
    SketchCatalogueEntry& CreateFolder(const std::string& name, const std::string& key);
    void AddToFolder(SketchCatalogueEntry& folder, SketchCatalogueEntry& entry);
    void FirstFolder();
    std::vector<SketchCatalogueEntry*> Tops() const;

    std::map<std::string, std::unique_ptr<SketchCatalogueEntry>, std::less<>> _entries;
    std::map<std::string, SketchCatalogueEntry*, std::less<>> _folders;
    SketchCatalogueEntry _back;
    SketchCatalogueEntry* _currentFolder = nullptr;
    std::map<std::string, bool, std::less<>> _workbookLocations;
};

}  // namespace qzr::sketches::catalogue
