#pragma once

// Parametric symbols of the catalogue: a symbol workbook (XLSX or XLS) read by the symbol interpreter
// into its symbol, its named variants (each a set of parameter values) and the mapping that says for
// each parameter its attribute key, display name and whether it is hidden or read-only; and the cache of
// the workbooks read so far, keyed by the exact text they were asked for with.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math/shapes/ShapeDefinition.h"
#include "model/files/SketchCatalogueIndex.h"

namespace qzr::symbols {
class Symbol;
}

namespace qzr::attributes {
class IElementAttributeProvider;
}

namespace qzr::platform {
class IStatusBar;
}

namespace qzr::shared::workbook {
class Excel;
class Workbook;
}  // namespace qzr::shared::workbook

namespace qzr::sketches::catalogue {

inline constexpr std::string_view kSymbolAttributes = "Symbol Attributes/";
// The global scale of a catalogue symbol, in metres: the size of its markers.
inline constexpr double kMarkerScale = 0.1;

// Parameter values in the order they were given; names compare without regard to case.
class ParameterValues {
public:
    using Pair = std::pair<std::string, std::string>;
    const std::vector<Pair>& Items() const { return _items; }
    const std::string* Find(std::string_view name) const;
    // Replaces the value of a name already there, else adds it at the end.
    void Set(std::string name, std::string value);
    std::size_t size() const { return _items.size(); }

private:
    std::vector<Pair> _items;
};

struct ParameterDefinition {
    std::string AttributeKey;
    std::optional<std::string> DisplayName;
    bool Hidden = false;
    bool ReadOnly = false;
};

struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct SymbolDesignerParameterMapping {
    std::map<std::string, ParameterDefinition, IgnoreCaseLess> KeyToDefinition;
};

struct Variant {
    std::string Name;
    // "Symbol Attributes/<column>" → the variant's text, one per column, Name included.
    ParameterValues PredefinedParameterValues;
};

class SymbolDesignerDefinition {
public:
    static constexpr std::array<std::string_view, 3> EngineeringColumnNames = {"SmartPlant 3D",
                                                                               "SmartPlant_3D", "Skelvane"};

    // A definition of nothing read yet: no symbol, no variants.
    explicit SymbolDesignerDefinition(std::string source);
    ~SymbolDesignerDefinition();
    SymbolDesignerDefinition(const SymbolDesignerDefinition&) = delete;
    SymbolDesignerDefinition& operator=(const SymbolDesignerDefinition&) = delete;

    // Reads a workbook's bytes (XLSX or XLS). A workbook that cannot be read leaves the definition without
    // symbol and variants and says why in Error. `duplicate` is told of each variant row whose name an
    // earlier row has (letter case ignored); the first row wins.
    void StoreExcelInformation(std::span<const std::uint8_t> bytes,
                               const std::function<void(const std::string& variant)>& duplicate = {});
    // Reads an open workbook: the symbol, the parameter mapping and the variants (rows of the engineering
    // names skipped, a repeated name told to `duplicate` and dropped).
    void ExtractDefinition(shared::workbook::Workbook& workbook,
                           const std::function<void(const std::string& variant)>& duplicate = {});
    // The status bar a failed download is told in (none: nowhere).
    using StatusBarGetter = std::function<platform::IStatusBar*()>;
    // The workbook could not be fetched from `url`: says so in `statusBar` (an error, for 15 seconds), now
    // and whenever shapes are asked of the definition.
    void DownloadFailed(const std::string& url, StatusBarGetter statusBar);
    void ShowDownloadFailedMessage() const;

    // The text the definition was asked for with.
    const std::string& Source() const { return _source; }
    std::string Xml;
    const symbols::Symbol* Symbol() const { return _symbol.get(); }
    SymbolDesignerParameterMapping ParameterMapping;
    // In the order of the workbook's rows.
    std::vector<Variant> Variants;
    const Variant* FindVariant(std::string_view name) const;
    // Why the workbook could not be read; empty once it was.
    std::string Error;

