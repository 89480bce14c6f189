/*
 * Shows a package's sketch catalogue as an icon list and turns a pressed entry into a choice for
 * creating sketch items. Load starts two reads side by side, the symbol configuration and the
 * catalogue index; workbooks are read once the configuration has settled. Answers change the
 * view's state, and Refresh then rebuilds the list from it, in places through the event queue.
 * Since an answer can come late, callbacks that touch the view hold a weak pointer to its alive
 * flag and return when that has expired. Icons and help pictures are kept by an entry's original
 * path.
 */
#include "sketches/ui/SketchCatalogueView.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>
#include <filesystem>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/uri/Uri.h"
#include "shell/Texts.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/ui/SketchCreateDrag.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

namespace {

using catalogue::SketchCatalogueBaseItem;

// A row stores its entry's key under this role, and under the next one (kKeyRole + 1) whether it
// is the back entry. EntryOf reads both, so a row needs them before it becomes the current one.
constexpr int kKeyRole = Qt::UserRole + 1;
// Pictures larger than this are not taken as icons.
constexpr std::size_t kMaxIconBytes = 16u << 20;
// The index names the symbol interpreter's configuration workbook is looked for under, in turn.
constexpr const char* kConfigurationNames[] = {"symbolinterpreterconfig.xlsx", "symbolinterpreterconfig.xls"};
constexpr const char* kVariantKeyExists =
    "UIScripts/SketchPanel/SketchItemCatalogue/ExcelFile/TXT_XLSVariantKeyExists";

// The span owns nothing: the string must outlive it and stay unchanged while it is in use.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A problem of the catalogue's files as the user reads it: a file the package does not hold ("<file>: File
// not found" from the package's file requests, "<file>: not found" from the index) in the user's language.
QString ProblemText(const std::string& problem) {
    for (const std::string_view ending :
         {std::string_view(": File not found"), std::string_view(": not found")}) {
        // The strict size check keeps a text that is nothing but the ending from giving an empty
        // file name. "a.obj: not found" has 16 characters and the ending 11, so the first 5,
        // "a.obj", go into the translated sentence. Other problems are shown as they are.
        if (problem.size() > ending.size() && problem.ends_with(ending)) {
            return SketchText("Sketches/Panel/TXT_CatalogueFileNotFound",
                              QString::fromStdString(problem.substr(0, problem.size() - ending.size())));
        }
    }
    return QString::fromStdString(problem);
}

}  // namespace

// The executor is asked for at each request rather than once, so the fetch can be made before
// there is one. The callback gets either bytes and an empty error, or no bytes and an error text;
// without an executor it runs at once, inside the call.
model::SketchCatalogueFetch PackageFileFetch(std::function<core::ExecutionController*()> executor) {
    return
        [executor = std::move(executor)](const platform::RequestPath& path,
                                         std::function<void(std::optional<std::string>, std::string)> done) {
            auto* jobs = executor ? executor() : nullptr;
            if (jobs == nullptr) {
                done(std::nullopt, "no files can be read");
                return;
            }
            auto request = std::make_shared<platform::RequestPath>(path);
            jobs->EnqueueJob(std::make_shared<platform::FileDownload>(
                request, platform::FileDownload::DownloaderCallback(
                             [done = std::move(done)](std::shared_ptr<platform::IFileDownloader> file) {
                                 const auto error = file->ErrorMessage();
                                 // An error that is present but empty counts as success.
                                 if (error && !error->empty()) {
                                     done(std::nullopt, *error);
                                     return;
                                 }
                                 // A download without a buffer and without an error arrives as an
                                 // empty string, not as a missing value, so callers that need
                                 // content must test for emptiness too.
                                 std::string bytes;
                                 if (const shared::ChunkedData data = file->Buffer()) {
                                     // The chunks are joined into one string; reserving the full
                                     // length first avoids growing it again for each chunk.
                                     bytes.reserve(static_cast<std::size_t>(data->Length));
                                     for (const auto& chunk : data->Chunks) {
                                         bytes.append(chunk.begin(), chunk.end());
                                     }
                                 }
                                 done(std::move(bytes), {});
                             })));
        };
}

