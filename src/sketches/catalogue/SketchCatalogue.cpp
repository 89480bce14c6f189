/*
 * Turns a flat index of symbol locations into a tree of folders and items and keeps the user's
 * place in it. Build passes each location to CreateCatalogue, which makes the folders above it;
 * Shown lists the entries whose parent is the current folder, and FolderAction and
 * BackFolderAction move that folder. _entries owns the entries by key, apart from the back entry,
 * while the folder map, parent links and child lists hold plain pointers to them. A workbook is a
 * folder too: FolderAction hands it back for loading and AddVariants fills it.
 */
#include "sketches/catalogue/SketchCatalogue.h"

#include <algorithm>

#include "base/Ascii.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"

namespace qzr::sketches::catalogue {

namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

// "a/b/c.obj" gives "a/b". "c.obj" and "/c.obj" both give an empty text, on which CreateCatalogue
// stops.
std::string DirectoryOf(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

// A path that ends in a separator gives an empty text; CreateCatalogue recognises a root by that.
std::string LastSegment(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace

void SketchCatalogueBaseItem::Initialise(const std::string& itemName, const std::string& path,
                                         SketchCatalogueFileType type, const std::string& originalPath) {
    // Only the name is made readable; both paths keep their "%20", so they still match the keys
    // and the place to load from.
    Name = ReplaceAll(itemName, "%20", " ");
    Path = path;
    OriginalPath = originalPath;
    CatalogueFileType = type;
}

// Folders sort before everything else, then names by plain character order, so upper case comes
// before lower case.
int SketchCatalogueBaseItem::CompareTo(const SketchCatalogueBaseItem& other) const {
    if (IsFolder() != other.IsFolder()) {
        return IsFolder() ? -1 : 1;
    }
    return Name.compare(other.Name) < 0 ? -1 : (Name == other.Name ? 0 : 1);
}

void SketchCatalogueFolderItem::Initialise(const std::string& itemName, const std::string& path,
                                           SketchCatalogueFileType type, const std::string& originalPath) {
    SketchCatalogueBaseItem::Initialise(itemName, path, type, originalPath);
}

void SketchCatalogueItem::Initialise(const std::string& itemName, const std::string& path,
                                     SketchCatalogueFileType type, const std::string& originalPath) {
    SketchCatalogueBaseItem::Initialise(itemName, path, type, originalPath);
    _selected = false;
}

SketchCatalogueFile::SketchCatalogueFile(const std::string& location, SketchCatalogueFileType type)
    : FilePath(location), Type(type) {
    const std::string last = LastSegment(location);
    // Cuts at the first dot: "valve.v2.obj" becomes "valve". CreateExcelFile cuts at the last one,
    // so "valve.v2.xlsx" becomes "valve.v2".
    FileName = last.substr(0, last.find('.'));
}

// The variants of one workbook share its path, so the name has to come from the variant.
SketchCatalogueFile::SketchCatalogueFile(const std::string& location, SketchCatalogueFileType type,
                                         std::string variantName)
    : FileName(std::move(variantName)), FilePath(location), Type(type) {}

SketchCatalogue::SketchCatalogue() {
    CreateBackFolder();
}

// The back entry stays out of _entries, so it is not taken for a top entry. Its action, like those
// of the folders, captures `this`: the catalogue must stay at its address while the entries are in
// use.
void SketchCatalogue::CreateBackFolder() {
    _back.Key = "Back";
    _back.Initialise("Back", "Back", SketchCatalogueFileType::Folder, {});
    _back.ClickAction = [this](SketchCatalogueBaseItem&) -> SketchCatalogueFolderItem* {
        BackFolderAction();
        return nullptr;
    };
}

SketchCatalogue::~SketchCatalogue() = default;

SketchCatalogueBaseItem* SketchCatalogue::Find(const std::string& key) const {
    const auto found = _entries.find(key);
    return found != _entries.end() ? found->second.get() : nullptr;
}

void SketchCatalogue::Build(const model::SketchCatalogueIndex& index) {
    for (const model::SketchCatalogueEntry& entry : index.Entries) {
        // Recorded first, because CreateCatalogue looks it up to choose between a workbook folder
        // and a plain item.
        _workbookLocations[entry.Location] = entry.Workbook;
        CreateCatalogue(entry.Location, entry.OriginalPath, true);
    }
    _currentFolder = nullptr;
    FirstFolder();
}

SketchCatalogueFolderItem& SketchCatalogue::CreateFolder(const std::string& name, const std::string& key) {
    auto entry = std::make_unique<SketchCatalogueFolderItem>();
    entry->Key = key;
    entry->Initialise(name, key, SketchCatalogueFileType::Folder, {});
    entry->ClickAction = [this](SketchCatalogueBaseItem& folder) { return FolderAction(folder); };
    SketchCatalogueFolderItem& made = *entry;
    // Replaces an entry that already has this key, so callers look the key up beforehand. `made`
    // stays valid through the move, as only the owning pointer changes hands.
    _entries.insert_or_assign(key, std::move(entry));
    _catalogueFolderItems[key] = &made;
    return made;
}

SketchCatalogueItem& SketchCatalogue::CreateSketchCatalogueItem(const SketchCatalogueFile& file,
                                                                const std::string& key,
                                                                const std::string& originalPath, bool isPiping) {
    auto entry = std::make_unique<SketchCatalogueItem>();
    entry->Key = key;
    entry->IsPiping = isPiping;
    entry->Initialise(file.FileName, file.FilePath, file.Type, originalPath);
    SketchCatalogueItem& made = *entry;
    // The key must be new: emplace keeps an existing entry and drops the new one, to which `made`
    // refers. The paths that lead here run only after Find has returned null for the key.
    _entries.emplace(key, std::move(entry));
    return made;
}

SketchCatalogueFolderItem& SketchCatalogue::CreateExcelFile(const std::string& path,
                                                            const std::string& originalPath) {
    const std::string file = LastSegment(path);
    SketchCatalogueFolderItem& folder = CreateFolder(file.substr(0, file.find_last_of('.')), path);
    // Handed on to each variant as its original path, which SelectItem later gives out as the path
    // to load.
    folder.OriginalPath = originalPath;
    folder.IsExcelFolder = true;
    return folder;
}

SketchCatalogueBaseItem& SketchCatalogue::CreateNewItem(const std::string& path, const std::string& directoryName,
                                                        const std::string& originalPath, bool workbook) {
    SketchCatalogueBaseItem& made =
        workbook ? static_cast<SketchCatalogueBaseItem&>(CreateExcelFile(path, originalPath))
                 : CreateSketchCatalogueItem(SketchCatalogueFile(path, SketchCatalogueFileType::ObjFile), path,
                                             originalPath, false);
    if (const auto folder = _catalogueFolderItems.find(directoryName); folder != _catalogueFolderItems.end()) {
        AddToFolder(*folder->second, made);
    }
    return made;
}

// An entry already in the folder is left alone, so a location listed twice is counted once. The
// counts matter: FolderAction and BackFolderAction pass over a folder with exactly one subfolder
// and no items.
void SketchCatalogue::AddToFolder(SketchCatalogueFolderItem& folder, SketchCatalogueBaseItem& entry) {
    if (entry.ParentFolder == &folder) {
        return;
    }
    entry.ParentFolder = &folder;
    if (SketchCatalogueFolderItem* sub = entry.AsFolder()) {
        folder.Folders.push_back(sub);
    } else {
        folder.Items.push_back(&entry);
    }
}

// With an empty catalogue "/lib/valves/a.obj" makes folder "/lib/valves" with the item in it, then
// folder "/lib" with "valves" in it, and stops, as nothing lies above "/lib". A later
// "/lib/pipes/b.obj" makes "/lib/pipes", finds "/lib" known and ends there.
void SketchCatalogue::CreateCatalogue(const std::string& start, const std::string& originalPath,
                                      bool firstUpdate) {
    std::string path = start;
    // Each pass places one entry into its directory's folder, then that folder into its own, up to a top.
    for (int guard = 0; guard < 4096; ++guard) {
        const std::string directory = DirectoryOf(path);
        if (directory.empty()) {
            return;
        }
        // Only the first pass handles a listed file; later ones handle its directories. Testing
        // firstUpdate first also keeps the lookup from adding those directories to the map.
        const bool workbook = firstUpdate && _workbookLocations[path];
        // A known folder was linked to the folders above it when it was made, so the climb can end
        // here.
        if (const auto known = _catalogueFolderItems.find(directory); known != _catalogueFolderItems.end()) {
            if (SketchCatalogueBaseItem* entry = Find(path)) {
                AddToFolder(*known->second, *entry);
            } else {
                CreateNewItem(path, directory, originalPath, workbook);
            }
            return;
        }
        std::string name = LastSegment(directory);
        // A directory that is a root (a scheme, a drive, the file system's root) is a top folder.
        const bool top = base::Ascii::Trim(name).empty() || DirectoryOf(directory).empty() ||
                         directory.back() == ':' || LastSegment(DirectoryOf(directory)).empty();
        // For "//a.obj" the directory is "/", whose last segment is empty, so the directory itself
        // serves as the name.
        if (base::Ascii::Trim(name).empty()) {
            name = directory;
        }
        SketchCatalogueFolderItem& folder = CreateFolder(name, directory);
        if (SketchCatalogueBaseItem* entry = Find(path)) {
            AddToFolder(folder, *entry);
        } else if (firstUpdate) {
            CreateNewItem(path, directory, originalPath, workbook);
        }
        if (top) {
            return;
        }
        path = directory;
        firstUpdate = false;
    }
}

std::vector<SketchCatalogueBaseItem*> SketchCatalogue::Tops() const {
    std::vector<SketchCatalogueBaseItem*> tops;
    for (const auto& [key, entry] : _entries) {
        if (entry->ParentFolder == nullptr) {
            tops.push_back(entry.get());
        }
    }
    return tops;
}

// Enters a sole top folder, so the user does not start at a list of one. With several tops the
// current folder stays null and Shown lists them all. Shown calls this each time, so stepping back
// out of a sole top folder leads into it again.
void SketchCatalogue::FirstFolder() {
    if (_currentFolder != nullptr) {
        return;
    }
    const auto tops = Tops();
    if (tops.size() == 1 && tops.front()->AsFolder() != nullptr) {
        FolderAction(*tops.front());
    }
}

std::vector<SketchCatalogueBaseItem*> SketchCatalogue::Shown() {
    FirstFolder();
    std::vector<SketchCatalogueBaseItem*> shown;
    if (_currentFolder != nullptr && _currentFolder->ParentFolder != nullptr) {
        shown.push_back(&_back);
    }
    std::vector<SketchCatalogueBaseItem*> entries;
    for (const auto& [key, entry] : _entries) {
        // With no current folder this picks the entries without a parent, which are the tops.
        if (entry->ParentFolder == _currentFolder) {
            entries.push_back(entry.get());
        }
    }
    // The map holds them by key already.
    shown.insert(shown.end(), entries.begin(), entries.end());
    return shown;
}

// Opens a folder and returns it only if its workbook has to be loaded now; null means there is
// nothing to load.
SketchCatalogueFolderItem* SketchCatalogue::FolderAction(SketchCatalogueBaseItem& entry) {
    if (&entry == &_back) {
        BackFolderAction();
        return nullptr;
    }
    SketchCatalogueFolderItem* folder = entry.AsFolder();
    if (folder == nullptr) {
        return nullptr;
    }
    _currentFolder = folder;
    // Passes through folders that offer no choice: if "lib" holds only "valves", opening "lib"
    // shows the contents of "valves".
    while (_currentFolder->Folders.size() == 1 && _currentFolder->Items.empty()) {
        _currentFolder = _currentFolder->Folders.front();
    }
    if (_currentFolder->IsExcelFolder && !_currentFolder->Initialized && !_currentFolder->Loading) {
        // Set before the folder is handed out, so a second click during the load does not ask for
        // it again.
        _currentFolder->Loading = true;
        return _currentFolder;
    }
    return nullptr;
}

void SketchCatalogue::BackFolderAction() {
    if (_currentFolder == nullptr) {
        return;
    }
    _currentFolder = _currentFolder->ParentFolder;
    // Skips the folders that FolderAction passes through on the way in. From "valves", the only
    // content of "lib", back goes past "lib" to its parent.
    while (_currentFolder != nullptr && _currentFolder->Folders.size() == 1 &&
           _currentFolder->Items.empty()) {
        _currentFolder = _currentFolder->ParentFolder;
    }
}

// Ends the load whatever its outcome. A failed or empty workbook counts as initialised too, so
// FolderAction does not hand it out again, and Problem tells why it shows nothing.
void SketchCatalogue::AddVariants(SketchCatalogueFolderItem& folder, const SymbolDesignerDefinition& definition) {
    folder.Initialized = true;
    folder.Loading = false;
    folder.Problem = definition.Error;
    if (definition.Variants.empty()) {
        // The definition's own error takes precedence over the general text.
        if (folder.Problem.empty()) {
            folder.Problem = "the workbook has no variants";
        }
        return;
    }
    // The first variant decides for the whole workbook; the return above ensures that there is
    // one.
    const bool piping = SymbolDesignerDefinition::CheckPipingSymbol(definition.Variants.front());
    for (const Variant& variant : definition.Variants) {
        CreateParametricSymbolInFolder(folder, variant.Name, piping);
    }
}

// The key joins workbook and variant, as in "/lib/Valves.xlsx\DN50". Of two variants with the same
// name the first stays. An empty name gives the key of the workbook folder itself, which is found,
// so nothing is added.
void SketchCatalogue::CreateParametricSymbolInFolder(SketchCatalogueFolderItem& folder,
                                                     const std::string& variantName, bool isPiping) {
    const std::string key = variantName.empty() ? folder.Path : folder.Path + "\\" + variantName;
    if (Find(key) != nullptr) {
        return;
    }
    AddToFolder(folder, CreateSketchCatalogueItem(
                            SketchCatalogueFile(folder.Path, SketchCatalogueFileType::ExcelFile, variantName), key,
                            folder.OriginalPath, isPiping));
}

// Works as a toggle: picking an unselected item says what to create and from which path, picking
// the selected one again ends the create mode.
SketchCataloguePick SketchCatalogue::SelectItem(SketchCatalogueItem& item) {
    SketchCataloguePick pick;
    const bool was = item.Selected();
    if (was) {
        pick.EndCreateMode = true;
    } else {
        if (item.CatalogueFileType == SketchCatalogueFileType::ExcelFile) {
            pick.CreateType = item.IsPiping ? items::SketchItemType::PipingParametricSymbol
                                            : items::SketchItemType::ParametricSymbol;
            // All variants of a workbook give the same path to load, so the name is needed to tell
            // them apart.
            SelectedSymbolVariantName = item.Name;
        } else {
            pick.CreateType = items::SketchItemType::CustomObj;
        }
        pick.CustomItemToLoadPath = item.OriginalPath;
    }
    // Clears every item first so that at most one is selected; `was` holds the earlier state,
    // which this call wipes out.
    DeselectFiles();
    item.SetSelected(!was);
    return pick;
}

void SketchCatalogue::DeselectFiles() {
    for (auto& [key, entry] : _entries) {
        if (SketchCatalogueItem* item = entry->AsItem()) {
            item->SetSelected(false);
        }
    }
}

}  // namespace qzr::sketches::catalogue