    // The symbol's shapes for the parameter values (names without the attribute prefix); none without a
    // symbol. Numbers take the units of the variant table; any other value is taken as plain text, never
    // as a formula. With a store, the values the symbol computes ("WritebackParameter" rows) go into it as
    // read-only attributes ("Symbol Attributes/" and the row's name) that are not saved with the item.
    std::vector<std::shared_ptr<const math::ShapeDefinition>> GetShapes(
        const ParameterValues& properties, attributes::IElementAttributeProvider* store = nullptr);

    // Whether a variant fits into a pipe: exactly two piping ports, a whole-number "Name", and the keys
    // "PipingPort1", "PipingPort2" and "parFacetoFace".
    static bool CheckPipingSymbol(const Variant& variant);
    static bool IsPipingPort(std::string_view name);
    // A value a symbol's handle writes, "<number> m" or "<number> deg", in the symbol's own units (metres,
    // radians); none for any other text.
    static std::optional<std::string> HandleValueInBase(std::string_view value);
    // The values with the attribute prefix taken off every key.
    static ParameterValues RemovePrefix(const ParameterValues& values);

private:
    void ExtractParameterMapping();

    std::string _source;
    std::unique_ptr<symbols::Symbol> _symbol;
    // Where the workbook could not be fetched from; empty when it was.
    std::string _failedUrl;
    StatusBarGetter _statusBar;
};

// The spreadsheet reader symbol workbooks are opened with while no sketch controller lends its ExcelObject.
shared::workbook::Excel& DefaultExcel();

// Reads one symbol workbook: fetches it (`path`) and hands the definition, read or not, to the callback,
// also when the workbook could not be fetched (then without symbol and variants). A loader may go before
// the answer; the callback is then not called.
class SketchParametricSymbolLoader {
public:
    using LoadFinished = std::function<void(std::shared_ptr<SymbolDesignerDefinition>)>;
    SketchParametricSymbolLoader(platform::RequestPath path, std::string key,
                                 model::SketchCatalogueFetch fetch,
                                 std::function<void(const std::string& variant)> duplicate,
                                 SymbolDesignerDefinition::StatusBarGetter statusBar,
                                 LoadFinished loadFinished);
    void Execute();

private:
    platform::RequestPath _path;
    std::string _key;
    model::SketchCatalogueFetch _fetch;
    std::function<void(const std::string& variant)> _duplicate;
    SymbolDesignerDefinition::StatusBarGetter _statusBar;
    LoadFinished _loadFinished;
};

// The definitions read so far. Keys compare exactly: a request spelled in other letter case is read again.
class SketchParametricSymbolExcelCache {
public:
    // `fetch` reads a workbook of the package (its bytes as the text); `duplicate` is shown a variant
    // name that a workbook repeats; `statusBar` is told of a workbook that cannot be fetched.
    SketchParametricSymbolExcelCache(model::SketchCatalogueFetch fetch,
                                     std::function<void(const std::string& variant)> duplicate = {},
                                     SymbolDesignerDefinition::StatusBarGetter statusBar = {});

    // Hands over the definition of `path`, reading the workbook when the cache does not have it. A
    // workbook that cannot be read is handed over all the same, without variants and with its Error.
    void Download(const platform::RequestPath& path, const std::string& key,
                  std::function<void(std::shared_ptr<SymbolDesignerDefinition>)> result);
    // Reads a workbook held in memory and caches it under `name`, replacing one of that name.
    std::shared_ptr<SymbolDesignerDefinition> Load(std::span<const std::uint8_t> bytes,
                                                   const std::string& name);
    // The cached definition; none (logged) for a text never loaded.
    std::shared_ptr<SymbolDesignerDefinition> Get(const std::string& path) const;
    void DeleteFile(const std::string& path) { _files.erase(path); }

private:
    model::SketchCatalogueFetch _fetch;
    std::function<void(const std::string&)> _duplicate;
    SymbolDesignerDefinition::StatusBarGetter _statusBar;
    std::map<std::string, std::shared_ptr<SymbolDesignerDefinition>, std::less<>> _files;
    // Answers that come after the cache has gone find this expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Loads the symbol interpreter's configuration workbook (units, reserved words, attributes, piping
// ports, aspects); the cause when it cannot be read.
std::optional<std::string> LoadSymbolConfiguration(std::span<const std::uint8_t> bytes);

}  // namespace qzr::sketches::catalogue