SketchCatalogueItemImageLoader::SketchCatalogueItemImageLoader(
    std::string path, std::shared_ptr<const model::ModelFilePathProvider> paths,
    model::SketchCatalogueFetch fetch, ImageCallback icon, ImageCallback help)
    : _path(std::move(path)),
      _paths(std::move(paths)),
      _fetch(std::move(fetch)),
      _icon(std::move(icon)),
      _help(std::move(help)) {}

// An empty callback skips its search, so one loader can fetch just the icon (LoadIcons) or just
// the help picture (OpenMediaDialog). With both set, the two searches run independently of each
// other.
void SketchCatalogueItemImageLoader::Execute() {
    if (_icon) {
        PrepareCatalogueItem(&model::SketchCatalogueImageLoader::PrepareImagePath, _icon);
    }
    if (_help) {
        PrepareCatalogueItem(&model::SketchCatalogueImageLoader::PrepareHelpMediaPath, _help);
    }
}

// Builds the list of candidate names with the given naming function, then requests them one after
// another. The search lives in shared state, not in the loader, so the loader can be a temporary
// that is gone before the first answer. The callback runs once all names are through, with no
// image when none was found or the bytes could not be decoded.
void SketchCatalogueItemImageLoader::PrepareCatalogueItem(std::string (*naming)(std::string_view,
                                                                                std::string_view),
                                                          ImageCallback callback) {
    // The names tried in turn: the location's own, then those of its name as a workbook (which differ for
    // an extension that is not three letters long).
    std::vector<std::string> names;
    for (const std::string& base : {_path, model::SketchCatalogueImageLoader::AsWorkbookLocation(_path)}) {
        for (std::string_view extension : model::SketchCatalogueImageLoader::Extensions) {
            std::string name = naming(base, extension);
            // For a location whose workbook form is the same, the second round gives the same
            // names again; leaving them out saves a second request for each.
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(std::move(name));
            }
        }
    }
    struct Search {
        std::vector<std::string> Names;
        std::size_t Next = 0;
        std::optional<std::string> Found;
        std::function<void(std::optional<QImage>)> Done;
    };
    auto search = std::make_shared<Search>(Search{std::move(names), 0, std::nullopt, std::move(callback)});
    // The step refers to itself weakly, as a strong reference would be a cycle that never frees
    // it. While a request is out, its callback holds the strong reference that keeps the step
    // alive.
    auto step = std::make_shared<std::function<void()>>();
    *step = [search, paths = _paths, fetch = _fetch,
             weakStep = std::weak_ptr<std::function<void()>>(step)]() {
        // The end of the list is the one place where the search finishes. A hit does not stop it:
        // the remaining names are still requested, and a later hit replaces an earlier one, so the
        // last name with usable bytes supplies the picture.
        if (search->Next >= search->Names.size()) {
            std::optional<QImage> image;
            if (search->Found) {
                QImage decoded =
                    QImage::fromData(Bytes(*search->Found).data(), static_cast<int>(search->Found->size()));
                // Bytes that are no readable picture give a null image, which is passed on as no
                // image, so callers have one case to handle.
                if (!decoded.isNull()) {
                    image = std::move(decoded);
                }
            }
            search->Done(std::move(image));
            return;
        }
        // The index moves on before the request, because the answer may come within the fetch call
        // and run the next step straight away.
        const std::string name = search->Names[search->Next++];
        fetch(paths->AsOptionalConfig(name),
              [search, strong = weakStep.lock()](std::optional<std::string> bytes, std::string) {
                  // An empty file or one above 16 MiB (16 x 1,048,576 = 16,777,216 bytes) is
                  // passed over like a missing one; a file of exactly that size is still taken.
                  if (bytes && !bytes->empty() && bytes->size() <= kMaxIconBytes) {
                      search->Found = std::move(bytes);
                  }
                  if (strong) {
                      (*strong)();
                  }
              });
    };
    (*step)();
}

