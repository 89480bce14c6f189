#pragma once

// Opens P&ID sheets as views in tabs: downloads a sheet's file, makes its view, has the view read it,
// switches between open sheets, adds further sheets as background tabs, runs the callbacks callers attach
// to an opening (lowest priority first, equal priorities in the order they came), and fits a sheet into
// its view once after it was opened. It also hands a sheet's file to the PDF export and reads symbol files
// into the current sheet.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "model/files/PriorityQueue.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/SheetViewServices.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/ViewerServices.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::pid {

struct CustomSymbolItem;
class SorviPidRepository;
class SorviPidTabController;
class SorviPidView;

// Raised with the view that became the current one.
using PIDViewLoadedEvent = core::Event<SorviPidView*>;

class ViewLoadManager final : public engine::Component {
public:
    using Callback = std::function<void()>;
    // Receives a downloaded file; no data when the download failed.
    using DataCallback = std::function<void(const shared::ChunkedData& data)>;
    // The term of the box that tells that a sheet or symbol file could not be read; "{FILE}" is its name.
    static constexpr const char* CouldNotOpenTerm =
        "ControllerScripts/SorviPid/SorviPidController/TXT_SVGFileCouldntBeOpened";
    static constexpr const char* OpenRelatedTitle = "Open related drawings?";
    // The priority of every callback this class queues.
    static constexpr float DefaultPriority = 10.0F;

    // Errors and questions go to `services`' boxes; downloads and reads run on its executor.
    explicit ViewLoadManager(ViewerServices services);

    // The sheet of the active view, or none.
    const std::shared_ptr<DrawingElement>& Current() const { return _current; }
    PIDViewLoadedEvent OnSorviPidChanged;

    // The views it makes reach `views` (their elements get their ids from its stores).
    void SetServices(SorviPidRepository* repository, SorviPidTabController* tabController,
                     std::shared_ptr<const model::ModelFilePathProvider> paths, engine::Camera* camera,
                     SheetViewServices views);
    SorviPidRepository* Repository() const { return _sorviPidRepository; }

    void OpenPid(const std::shared_ptr<DrawingElement>& pid, Callback callback,
                 std::optional<bool> setExplicitFit);
    void OpenPid(const std::string& pidPath, Callback callback);
    void Open(const std::vector<std::shared_ptr<DrawingElement>>& drawings, std::optional<bool> explicitFit);
    void OpenAllPids(const std::vector<ElementIdentifier>& uids);
    void OpenInBackground(const std::vector<std::shared_ptr<DrawingElement>>& pidToOpenTabs,
                          std::optional<bool> explicitFit);
    void SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& uids, bool zoomToSelection);
    // Asks whether to open the sheets of the elements; `message` holds "{0}" for their number.
    void AskOpenRelated(const std::vector<ElementIdentifier>& elements, const std::string& message);
    // Makes sure the sheet is open, then hands a fresh download of its file to `callback`; not called when
    // no view could be made.
    void PdfOpenPid(const std::shared_ptr<DrawingElement>& pid, DataCallback callback);
    // Symbol files are small drawings: a larger file is refused before it is read.
    static constexpr std::size_t MaxSymbolFileBytes = 4U * 1024U * 1024U;
    // Reads a symbol file into the current view for the symbol; nothing without a current view.
    void OpenPidForCustomSymbol(const platform::RequestPath& pid, Callback callback,
                                std::shared_ptr<CustomSymbolItem> customSymbolItem);
    void LoadPid(const platform::RequestPath& pidPath, DataCallback callback);
    void RegisterCallback(const std::shared_ptr<DrawingElement>& pid, Callback callback, float priority);
    void SetFit(const std::shared_ptr<DrawingElement>& pid, std::optional<bool> shouldFit);
    bool IsPidCurrentlyLoading(const std::shared_ptr<DrawingElement>& pid) const;
    // Drops the sheet's opening that still downloads (its tab was closed): no view, tab or callback
    // comes of it.
    void CancelOpening(const std::shared_ptr<DrawingElement>& pid);
    void CancelAllOpenings();
    void SwitchTo(const std::shared_ptr<DrawingElement>& pid);
    SorviPidView* CurrentView() const;
    std::shared_ptr<DrawingElement> GetCurrentOpenPid() const;
    std::vector<std::shared_ptr<DrawingElement>> GetAllOpenPids() const;
    void DeactivateAllViews();
    void JumpToElements(const std::shared_ptr<DrawingElement>& pid,
                        const std::vector<ElementIdentifier>& elements);
    void TryExecuteFit(const std::shared_ptr<DrawingElement>& pid);
    void OnOpenFinish(const std::shared_ptr<DrawingElement>& pid);
    platform::RequestPath GetDownloadPath(const DrawingElement& pid) const;
    static void SetViewActive(SorviPidView& view, bool isEnable);

    // Called with each new view before it reads its sheet (the controller's shared settings).
    std::function<void(SorviPidView&)> InitView;

protected:
    void OnDestroy() override;

private:
    using Key = std::shared_ptr<const DrawingElement>;
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };

    // An opening that downloads. A finished one shows its sheet only where the user still waits for it:
    // its tab is the selected one, or (a sheet without a tab yet) the selection has not changed since the
    // opening began. Otherwise the sheet's tab stays (or comes) in the background without a view.
    struct Pending {
        bool Wanted = true;
        // Shown whatever tab is selected (the PDF export opens the sheet it prints).
        bool Foreground = false;
        PidTab SelectedAtStart;
        // Tells a cancelled opening's late download from that of a later opening of the same sheet.
        std::uint64_t Generation = 0;
    };

    void Download(const std::shared_ptr<DrawingElement>& pid, bool foreground,
                  std::function<void(bool)> finished);
    bool ShowsWhenFinished(const std::shared_ptr<DrawingElement>& pid, const Pending& pending) const;
    void CreateView(const std::shared_ptr<DrawingElement>& pid, std::uint64_t generation,
                    const shared::ChunkedData& data, const std::string& downloadError,
                    std::function<void(bool)> finished);
    void ShowReadError(const std::string& fileName, const std::string& message) const;
    // Downloads the sheet and makes its view; then the factory's handling of shared ids and the callbacks.
    void DownloadAndFinish(const std::shared_ptr<DrawingElement>& pid, std::function<void()> then,
                           bool foreground = false);

    std::shared_ptr<DrawingElement> _current;
    std::map<Key, Pending, KeyLess> _pendingViewsCurrentlyLoading;
    // The callbacks waiting for each sheet, lowest priority first, equal priorities in the order they came.
    std::map<Key, model::PriorityQueue<float, Callback>, KeyLess> _callbacks;
    std::map<Key, bool, KeyLess> _fitOnOpen;
    std::uint64_t _openings = 0;
    ViewerServices _services;
    SorviPidRepository* _sorviPidRepository = nullptr;
    SorviPidTabController* _sorviPidTabController = nullptr;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    engine::Camera* _camera = nullptr;
    SheetViewServices _views;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::pid
