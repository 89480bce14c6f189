#include "sketches/catalogue/SketchCatalogue.h"

#include <algorithm>

#include "base/Ascii.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"

namespace qzr::sketches::catalogue {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

std::string DirectoryOf(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string LastSegment(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace

SketchCatalogue::SketchCatalogue() {
    _back.Key = "Back";
    _back.Name = "Back";
    _back.Type = SketchCatalogueFileType::Folder;
}

SketchCatalogue::~SketchCatalogue() = default;

SketchCatalogueEntry* SketchCatalogue::Find(const std::string& key) const {
    const auto found = _entries.find(key);
    return found != _entries.end() ? found->second.get() : nullptr;
}

void SketchCatalogue::Build(const model::SketchCatalogueIndex& index) {
    for (const model::SketchCatalogueEntry& entry : index.Entries) {
        _workbookLocations[entry.Location] = entry.Workbook;
        CreateCatalogue(entry.Location, entry.OriginalPath, true);
    }
    _currentFolder = nullptr;
    FirstFolder();
}

SketchCatalogueEntry& SketchCatalogue::CreateFolder(const std::string& name, const std::string& key) {
    auto entry = std::make_unique<SketchCatalogueEntry>();
    entry->Key = key;
    entry->Name = ReplaceAll(name, "%20", " ");
    entry->Path = key;
    entry->Type = SketchCatalogueFileType::Folder;
    SketchCatalogueEntry& made = *entry;
    _entries.insert_or_assign(key, std::move(entry));
    _folders[key] = &made;
    return made;
}

SketchCatalogueEntry& SketchCatalogue::CreateNewItem(const std::string& path, const std::string& originalPath,
                                                     bool workbook) {
    const std::string file = LastSegment(path);
    if (workbook) {
        const std::size_t dot = file.find_last_of('.');
        SketchCatalogueEntry& folder = CreateFolder(file.substr(0, dot), path);
        folder.OriginalPath = originalPath;
        folder.IsExcelFolder = true;
        return folder;
    }
    auto entry = std::make_unique<SketchCatalogueEntry>();
    entry->Key = path;
    entry->Name = ReplaceAll(file.substr(0, file.find('.')), "%20", " ");
    entry->Path = path;
    entry->OriginalPath = originalPath;
    entry->Type = SketchCatalogueFileType::ObjFile;
    SketchCatalogueEntry& made = *entry;
    _entries.emplace(path, std::move(entry));
    return made;
}

void SketchCatalogue::AddToFolder(SketchCatalogueEntry& folder, SketchCatalogueEntry& entry) {
    if (entry.ParentFolder == &folder) {
        return;
    }
    entry.ParentFolder = &folder;
    (entry.IsFolder() ? folder.Folders : folder.Items).push_back(&entry);
}

void SketchCatalogue::CreateCatalogue(const std::string& start, const std::string& originalPath,
                                      bool firstUpdate) {
    std::string path = start;
    // Each pass places one entry into its directory's folder, then that folder into its own, up to a top.
    for (int guard = 0; guard < 4096; ++guard) {
        const std::string directory = DirectoryOf(path);
        if (directory.empty()) {
            return;
        }
        const bool workbook = firstUpdate && _workbookLocations[path];
        if (const auto known = _folders.find(directory); known != _folders.end()) {
            SketchCatalogueEntry* entry = Find(path);
            if (entry == nullptr) {
                entry = &CreateNewItem(path, originalPath, workbook);
            }
            AddToFolder(*known->second, *entry);
            return;
        }
        std::string name = LastSegment(directory);
        // A directory that is a root (a scheme, a drive, the file system's root) is a top folder.
        const bool top = base::Ascii::Trim(name).empty() || DirectoryOf(directory).empty() ||
                         directory.back() == ':' || LastSegment(DirectoryOf(directory)).empty();
        if (base::Ascii::Trim(name).empty()) {
            name = directory;
        }
        SketchCatalogueEntry& folder = CreateFolder(name, directory);
        SketchCatalogueEntry* entry = Find(path);
        if (firstUpdate && entry == nullptr) {
            entry = &CreateNewItem(path, originalPath, workbook);
        }
        if (entry != nullptr) {
            AddToFolder(folder, *entry);
        }
        if (top) {
            return;
        }
        path = directory;
        firstUpdate = false;
    }
}

std::vector<SketchCatalogueEntry*> SketchCatalogue::Tops() const {
    std::vector<SketchCatalogueEntry*> tops;
    for (const auto& [key, entry] : _entries) {
        if (entry->ParentFolder == nullptr) {
            tops.push_back(entry.get());
        }
    }
    return tops;
}

void SketchCatalogue::FirstFolder() {
    if (_currentFolder != nullptr) {
        return;
    }
    const auto tops = Tops();
    if (tops.size() == 1 && tops.front()->IsFolder()) {
        Open(*tops.front());
    }
}

std::vector<SketchCatalogueEntry*> SketchCatalogue::Shown() {
    FirstFolder();
    std::vector<SketchCatalogueEntry*> shown;
    if (_currentFolder != nullptr && _currentFolder->ParentFolder != nullptr) {
        shown.push_back(&_back);
    }
    std::vector<SketchCatalogueEntry*> entries;
    for (const auto& [key, entry] : _entries) {
        if (entry->ParentFolder == _currentFolder) {
            entries.push_back(entry.get());
        }
    }
    // The map holds them by key already.
    shown.insert(shown.end(), entries.begin(), entries.end());
    return shown;
}

SketchCatalogueEntry* SketchCatalogue::Open(SketchCatalogueEntry& folder) {
    if (&folder == &_back) {
        Back();
        return nullptr;
    }
    if (!folder.IsFolder()) {
        return nullptr;
    }
    _currentFolder = &folder;
    while (_currentFolder->Folders.size() == 1 && _currentFolder->Items.empty()) {
        _currentFolder = _currentFolder->Folders.front();
    }
    if (_currentFolder->IsExcelFolder && !_currentFolder->Initialized && !_currentFolder->Loading) {
        _currentFolder->Loading = true;
        return _currentFolder;
    }
    return nullptr;
}

void SketchCatalogue::Back() {
    if (_currentFolder == nullptr) {
        return;
    }
    _currentFolder = _currentFolder->ParentFolder;
    while (_currentFolder != nullptr && _currentFolder->Folders.size() == 1 &&
           _currentFolder->Items.empty()) {
        _currentFolder = _currentFolder->ParentFolder;
    }
}

void SketchCatalogue::AddVariants(SketchCatalogueEntry& folder, const SymbolDesignerDefinition& definition) {
    folder.Initialized = true;
    folder.Loading = false;
    folder.Problem = definition.Error;
    if (definition.Variants.empty()) {
        if (folder.Problem.empty()) {
            folder.Problem = "the workbook has no variants";
        }
        return;
    }
    const bool piping = SymbolDesignerDefinition::CheckPipingSymbol(definition.Variants.front());
    for (const Variant& variant : definition.Variants) {
        const std::string key = variant.Name.empty() ? folder.Path : folder.Path + "\\" + variant.Name;
        if (Find(key) != nullptr) {
            continue;
        }
        auto entry = std::make_unique<SketchCatalogueEntry>();
        entry->Key = key;
        entry->Name = ReplaceAll(variant.Name, "%20", " ");
        entry->Path = folder.Path;
        entry->OriginalPath = folder.OriginalPath;
        entry->Type = SketchCatalogueFileType::ExcelFile;
        entry->IsPiping = piping;
        SketchCatalogueEntry& made = *entry;
        _entries.emplace(key, std::move(entry));
        AddToFolder(folder, made);
    }
}

SketchCataloguePick SketchCatalogue::SelectItem(SketchCatalogueEntry& item) {
    SketchCataloguePick pick;
    const bool was = item.Selected;
    if (was) {
        pick.EndCreateMode = true;
    } else {
        if (item.Type == SketchCatalogueFileType::ExcelFile) {
            pick.CreateType = item.IsPiping ? items::SketchItemType::PipingParametricSymbol
                                            : items::SketchItemType::ParametricSymbol;
            SelectedSymbolVariantName = item.Name;
        } else {
            pick.CreateType = items::SketchItemType::CustomObj;
        }
        pick.CustomItemToLoadPath = item.OriginalPath;
    }
    DeselectFiles();
    item.Selected = !was;
    return pick;
}

void SketchCatalogue::DeselectFiles() {
    for (auto& [key, entry] : _entries) {
        entry->Selected = false;
    }
}

}  // namespace qzr::sketches::catalogue