SketchCatalogueView::SketchCatalogueView(std::function<SketchViewsController*()> views,
                                         std::function<platform::IMessageBoxService*()> boxes,
                                         QWidget* parent)
    : QWidget(parent), _views(std::move(views)), _boxes(std::move(boxes)) {
    setObjectName("SketchCatalogue");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes a hidden message label whose text is bound to its term, so it follows a change of
    // language. ShowLoading and Refresh decide which of these labels are visible.
    const auto panel = [this](const char* name, const char* term) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        shell::BindTerms(label, [label, term] { label->setText(SketchText(term)); });
        label->setWordWrap(true);
        label->setVisible(false);
        return label;
    };
    _status = new QLabel(this);
    _status->setObjectName("SketchCatalogueStatus");
    _status->setWordWrap(true);
    _status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long file address in a problem line does not widen the panel (and narrow the view): the line wraps
    // within the panel's width.
    _status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LoadingIndicator = new QProgressBar(this);
    LoadingIndicator->setObjectName("SketchCatalogueLoadingIndicator");
    // Equal minimum and maximum make Qt show a busy bar without a percentage, as the length of the
    // read is not known.
    LoadingIndicator->setRange(0, 0);
    LoadingIndicator->setTextVisible(false);
    LoadingIndicator->setVisible(false);
    LoadingPanel = panel("SketchCatalogueLoadingPanel", "Sketches/Panel/TXT_CatalogueLoading");
    NoFileFoundPanel = panel("SketchCatalogueNoFileFoundPanel", "Sketches/Panel/TXT_CatalogueNotFound");
    EmptyFilePanel = panel("SketchCatalogueEmptyFilePanel", "Sketches/Panel/TXT_CatalogueEmpty");
    _list = new QListWidget(this);
    _list->setObjectName("SketchCatalogueList");
    _list->setViewMode(QListView::IconMode);
    _list->setResizeMode(QListView::Adjust);
    // Static rows cannot be moved about by the user, which leaves dragging free for placing an
    // item in the view.
    _list->setMovement(QListView::Static);
    _list->setIconSize(QSize(48, 48));
    _list->setGridSize(QSize(88, 80));
    _list->setWordWrap(true);
    _list->setUniformItemSizes(true);
    layout->addWidget(LoadingIndicator);
    layout->addWidget(LoadingPanel);
    layout->addWidget(NoFileFoundPanel);
    layout->addWidget(EmptyFilePanel);
    layout->addWidget(_status);
    layout->addWidget(_list, 1);
    _help = new QToolButton(this);
    _help->setObjectName("SketchCatalogueHelpButton");
    BindSketchTexts(_help, "Sketches/Panel/TT_HelpPicture", "Sketches/Panel/TXT_HelpPictureHint");
    _help->setEnabled(false);
    _helpMedia = new shell::HelpMedia(_help, shell::HelpMedia::HelpMediaType::Image, QImage(), QString());
    layout->addWidget(_help);
    // The entry is looked up again at the click, since the list may have been rebuilt since the
    // button was enabled.
    connect(_help, &QToolButton::clicked, this, [this] {
        if (SketchCatalogueBaseItem* entry = EntryOf(_list->currentItem());
            entry != nullptr && entry->AsItem()) {
            OpenMediaDialog(*entry);
        }
    });
    connect(_list, &QListWidget::currentItemChanged, this, [this] { FollowCurrentRow(); });
    // Until the package's catalogue is read, the status says when it will be; after, it names its problems
    // in the language in force.
    shell::BindTerms(_status, [this] {
        if (_index == nullptr) {
            _status->setText(SketchText("Sketches/Panel/TXT_CatalogueLoadedWithPackage"));
        } else {
            RefreshLater();
        }
    });
    connect(_list, &QListWidget::itemPressed, this, [this](QListWidgetItem* row) {
        if (SketchCatalogueBaseItem* entry = EntryOf(row)) {
            Press(*entry);
        }
    });
    // A picked item dragged on into the view: its preview follows the pointer, the drop places it.
    DragCreateKinds(*_list->viewport(), _views, [this](QPoint at) -> std::optional<items::SketchItemType> {
        // The position is in viewport coordinates, which itemAt expects; that is why the drag is
        // installed on the viewport and not on the list.
        SketchCatalogueBaseItem* entry = EntryOf(_list->itemAt(at));
        const catalogue::SketchCatalogueItem* item = entry != nullptr ? entry->AsItem() : nullptr;
        SketchViewsController* views = _views ? _views() : nullptr;
        // The press that begins a drag has already gone through Press, which selects the item and
        // starts create mode. A press that ended create mode, or one on a folder, leaves no
        // selected item or no type to create, and then no drag starts.
        if (item == nullptr || !item->Selected() || views == nullptr ||
            views->CursorController() == nullptr ||
            views->CursorController()->CreateType() == items::SketchItemType::None) {
            return std::nullopt;
        }
        return views->CursorController()->CreateType();
    });
}

