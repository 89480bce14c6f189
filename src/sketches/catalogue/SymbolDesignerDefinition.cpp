/*
 * Turns the bytes of a symbol workbook into a definition and keeps definitions by key for later
 * use. The cache starts a loader, the loader fetches the bytes, and the definition reads them into
 * an interpreter symbol, a parameter mapping and a list of variants taken from the symbol's table.
 * Failures travel as text in Error, so callers get a definition object even when nothing could be
 * read. Shapes come later: GetShapes writes parameter values into the held symbol and renders its
 * geometry, so it needs a successful read first. That symbol is state shared by everyone holding
 * the same definition.
 */
#include "sketches/catalogue/SymbolDesignerDefinition.h"

#include <exception>
#include <numbers>
#include <regex>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/text/NumberText.h"
#include "platform/access/IStatusBar.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "symbols/ConfigurationFile.h"
#include "symbols/Symbol.h"

namespace qzr::sketches::catalogue {

namespace {

// Through the sketch controller's workbook engine while there is one; else (a reader without a sketch
// workspace) through the program's own reader.
std::shared_ptr<shared::workbook::Workbook> OpenWorkbook(std::span<const std::uint8_t> bytes) {
    // The local shared pointer keeps the engine alive for the length of the Open call, even if its
    // owner lets go meanwhile.
    if (const std::shared_ptr<shared::workbook::Excel> excel = shared::workbook::Excel::GlobalExcel()) {
        return excel->Workbooks()->Open(bytes);
    }
    return DefaultExcel().Workbooks()->Open(bytes);
}

// Keeps empty parts, so the result has one part more than there are separators: "a::c" gives "a",
// "" and "c", and an empty text gives one empty part. ExtractParameterMapping relies on this when
// it picks parts by position.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

shared::workbook::Excel& DefaultExcel() {
    // Built on the first call and kept until the program ends, so the reference handed out can be
    // held.
    static shared::workbook::Excel excel(std::make_shared<shared::SpreadsheetExcelProvider>());
    return excel;
}

// Orders the keys of KeyToDefinition, so columns that differ only in letter case share one entry
// there.
bool IgnoreCaseLess::operator()(std::string_view a, std::string_view b) const {
    return base::Ascii::LessIgnoreCase(a, b);
}

// A linear search. The pointer leads into the vector, so a later Set that adds an item can leave
// it dangling.
const std::string* ParameterValues::Find(std::string_view name) const {
    for (const auto& [key, value] : _items) {
        if (base::Ascii::EqualsIgnoreCase(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

void ParameterValues::Set(std::string name, std::string value) {
    for (auto& [key, existing] : _items) {
        if (base::Ascii::EqualsIgnoreCase(key, name)) {
            // Only the value changes; the item keeps its place and the spelling of the name it was
            // first given.
            existing = std::move(value);
            return;
        }
    }
    _items.emplace_back(std::move(name), std::move(value));
}

SymbolDesignerDefinition::SymbolDesignerDefinition(std::string source) : _source(std::move(source)) {}

// Defined here because the header only declares Symbol, and the unique_ptr needs the complete type
// to delete it.
SymbolDesignerDefinition::~SymbolDesignerDefinition() = default;

// The result points into Variants and is lost when a workbook is read into this definition again.
const Variant* SymbolDesignerDefinition::FindVariant(std::string_view name) const {
    for (const Variant& variant : Variants) {
        if (base::Ascii::EqualsIgnoreCase(variant.Name, name)) {
            return &variant;
        }
    }
    return nullptr;
}

void SymbolDesignerDefinition::StoreExcelInformation(
    std::span<const std::uint8_t> bytes, const std::function<void(const std::string& variant)>& duplicate) {
    // Emptied before the workbook is opened, since a failed open returns without reaching
    // ExtractDefinition, and the results of an earlier read would otherwise remain.
    _symbol.reset();
    Variants.clear();
    ParameterMapping = {};
    std::shared_ptr<shared::workbook::Workbook> workbook;
    try {
        workbook = OpenWorkbook(bytes);
    } catch (const std::exception& e) {
        Error = e.what();
        return;
    }
    if (!workbook) {
        Error = "the workbook has no sheet \"Code\"";
        return;
    }
    ExtractDefinition(*workbook, duplicate);
}

void SymbolDesignerDefinition::ExtractDefinition(
    shared::workbook::Workbook& workbook, const std::function<void(const std::string& variant)>& duplicate) {
    _symbol.reset();
    Variants.clear();
    ParameterMapping = {};
    try {
        // Built in a local pointer and moved to _symbol only after loading succeeds. An exception
        // or a missing sheet thus leaves _symbol null, which GetShapes takes as "nothing read".
        auto symbol = std::make_unique<symbols::Symbol>();
        // The size of the symbol's markers (connectors, points, operators): rods of 0.2, 0.1 and 0.05 m,
        // a handwheel of 0.1 m, points of 0.01 m. Without it they would be drawn at no size at all.
        symbol->GlobalScale = kMarkerScale;
        if (!symbol->LoadExcelFile(workbook)) {
            Error = "the workbook has no sheet \"Code\"";
            return;
        }
        Xml = symbol->Xml;
        _symbol = std::move(symbol);
    } catch (const std::exception& e) {
        Error = e.what();
        return;
    }
    Error.clear();
    // Must follow the move into _symbol above, because the mapping is taken from that symbol's
    // table without a null check.
    ExtractParameterMapping();
    const math::DataTable& table = _symbol->Variants;
    const auto& columns = table.Columns();
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
        const auto& row = table.Row(r);
        const std::string name = row.empty() ? std::string() : row[0];
        // An exact comparison, letter case included, unlike the comparison of variant names below.
        if (std::find(EngineeringColumnNames.begin(), EngineeringColumnNames.end(), name) !=
            EngineeringColumnNames.end()) {
            continue;
        }
        Variant variant{name, {}};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A row shorter than the header is filled up with empty texts, so a variant has a
            // value for each column. With columns Name and L, the row "A" gives "Symbol
            // Attributes/Name" = "A" and "Symbol Attributes/L" = "".
            variant.PredefinedParameterValues.Set(std::string(kSymbolAttributes) + columns[c],
                                                  c < row.size() ? row[c] : std::string());
        }
        if (FindVariant(name) != nullptr) {
            // The callback is empty by default, and calling an empty std::function throws.
            if (duplicate) {
                duplicate(name);
            }
            continue;
        }
        Variants.push_back(std::move(variant));
    }
}

// Uses the bottom of the variant table: the last row holds the mapping texts, and the row above
// it, if its first cell is "Skelvane", holds display names that take precedence over them.
void SymbolDesignerDefinition::ExtractParameterMapping() {
    const math::DataTable& table = _symbol->Variants;
    const auto& columns = table.Columns();
    const std::size_t rows = table.RowCount();
    // A table too short for a mapping row gives plain names.
    const std::vector<std::string>* mapping = rows >= 2 ? &table.Row(rows - 1) : nullptr;
    const std::vector<std::string>* viewer =
        rows >= 2 && !table.Row(rows - 2).empty() && table.Row(rows - 2)[0] == "Skelvane"
            ? &table.Row(rows - 2)
            : nullptr;
    // A missing row or cell reads as empty text, which splits into a single part and so ends in
    // the column's own name below.
    const auto cell = [](const std::vector<std::string>* row, std::size_t c) {
        return row != nullptr && c < row->size() ? (*row)[c] : std::string();
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ParameterDefinition definition;
        definition.AttributeKey = std::string(kSymbolAttributes) + columns[c];
        if (viewer != nullptr) {
            definition.DisplayName = cell(viewer, c);
            // A number in place of a display name marks the parameter as hidden: "0" hides it,
            // "Length" shows it under that name.
            definition.Hidden = math::Helper::IsNumeric(*definition.DisplayName);
        } else {
            const std::string text = cell(mapping, c);
            const auto parts = Split(text, ':');
            const bool oa = base::Ascii::StartsWithIgnoreCase(text, "oa:");
            // Too few parts for a mapping (an "oa:" text needs four): the column's own name.
            if (parts.size() < 3 || (oa && parts.size() < 4)) {
                definition.DisplayName = columns[c];
            } else {
                // "A:x:B" looks up interface A and attribute B and is read-only; "oa:A:x:B" looks
                // up the same pair one place further on and stays editable. The part x is not
                // used. When no configured attribute matches, DisplayName stays unset rather than
                // empty.
                const std::string& interface = oa ? parts[1] : parts[0];
                const std::string& attribute = oa ? parts[3] : parts[2];
                for (const auto& property : symbols::ConfigurationFile::SymbolAttributes) {
                    if (property.InterfaceName == interface && property.AttributeName == attribute) {
                        definition.DisplayName = property.AttributeUserName;
                        break;
                    }
                }
                definition.ReadOnly = !oa;
            }
        }
        // Of columns whose names differ only in case, the last one's definition stays.
        ParameterMapping.KeyToDefinition.insert_or_assign(definition.AttributeKey, std::move(definition));
    }
}

// Splits at the last space and accepts just the units "m" and "deg", in lower case. "90 deg" gives
// about 1.5708 (90 * pi / 180) and "0.5 m" gives 0.5, while "5 mm" and "12" give none.
std::optional<std::string> SymbolDesignerDefinition::HandleValueInBase(std::string_view value) {
    const auto space = value.rfind(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view number = value.substr(0, space);
    const std::string_view unit = value.substr(space + 1);
    if ((unit != "m" && unit != "deg") || !math::Helper::IsNumeric(number)) {
        return std::nullopt;
    }
    const double amount = math::Helper::DoubleParseInvariant(number);
    return math::ToInvariantString(unit == "deg" ? amount * std::numbers::pi / 180.0 : amount);
}

std::vector<std::shared_ptr<const math::ShapeDefinition>> SymbolDesignerDefinition::GetShapes(
    const ParameterValues& properties, attributes::IElementAttributeProvider* store) {
    std::vector<std::shared_ptr<const math::ShapeDefinition>> shapes;
    if (!_symbol) {
        ShowDownloadFailedMessage();
        return shapes;
    }
    math::DataTable& table = _symbol->Variants;
    const auto& columns = table.Columns();
    const std::vector<std::string>* mapping =
        table.RowCount() >= 1 ? &table.Row(table.RowCount() - 1) : nullptr;
    // Names are matched against bare column names, so the caller takes the prefix off first, as
    // RemovePrefix does. A name without a column goes on with an empty column type.
    for (const auto& [name, value] : properties.Items()) {
        std::string columnType;
        for (std::size_t c = 0; mapping != nullptr && c < columns.size(); ++c) {
            if (base::Ascii::EqualsIgnoreCase(columns[c], name) && c < mapping->size()) {
                columnType = (*mapping)[c];
            }
        }
        if (base::Ascii::EqualsIgnoreCase(name, "Name")) {
            continue;
        }
        // A value a handle dragged carries its unit; a number goes in with the unit of its column; any
        // other text as plain text.
        if (const auto base = HandleValueInBase(value)) {
            _symbol->SetTreeParameter(name, *base);
            continue;
        }
        _symbol->TransferParameter(value, name, columnType);
    }
    // Comes after all parameters are set and before the computed values are read and the shapes
    // rendered, so both see the tree as this step leaves it.
    if (math::TreeRow* root = _symbol->GetNode("Project")) {
        _symbol->CheckChildNodes(*root, false);
    }
    if (store != nullptr) {
        for (const auto& row : _symbol->Tree) {
            const math::TreeCell* cell = row->AttachedTreeCell();
            // The null test has to stand before NodeType is read, as a row may have no cell
            // attached.
            if (row->ParentId() != "Project.Symbol.Parameters" || cell == nullptr ||
                cell->NodeType != "WritebackParameter") {
                continue;
            }
            attributes::IAttributeValueProvider& computed =
                store->CreateAttribute(std::string(kSymbolAttributes) + row->Name());
            // Computed again from the parameters each time: never saved, so never read back as one of them.
            computed.SetSerializeDisabled(true);
            computed.Definition().ReadOnly = true;
            computed.SetDeletable(false);
            computed.SetValueSilently(row->DisplayValue());
        }
    }
    for (auto& shape : _symbol->RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0")) {
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Anchored at the end only: "PipingPort", "PipingPort2" and "MyPipingPort12" match, "PipingPort1a"
// does not. Trimming keeps a trailing blank from defeating the anchor.
bool SymbolDesignerDefinition::IsPipingPort(std::string_view name) {
    static const std::regex port("PipingPort\\d*$");
    const std::string trimmed(base::Ascii::Trim(name));
    return std::regex_search(trimmed, port);
}

// Keys without the prefix pass unchanged. If two keys become equal once it is gone, they merge and
// the later value stays.
ParameterValues SymbolDesignerDefinition::RemovePrefix(const ParameterValues& values) {
    ParameterValues out;
    for (const auto& [key, value] : values.Items()) {
        out.Set(key.starts_with(kSymbolAttributes) ? key.substr(kSymbolAttributes.size()) : key, value);
    }
    return out;
}

// For the ports only the keys count, not their values. Variants of one workbook have the same
// keys, so among them only the "Name" test can differ.
bool SymbolDesignerDefinition::CheckPipingSymbol(const Variant& variant) {
    const ParameterValues values = RemovePrefix(variant.PredefinedParameterValues);
    int ports = 0;
    bool port1 = false;
    bool port2 = false;
    bool faceToFace = false;
    for (const auto& [key, value] : values.Items()) {
        ports += IsPipingPort(key) ? 1 : 0;
        port1 = port1 || key == "PipingPort1";
        port2 = port2 || key == "PipingPort2";
        faceToFace = faceToFace || key == "parFacetoFace";
    }
    const std::string* name = values.Find("Name");
    bool wholeNumber = name != nullptr && !name->empty();
    if (wholeNumber) {
        const std::string_view digits = (*name)[0] == '-' || (*name)[0] == '+'
                                            ? std::string_view(*name).substr(1)
                                            : std::string_view(*name);
        // One leading sign is allowed: "50" and "-50" pass, "50.5" does not. The empty test is
        // needed for a lone "-", since all_of is true for an empty range.
        wholeNumber = !digits.empty() && std::all_of(digits.begin(), digits.end(), base::Ascii::IsDigit);
    }
    return ports == 2 && wholeNumber && port1 && port2 && faceToFace;
}

void SymbolDesignerDefinition::DownloadFailed(const std::string& url, StatusBarGetter statusBar) {
    // The address and getter are stored before the message is shown, because
    // ShowDownloadFailedMessage reads both.
    _failedUrl = url;
    _statusBar = std::move(statusBar);
    ShowDownloadFailedMessage();
}

void SymbolDesignerDefinition::ShowDownloadFailedMessage() const {
    // No address means the fetch did not fail; a workbook that was fetched but could not be read
    // shows nothing here and only carries its Error.
    if (_failedUrl.empty()) {
        return;
    }
    // The getter is asked anew each time, so no status bar pointer is kept between messages.
    if (platform::IStatusBar* statusBar = _statusBar ? _statusBar() : nullptr) {
        statusBar->ShowError("Catalogue download failed [" + _failedUrl + "]", 15.0);
    }
}

// --- The cache --------------------------------------------------------------------------------------

SketchParametricSymbolLoader::SketchParametricSymbolLoader(
    platform::RequestPath path, std::string key, model::SketchCatalogueFetch fetch,
    std::function<void(const std::string& variant)> duplicate,
    SymbolDesignerDefinition::StatusBarGetter statusBar, LoadFinished loadFinished)
    : _path(std::move(path)),
      _key(std::move(key)),
      _fetch(std::move(fetch)),
      _duplicate(std::move(duplicate)),
      _statusBar(std::move(statusBar)),
      _loadFinished(std::move(loadFinished)) {}

void SketchParametricSymbolLoader::Execute() {
    // Without a fetch function the callback runs at once, with an Error but no status bar message.
    if (!_fetch) {
        auto definition = std::make_shared<SymbolDesignerDefinition>(_key);
        definition->Error = "no package files can be read";
        _loadFinished(definition);
        return;
    }
    // Captures copies and not `this`, so the answer may arrive after the loader is gone; the cache
    // runs it as a temporary.
    _fetch(_path, [key = _key, url = _path.Url, duplicate = _duplicate, statusBar = _statusBar,
                   loadFinished = _loadFinished](std::optional<std::string> bytes, std::string error) {
        auto definition = std::make_shared<SymbolDesignerDefinition>(key);
        if (bytes) {
            // The span only views the fetched text, which lives until this callback returns.
            definition->StoreExcelInformation(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), duplicate);
        } else {
            definition->Error =
                "Catalogue download failed [" + url + "]" + (error.empty() ? "" : ": " + error);
            definition->DownloadFailed(url, statusBar);
        }
        if (!definition->Error.empty()) {
            core::Logger().LogError(key + ": " + definition->Error);
        }
        loadFinished(definition);
    });
}

SketchParametricSymbolExcelCache::SketchParametricSymbolExcelCache(
    model::SketchCatalogueFetch fetch, std::function<void(const std::string& variant)> duplicate,
    SymbolDesignerDefinition::StatusBarGetter statusBar)
    : _fetch(std::move(fetch)), _duplicate(std::move(duplicate)), _statusBar(std::move(statusBar)) {}

void SketchParametricSymbolExcelCache::Download(
    const platform::RequestPath& path, const std::string& key,
    std::function<void(std::shared_ptr<SymbolDesignerDefinition>)> result) {
    // A definition that failed to read is cached as well, so asking again gives the same Error
    // without a new fetch until DeleteFile or Load changes the entry.
    if (auto found = _files.find(key); found != _files.end()) {
        result(found->second);
        return;
    }
    SketchParametricSymbolLoader(path, key, _fetch, _duplicate, _statusBar,
                                 [this, alive = std::weak_ptr<bool>(_alive), key, result = std::move(result)](
                                     std::shared_ptr<SymbolDesignerDefinition> definition) {
                                     // Tested before `this` is touched: once the cache is
                                     // destroyed its members are gone, and the result callback is
                                     // not called either.
                                     if (alive.expired()) {
                                         return;
                                     }
                                     // Stored before the result is handed over, so the callback
                                     // can already Get the definition by its key.
                                     _files.insert_or_assign(key, definition);
                                     result(definition);
                                 })
        .Execute();
}

std::shared_ptr<SymbolDesignerDefinition> SketchParametricSymbolExcelCache::Load(
    std::span<const std::uint8_t> bytes, const std::string& name) {
    auto definition = std::make_shared<SymbolDesignerDefinition>(name);
    definition->StoreExcelInformation(bytes, _duplicate);
    // Stored even when reading failed, so callers should look at Error. Holders of a replaced
    // definition keep theirs through their shared pointer.
    _files.insert_or_assign(name, definition);
    return definition;
}

// Looks only in memory and never starts a fetch, so a null result means Download or Load has to
// finish first.
std::shared_ptr<SymbolDesignerDefinition> SketchParametricSymbolExcelCache::Get(
    const std::string& path) const {
    const auto found = _files.find(path);
    if (found == _files.end()) {
        core::Logger().LogError("Download file first: " + path);
        return nullptr;
    }
    return found->second;
}

std::optional<std::string> LoadSymbolConfiguration(std::span<const std::uint8_t> bytes) {
    try {
        auto workbook = OpenWorkbook(bytes);
        // The null test comes first so that Load gets a real workbook; both cases give the same
        // text. Display names are looked up while a symbol workbook is read, so definitions read
        // earlier keep the names they found then.
        if (!workbook || !symbols::ConfigurationFile::Load(*workbook, true)) {
            return "a sheet the symbol interpreter needs is missing";
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

}  // namespace qzr::sketches::catalogue
