#pragma once

// The sketch item catalogue of the sketch panel: the package's OBJ models and parametric symbols, one
// folder at a time with their pictures. Clicking an item puts the sketch in front in create mode for it
// (the next click into the 3D view places it at the cursor, or it is dragged on into the view and placed
// where it is dropped); clicking it again ends create mode. A
// symbol workbook is read when its folder is first opened and lists its variants; a workbook or an
// index line that cannot be read is listed with its cause, and the rest stays usable. While the index is
// read a busy bar (`LoadingIndicator`, a QProgressBar without range) and `LoadingPanel` show; a package
// without an index shows `NoFileFoundPanel` and an index without entries `EmptyFilePanel` (QLabels).
// Each item shows its icon (`KeyImage`), and the "Help picture" button under the list opens the picked
// item's help picture in the media dialog (`OpenMediaDialog`, through the button's HelpMedia).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "model/files/SketchCatalogueIndex.h"
#include "sketches/catalogue/SketchCatalogue.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"

class QLabel;
class QToolButton;
class QProgressBar;
class QListWidget;
class QListWidgetItem;

namespace qzr::core {
class ExecutionController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::shell {
class HelpMedia;
}

namespace qzr::sketches {

class SketchViewsController;

// Package files as the catalogue reads them: through the program's downloaders, one job each of the job
// executor `jobs` gives (none: no file can be read).
model::SketchCatalogueFetch PackageFileFetch(std::function<core::ExecutionController*()> jobs);

// The search for an item's pictures beside its file: its icon and its help picture ("jpg", "jpeg", "png";
// of the names tried the last found wins), none when there is none or it cannot be decoded.
class SketchCatalogueItemImageLoader {
public:
    using ImageCallback = std::function<void(std::optional<QImage>)>;
    // Either callback may be empty: that picture is not looked for.
    SketchCatalogueItemImageLoader(std::string path,
                                   std::shared_ptr<const model::ModelFilePathProvider> paths,
                                   model::SketchCatalogueFetch fetch, ImageCallback icon,
                                   ImageCallback help = {});
    // Looks for the icon, then for the help picture. The loader may go meanwhile.
    void Execute();
    // Asks for the names `naming` gives for the location and each picture extension, in turn, and then
    // for those of the location named as a workbook; the callback is called once, after the last answer.
    void PrepareCatalogueItem(std::string (*naming)(std::string_view, std::string_view),
                              ImageCallback callback);

private:
    std::string _path;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    model::SketchCatalogueFetch _fetch;
    ImageCallback _icon;
    ImageCallback _help;
};

class SketchCatalogueView final : public QWidget, public catalogue::ISketchCatalogueChoice {
public:
    // `views` gives the sketch workspace while it is there; `boxes` the message boxes a workbook's repeated
    // variant is told in (none: it is not told).
    SketchCatalogueView(std::function<SketchViewsController*()> views,
                        std::function<platform::IMessageBoxService*()> boxes, QWidget* parent = nullptr);
    ~SketchCatalogueView() override;

    // Reads the package's index (once), its items' pictures and the symbol interpreter's configuration.
    void Load(std::shared_ptr<const model::ModelFilePathProvider> paths, model::SketchCatalogueFetch fetch);
    bool IsLoaded() const { return _index != nullptr; }
    // The index as read, shared with the list of files a project stored for offline use needs.
    std::shared_ptr<const model::SketchCatalogueIndex> Index() const { return _index; }
    catalogue::SketchCatalogue& Catalogue() { return _catalogue; }
    catalogue::SketchParametricSymbolExcelCache* SymbolCache() { return _cache.get(); }
    // Pictures still being looked for.
    std::size_t PendingIcons() const { return _pendingIcons; }
    // The entry of a shown row (the back entry included), null for another row.
    catalogue::SketchCatalogueBaseItem* EntryOf(const QListWidgetItem* row) const;
    // A press on a row: a folder opens, an item is picked.
    void Press(catalogue::SketchCatalogueBaseItem& entry);
    void Refresh();
    void RefreshLater();
    // Opens the item's help picture in the media dialog, looking for it first the first time (a question
    // mark when the item has none).
    void OpenMediaDialog(const catalogue::SketchCatalogueBaseItem& entry);
    // The help picture's media, attached to the "Help picture" button.
    shell::HelpMedia* HelpMedia() const { return _helpMedia; }

    // Opens the package's catalogue when the view has not; set by the sketch panel, which knows the package.
    std::function<void()> LoadPackage;

    // catalogue::ISketchCatalogueChoice
    std::string CustomItemToLoadPath() const override;
    std::string LocalFile(const std::string& originalPath, std::string& problem) const override;
    std::shared_ptr<catalogue::SymbolDesignerDefinition> Definition(
        const std::string& originalPath) const override;
    // Through the package's workbook cache (the catalogue is opened first when it was not).
    void ReadDefinition(const std::string& originalPath, std::function<void()> done) override;
    std::string SelectedSymbolVariantName() const override { return _catalogue.SelectedSymbolVariantName; }
    void DeselectFiles() override;

private:
    void Loaded(std::shared_ptr<const model::SketchCatalogueIndex> index);
    void LoadIcons();
    void LoadWorkbook(catalogue::SketchCatalogueFolderItem& folder);
    // Reads the symbol interpreter's configuration workbook of the package, the first of its names found.
    void InitialiseConfig();
    // Runs the action once the configuration is read or known to be missing: a workbook read before the
    // interpreter has the package's units would take its sizes in the wrong units.
    void AfterConfiguration(std::function<void()> action);
    void ConfigurationSettled();
    // The loading animation on or off.
    void ShowLoading(bool loading);
    // The item's icon (a variant's is its workbook's); null while there is none.
    QImage KeyImage(const catalogue::SketchCatalogueBaseItem& entry) const;
    void ShowHelpPicture(const QImage& picture);
    // The help picture button follows the row in front.
    void FollowCurrentRow();

    std::function<SketchViewsController*()> _views;
    std::function<platform::IMessageBoxService*()> _boxes;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    model::SketchCatalogueFetch _fetch;
    std::shared_ptr<const model::SketchCatalogueIndex> _index;
    catalogue::SketchCatalogue _catalogue;
    std::unique_ptr<catalogue::SketchParametricSymbolExcelCache> _cache;
    // By index line; variants show their workbook's.
    std::map<std::string, QImage> _icons;
    // The help pictures looked for so far, by index line.
    std::map<std::string, QImage> _helpTexture;
    std::size_t _pendingIcons = 0;
    std::vector<std::string> _problems;
    bool _loading = false;
    bool _configurationSettled = false;
    std::vector<std::function<void()>> _afterConfiguration;
    QLabel* _status = nullptr;
    QProgressBar* LoadingIndicator = nullptr;
    QLabel* LoadingPanel = nullptr;
    QLabel* NoFileFoundPanel = nullptr;
    QLabel* EmptyFilePanel = nullptr;
    QListWidget* _list = nullptr;
    QToolButton* _help = nullptr;
    shell::HelpMedia* _helpMedia = nullptr;
    // Answers that come after the view has gone find this expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::sketches