SketchCatalogueView::~SketchCatalogueView() {
    *_alive = false;
    // The views controller holds a plain pointer to the chosen catalogue view, so it is withdrawn
    // here before it dangles. A choice made in another catalogue view is left alone.
    if (SketchViewsController* views = _views ? _views() : nullptr;
        views != nullptr && views->CatalogueChoice() == this) {
        views->SetCatalogueChoice(nullptr);
    }
}

void SketchCatalogueView::Load(std::shared_ptr<const model::ModelFilePathProvider> paths,
                               model::SketchCatalogueFetch fetch) {
    // A view reads one package in its lifetime: further calls are ignored while the index is being
    // read and after it has arrived.
    if (_loading || _index) {
        return;
    }
    _loading = true;
    _paths = std::move(paths);
    _fetch = std::move(fetch);
    // The cache has to exist before the reads below start, because an answer can lead to a
    // workbook download through it. Its callbacks look up the message box service and status bar
    // when they are needed, as either may be absent.
    _cache = std::make_unique<catalogue::SketchParametricSymbolExcelCache>(
        _fetch,
        [alive = std::weak_ptr<bool>(_alive), boxes = _boxes](const std::string& variant) {
            if (alive.expired()) {
                return;
            }
            std::string text = shell::Localize(kVariantKeyExists);
            if (const auto at = text.find("{VARIANT}"); at != std::string::npos) {
                // The 9 is the length of "{VARIANT}". For a variant "M8" the placeholder gives way
                // to those two characters; a translation without the placeholder is shown
                // unchanged.
                text.replace(at, 9, variant);
            }
            if (auto* shown = boxes ? boxes() : nullptr) {
                shown->ShowError(text);
            }
        },
        // A workbook that cannot be fetched is told in the status bar of the workspace's window.
        [views = _views]() -> platform::IStatusBar* {
            const SketchViewsController* workspace = views ? views() : nullptr;
            return workspace != nullptr ? workspace->Services().StatusBarOrNull() : nullptr;
        });
    _status->clear();
    _status->setVisible(false);
    ShowLoading(true);
    InitialiseConfig();
    model::SketchCatalogueIndex::Read(_paths, model::AttributeSource::Default, _fetch,
                                      [this, alive = std::weak_ptr<bool>(_alive)](
                                          std::shared_ptr<const model::SketchCatalogueIndex> index) {
                                          if (!alive.expired()) {
                                              Loaded(std::move(index));
                                          }
                                      });
}

