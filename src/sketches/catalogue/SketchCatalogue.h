#pragma once

// The sketch item catalogue as a folder tree: every item of the package's index becomes a chain of
// folders, one per directory of its location, shared with the items beside it; a symbol workbook is a
// folder of its own that lists its variants once it has been read. The catalogue shows one folder at a
// time (chains of single folders are passed through), with a "Back" entry, and a pick puts the sketch in
// create mode for the item.

#include <functional>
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

class SketchCatalogueFolderItem;
class SketchCatalogueItem;

// One entry of the catalogue: an item, a folder or a symbol workbook's folder. Entries are ordered with
// every folder before every other entry, and otherwise by their shown names.
class SketchCatalogueBaseItem {
public:
    virtual ~SketchCatalogueBaseItem() = default;

    // Takes the entry's facts; the shown name has every "%20" as a blank.
    virtual void Initialise(const std::string& itemName, const std::string& path, SketchCatalogueFileType type,
                            const std::string& originalPath);
    int CompareTo(const SketchCatalogueBaseItem& other) const;
    bool IsFolder() const { return CatalogueFileType == SketchCatalogueFileType::Folder; }
    virtual SketchCatalogueFolderItem* AsFolder() { return nullptr; }
    virtual SketchCatalogueItem* AsItem() { return nullptr; }

    std::string Key;
    // Shown: the file name up to its first "." (items), to its last "." (workbooks), the directory's last
    // part (folders), the variant's name.
    std::string Name;
    // The item's location (a variant: its workbook's), or the folder's directory.
    std::string Path;
    // The index line the entry came from (a variant: its workbook's).
    std::string OriginalPath;
    SketchCatalogueFileType CatalogueFileType = SketchCatalogueFileType::Folder;
    SketchCatalogueFolderItem* ParentFolder = nullptr;
    // Why the entry cannot be used (a workbook that could not be read); empty when it can.
    std::string Problem;
    // What a press on a folder does (opens it; the back entry goes back): a workbook folder opened for the
    // first time is returned, its definition to be read. None for items.
    std::function<SketchCatalogueFolderItem*(SketchCatalogueBaseItem&)> ClickAction;
};

// A directory of item locations, or a symbol workbook that lists its variants once it has been read.
class SketchCatalogueFolderItem final : public SketchCatalogueBaseItem {
public:
    void Initialise(const std::string& itemName, const std::string& path, SketchCatalogueFileType type,
                    const std::string& originalPath) override;
    SketchCatalogueFolderItem* AsFolder() override { return this; }

    // Sub-folders and workbook folders, then the other entries, each in the order they were added.
    std::vector<SketchCatalogueFolderItem*> Folders;
    std::vector<SketchCatalogueBaseItem*> Items;
    // A workbook folder: whether its variants have been added (also when it could not be read).
    bool Initialized = false;
    bool IsExcelFolder = false;
    bool Loading = false;
};

// What an item entry creates: the file's name, its location and kind.
struct SketchCatalogueFile {
    // The name is the location's last segment up to its first ".".
    SketchCatalogueFile(const std::string& location, SketchCatalogueFileType type);
    // A symbol variant: named by the variant.
    SketchCatalogueFile(const std::string& location, SketchCatalogueFileType type, std::string variantName);

    std::string FileName;
    std::string FilePath;
    SketchCatalogueFileType Type;
};

// An item the user picks to place: an OBJ model or one variant of a symbol workbook.
class SketchCatalogueItem final : public SketchCatalogueBaseItem {
public:
    void Initialise(const std::string& itemName, const std::string& path, SketchCatalogueFileType type,
                    const std::string& originalPath) override;
    SketchCatalogueItem* AsItem() override { return this; }

    bool Selected() const { return _selected; }
    void SetSelected(bool selected) { _selected = selected; }

    // A parametric symbol that fits into a pipe.
    bool IsPiping = false;

private:
    bool _selected = false;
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
    std::vector<SketchCatalogueBaseItem*> Shown();
    SketchCatalogueFolderItem* CurrentFolder() const { return _currentFolder; }
    SketchCatalogueFolderItem& BackEntry() { return _back; }
    SketchCatalogueBaseItem* Find(const std::string& key) const;
    std::size_t EntryCount() const { return _entries.size(); }

    // Opens the folder (the back entry goes back). A workbook folder opened for the first time is
    // returned, marked loading: its definition is to be read and handed to AddVariants.
    SketchCatalogueFolderItem* FolderAction(SketchCatalogueBaseItem& folder);
    // Goes up to the parent folder, passing by parents that hold nothing but that one folder.
    void BackFolderAction();
    // Lists the workbook's variants in its folder; a workbook without variants lists its cause instead.
    void AddVariants(SketchCatalogueFolderItem& folder, const SymbolDesignerDefinition& definition);

    // Picks an item: create mode for its kind, or its end when the item was picked already.
    SketchCataloguePick SelectItem(SketchCatalogueItem& item);
    void DeselectFiles();
    // The variant of the last symbol picked, read by the parametric symbol factory.
    std::string SelectedSymbolVariantName;

private:
    void CreateCatalogue(const std::string& path, const std::string& originalPath, bool firstUpdate);
    // The entry of an item file, added to the folder keyed `directoryName`.
    SketchCatalogueBaseItem& CreateNewItem(const std::string& path, const std::string& directoryName,
                                           const std::string& originalPath, bool workbook);
    // A symbol workbook's folder, named by its file name up to the last ".", its variants added once read.
    SketchCatalogueFolderItem& CreateExcelFile(const std::string& path, const std::string& originalPath);
    void CreateParametricSymbolInFolder(SketchCatalogueFolderItem& folder, const std::string& variantName,
                                        bool isPiping);
    void CreateBackFolder();
    SketchCatalogueItem& CreateSketchCatalogueItem(const SketchCatalogueFile& file, const std::string& key,
                                                   const std::string& originalPath, bool isPiping);
    SketchCatalogueFolderItem& CreateFolder(const std::string& name, const std::string& key);
    void AddToFolder(SketchCatalogueFolderItem& folder, SketchCatalogueBaseItem& entry);
    void FirstFolder();
    std::vector<SketchCatalogueBaseItem*> Tops() const;

    std::map<std::string, std::unique_ptr<SketchCatalogueBaseItem>, std::less<>> _entries;
    std::map<std::string, SketchCatalogueFolderItem*, std::less<>> _catalogueFolderItems;
    SketchCatalogueFolderItem _back;
    SketchCatalogueFolderItem* _currentFolder = nullptr;
    std::map<std::string, bool, std::less<>> _workbookLocations;
};

}  // namespace qzr::sketches::catalogue