// Tries the configuration names in order through a function that calls itself from each answer.
// Every way out that leaves the view alive ends in ConfigurationSettled, since workbook reads wait
// for it and would otherwise never start.
void SketchCatalogueView::InitialiseConfig() {
    // The first of the names that the package holds; without one the interpreter keeps its own tables.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [this, alive = std::weak_ptr<bool>(_alive),
             weakNext = std::weak_ptr<std::function<void(std::size_t)>>(next)](std::size_t at) {
        if (alive.expired()) {
            return;
        }
        if (at >= std::size(kConfigurationNames) || !_paths) {
            ConfigurationSettled();
            return;
        }
        const auto request = _paths->AsOptionalConfig(_paths->GetDataPath() + kConfigurationNames[at]);
        // The request's callback owns the function for as long as the answer is outstanding; the
        // function itself holds just a weak reference, so no cycle remains.
        _fetch(request, [this, alive, at, url = request.Url, strong = weakNext.lock()](
                            std::optional<std::string> bytes, std::string) {
            if (alive.expired()) {
                return;
            }
            if (!bytes) {
                if (strong) {
                    (*strong)(at + 1);
                } else {
                    ConfigurationSettled();
                }
                return;
            }
            // A workbook that was fetched but cannot be used ends the search as well: its problem
            // is recorded and the next name is not tried. Refresh does nothing if the index is not
            // there yet, but the problem stays in the list and shows once it is.
            if (const auto problem = catalogue::LoadSymbolConfiguration(Bytes(*bytes))) {
                _problems.push_back(url + ": " + *problem);
                core::Logger().LogError(url + ": " + *problem);
                Refresh();
            }
            ConfigurationSettled();
        });
    };
    (*next)(0);
}

// Runs the action at once when the configuration is settled, else queues it. Actions still waiting
// when the view is destroyed are dropped unrun, which ReadDefinition's Once relies on to answer
// its caller.
void SketchCatalogueView::AfterConfiguration(std::function<void()> action) {
    if (_configurationSettled) {
        action();
    } else {
        _afterConfiguration.push_back(std::move(action));
    }
}

void SketchCatalogueView::ConfigurationSettled() {
    // The flag is set first, so an action that calls AfterConfiguration again runs directly. The
    // list is moved out before the loop, so nothing can alter it while it is walked.
    _configurationSettled = true;
    for (auto& action : std::exchange(_afterConfiguration, {})) {
        action();
    }
}

// Takes over the finished index. The tree is built before the icons are requested, because an icon
// that arrives at once already triggers a Refresh that shows it. Index problems are added behind
// those the configuration may have left.
void SketchCatalogueView::Loaded(std::shared_ptr<const model::SketchCatalogueIndex> index) {
    _loading = false;
    _index = std::move(index);
    _catalogue.Build(*_index);
    _problems.insert(_problems.end(), _index->Problems.begin(), _index->Problems.end());
    for (const std::string& problem : _index->Problems) {
        core::Logger().LogWarning("Sketch catalogue: " + problem);
    }
    LoadIcons();
    // Needed besides the refreshes of LoadIcons: an index without entries requests no icon, and
    // the loading display would otherwise stay.
    Refresh();
}

void SketchCatalogueView::LoadIcons() {
    for (const model::SketchCatalogueEntry& entry : _index->Entries) {
        // Counted before the request, since the answer may come inside Execute and take it off
        // again.
        ++_pendingIcons;
        SketchCatalogueItemImageLoader(entry.Location, _paths, _fetch,
                                       [this, alive = std::weak_ptr<bool>(_alive),
                                        line = entry.OriginalPath](std::optional<QImage> image) {
                                           if (alive.expired()) {
                                               return;
                                           }
                                           --_pendingIcons;
                                           if (image) {
                                               // The picture is fitted into 96 x 96 with its
                                               // proportions kept, so 200 x 100 becomes 96 x 48.
                                               // That is twice the list's icon size of 48.
                                               _icons[line] = image->scaled(96, 96, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation);
                                           }
                                           // Rebuilding the list for each icon would be costly, so
                                           // it happens at multiples of 64 and at the end. With
                                           // 130 requests out and the answers arriving afterwards,
                                           // the list is rebuilt at 128, 64 and 0 remaining.
                                           if (_pendingIcons == 0 || _pendingIcons % 64 == 0) {
                                               Refresh();
                                           }
                                       })
            .Execute();
    }
}

QImage SketchCatalogueView::KeyImage(const SketchCatalogueBaseItem& entry) const {
    const auto found = _icons.find(entry.OriginalPath);
    return found != _icons.end() ? found->second : QImage();
}

void SketchCatalogueView::ShowLoading(bool loading) {
    LoadingIndicator->setVisible(loading);
    LoadingPanel->setVisible(loading);
}

// Rows store keys rather than pointers, so a row whose entry is gone gives null instead of a
// dangling pointer.
SketchCatalogueBaseItem* SketchCatalogueView::EntryOf(const QListWidgetItem* row) const {
    if (row == nullptr) {
        return nullptr;
    }
    const std::string key = row->data(kKeyRole).toString().toStdString();
    // The back entry is told by its flag, not its key, and is returned directly. The cast is
    // needed because this method is const while callers get an entry they can change.
    if (row->data(kKeyRole + 1).toBool()) {
        return &const_cast<catalogue::SketchCatalogue&>(_catalogue).BackEntry();
    }
    return _catalogue.Find(key);
}

// Rebuilds messages and rows from the catalogue's state; without an index it leaves the loading
// display as it is. The old rows are deleted, so row pointers must not be kept across a call, and
// slots handling a row's own signal use RefreshLater instead.
void SketchCatalogueView::Refresh() {
    if (_index == nullptr) {
        return;
    }
    ShowLoading(false);
    NoFileFoundPanel->setVisible(!_index->RootFound);
    EmptyFilePanel->setVisible(_index->RootFound && _catalogue.EntryCount() == 0);
    QStringList status;
    if (catalogue::SketchCatalogueFolderItem* folder = _catalogue.CurrentFolder();
        folder != nullptr && folder->Loading) {
        status << SketchText("Sketches/Panel/TXT_LoadingFolder", QString::fromStdString(folder->Name));
    }
    for (const std::string& problem : _problems) {
        status << ProblemText(problem);
    }
    _status->setText(status.join('\n'));
    _status->setVisible(!status.isEmpty());

    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon backIcon = style()->standardIcon(QStyle::SP_FileDialogToParent);
    const QIcon question = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    const QIcon problemIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    _list->clear();
    for (SketchCatalogueBaseItem* entry : _catalogue.Shown()) {
        const bool back = entry == &_catalogue.BackEntry();
        const catalogue::SketchCatalogueFolderItem* folder = entry->AsFolder();
        const bool workbook = folder != nullptr && folder->IsExcelFolder;
        // Passing the list as parent also appends the row to it and gives it the ownership.
        auto* row = new QListWidgetItem(QString::fromStdString(entry->Name), _list);
        row->setData(kKeyRole, QString::fromStdString(entry->Key));
        row->setData(kKeyRole + 1, back);
        // The back entry and plain folders have fixed icons. Items and workbooks start with the
        // question mark, which their own picture replaces once it has been loaded; a problem
        // overrides whatever was chosen.
        QIcon icon = back ? backIcon : (folder != nullptr && !workbook ? folderIcon : question);
        if (!back && (folder == nullptr || workbook)) {
            if (const QImage image = KeyImage(*entry); !image.isNull()) {
                icon = QIcon(QPixmap::fromImage(image));
            }
        }
        if (!entry->Problem.empty()) {
            icon = problemIcon;
            row->setText(QString::fromStdString(entry->Name + "\n(cannot be used)"));
            row->setToolTip(QString::fromStdString(entry->Name + ": " + entry->Problem));
        } else {
            row->setToolTip(
                QString::fromStdString(entry->OriginalPath.empty() ? entry->Name : entry->OriginalPath));
        }
        row->setIcon(icon);
        const bool picked = entry->AsItem() != nullptr && entry->AsItem()->Selected();
        // Making the row current emits the change signal and so runs FollowCurrentRow, which needs
        // the row's key; this is why the data is set first.
        if (picked) {
            _list->setCurrentItem(row);
        }
        row->setSelected(picked);
    }
    // Brings the help button into line even when no row was picked after the list was cleared.
    FollowCurrentRow();
}

// An entry with a click action handles the press itself, and a folder it returns is a workbook
// still to be read. Other entries are items: pressing one selects it and starts create mode, or
// ends the mode if the catalogue says so.
void SketchCatalogueView::Press(SketchCatalogueBaseItem& entry) {
    if (entry.ClickAction) {
        if (catalogue::SketchCatalogueFolderItem* workbook = entry.ClickAction(entry)) {
            LoadWorkbook(*workbook);
        }
        RefreshLater();
        return;
    }
    catalogue::SketchCatalogueItem* item = entry.AsItem();
    if (item == nullptr || !entry.Problem.empty()) {
        return;
    }
    SketchViewsController* views = _views ? _views() : nullptr;
    SketchView* view = views != nullptr ? views->Current() : nullptr;
    // Checked before SelectItem, so that without a current view the catalogue's selection does not
    // change.
    if (view == nullptr) {
        return;
    }
    const catalogue::SketchCataloguePick pick = _catalogue.SelectItem(*item);
    if (pick.EndCreateMode) {
        views->Controller().DeactivateCreateMode();
    } else {
        // Path and choice are set before create mode starts, so they are in place for whatever the
        // activation sets off.
        view->CustomItemToLoadPath = pick.CustomItemToLoadPath;
        views->SetCatalogueChoice(this);
        views->Controller().ActivateCreateMode(pick.CreateType);
    }
    RefreshLater();
}

// Keeps the help button in step with the current row: enabled for items, disabled for folders, the
// back entry and no row at all.
void SketchCatalogueView::FollowCurrentRow() {
    SketchCatalogueBaseItem* entry = EntryOf(_list->currentItem());
    const bool item = entry != nullptr && entry->AsItem() != nullptr;
    _help->setEnabled(item);
    if (!item) {
        return;
    }
    // In help mode a click on the button opens the picture too; it shows a known picture at once.
    const auto known = _helpTexture.find(entry->OriginalPath);
    // A picture not fetched yet leaves a null image here; OpenMediaDialog fetches it on a click.
    _helpMedia->HelpImage = known != _helpTexture.end() ? known->second : QImage();
}

void SketchCatalogueView::ShowHelpPicture(const QImage& picture) {
    _helpMedia->HelpImage = picture;
    _helpMedia->OpenDialog();
}

// Opens the help picture, from memory if it was shown before. Otherwise it is fetched first and
// the dialog opens when the answer arrives, even if another row has become current meanwhile.
void SketchCatalogueView::OpenMediaDialog(const SketchCatalogueBaseItem& entry) {
    if (const auto known = _helpTexture.find(entry.OriginalPath); known != _helpTexture.end()) {
        ShowHelpPicture(known->second);
        return;
    }
    const QImage question = style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(128, 128).toImage();
    if (!_paths || !_fetch) {
        ShowHelpPicture(question);
        return;
    }
    // A variant's picture is its workbook's: the entry's location is the workbook's.
    SketchCatalogueItemImageLoader(entry.Path, _paths, _fetch, {},
                                   [this, alive = std::weak_ptr<bool>(_alive), line = entry.OriginalPath,
                                    question](std::optional<QImage> picture) {
                                       if (alive.expired()) {
                                           return;
                                       }
                                       const QImage shown = picture ? *picture : question;
                                       // The question mark is remembered too, so an entry without
                                       // a picture is not searched for again on later clicks.
                                       _helpTexture[line] = shown;
                                       ShowHelpPicture(shown);
                                   })
        .Execute();
}

void SketchCatalogueView::RefreshLater() {
    // The pressed row is rebuilt after its own signal.
    QMetaObject::invokeMethod(
        this, [this] { Refresh(); }, Qt::QueuedConnection);
}

// The callback keeps the folder's key, not the reference, and looks the folder up again when the
// workbook arrives; if it is no longer found as a folder, the definition is not added. The list is
// refreshed either way.
void SketchCatalogueView::LoadWorkbook(catalogue::SketchCatalogueFolderItem& folder) {
    AfterConfiguration(
        [this, path = _paths->AsOptionalConfig(folder.Path), line = folder.OriginalPath, key = folder.Key] {
            _cache->Download(path, line,
                             [this, alive = std::weak_ptr<bool>(_alive),
                              key](std::shared_ptr<catalogue::SymbolDesignerDefinition> definition) {
                                 if (alive.expired()) {
                                     return;
                                 }
                                 if (SketchCatalogueBaseItem* found = _catalogue.Find(key);
                                     found != nullptr && found->AsFolder() != nullptr) {
                                     _catalogue.AddVariants(*found->AsFolder(), *definition);
                                 }
                                 Refresh();
                             });
        });
}

std::string SketchCatalogueView::CustomItemToLoadPath() const {
    SketchViewsController* views = _views ? _views() : nullptr;
    return views != nullptr && views->Current() != nullptr ? views->Current()->CustomItemToLoadPath
                                                           : std::string();
}

// Turns a catalogue path into a file on this computer. On failure the result is empty and the
// problem says why; on success the problem is left untouched.
std::string SketchCatalogueView::LocalFile(const std::string& originalPath, std::string& problem) const {
    if (!_paths) {
        problem = "no package is open";
        return {};
    }
    const std::string location = _paths->GetLinkUrl(originalPath);
    std::string file = location;
    // A location that does not parse as a URI is used as a plain file path; one that does must
    // have the file scheme.
    if (const auto uri = shared::Uri::TryParse(location)) {
        if (!uri->IsFile()) {
            problem = "only OBJ models of a package on this computer can be placed";
            return {};
        }
        file = uri->LocalPath();
    }
    std::error_code error;
    // The overload with an error code does not throw for an unreadable path but answers false, so
    // that case ends as a missing file. A directory is refused as well.
    if (!std::filesystem::is_regular_file(file, error)) {
        problem = "the file " + file + " is not there";
        return {};
    }
    return file;
}

// Looks only at what the cache already holds and starts no read; null before Load has made the
// cache. ReadDefinition is the call that fetches.
std::shared_ptr<catalogue::SymbolDesignerDefinition> SketchCatalogueView::Definition(
    const std::string& originalPath) const {
    return _cache ? _cache->Get(originalPath) : nullptr;
}

void SketchCatalogueView::ReadDefinition(const std::string& originalPath, std::function<void()> done) {
    // `done` runs once: with the answer, or when the cache drops the request (it went before answering).
    struct Once {
        std::function<void()> call;
        void operator()() {
            // The call is emptied before it runs, so neither a nested call nor the destructor can
            // run it a second time.
            if (auto pending = std::exchange(call, nullptr)) {
                pending();
            }
        }
        ~Once() { (*this)(); }
    };
    // Shared by the callbacks below: when the last copy is destroyed without an answer, the
    // destructor still calls done. That can happen while the view is being destroyed, so done must
    // not count on a living view.
    auto once = std::make_shared<Once>();
    once->call = std::move(done);
    // LoadPackage may lead to Load, which makes the cache, hence the second test of the cache
    // right after. If there is still none, done runs at once and Definition gives null.
    if (!_cache && LoadPackage) {
        LoadPackage();
    }
    if (!_cache || !_paths || originalPath.empty()) {
        (*once)();
        return;
    }
    AfterConfiguration([this, once, originalPath] {
        _cache->Download(_paths->AsOptionalConfig(_paths->GetLinkUrl(originalPath)), originalPath,
                         [once](const std::shared_ptr<catalogue::SymbolDesignerDefinition>&) { (*once)(); });
    });
}

// Clears the selection right away, while the rows show it after the queued refresh, so this can be
// called from within a signal of the list.
void SketchCatalogueView::DeselectFiles() {
    _catalogue.DeselectFiles();
    RefreshLater();
}

}  // namespace qzr::sketches
