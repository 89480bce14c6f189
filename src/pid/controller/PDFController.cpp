#include "pid/controller/PDFController.h"

#include <algorithm>
#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Format.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/repositories/DrawingClickAreas.h"
#include "pid/view/PdfDocument.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::pid {

namespace {

bool SameTab(const PdfTab& a, const PdfTab& b) {
    return a.IsDocument == b.IsDocument &&
           model::SerializationModel::DrawingElementPtrEqual()(a.Drawing, b.Drawing);
}

std::string NameOf(const PdfTab& tab) {
    return tab.Drawing ? tab.Drawing->OriginalOrCurrentFileName() : std::string();
}

core::ModeType ModeOf(const PdfTab& tab) {
    return tab.IsDocument ? core::ModeType::DocumentMode : core::ModeType::DrawingMode;
}

std::optional<model::elements::ElementIdentifier> ResolveThreeD(const core::Guid& guid) {
    const auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    model::elements::ElementIdentifier id;
    if (master != nullptr && master->GetThreeDElementStorage().TryGetElementStorageIdentifier(guid, id)) {
        return id;
    }
    return std::nullopt;
}

// Downloads a file and hands its bytes to `done`, or the downloader's error text to `failed`.
core::Routine Download(std::shared_ptr<platform::IFileDownloader> downloader, platform::RequestPath path,
                       std::function<void(std::vector<std::uint8_t>)> done,
                       std::function<void(const std::string&)> failed) {
    downloader->Init(std::make_shared<platform::RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if (error && !error->empty()) {
        failed(*error);
        co_return;
    }
    const auto buffer = downloader->Buffer();
    done(buffer ? buffer->ToArray() : std::vector<std::uint8_t>());
}

// Polls the drawing program each frame until it has read the document, then hands it to `opened`, or the
// cause it could not be read to `failed`.
core::Routine ReadDocument(std::shared_ptr<PdfDocument::Opening> opening,
                           std::function<void(std::shared_ptr<PdfDocument>)> opened,
                           std::function<void(const std::string&)> failed) {
    for (;;) {
        std::unique_ptr<PdfDocument> document;
        std::string error;
        try {
            document = opening->Poll();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            failed(error);
            co_return;
        }
        if (document != nullptr) {
            opened(std::move(document));
            co_return;
        }
        co_yield nullptr;
    }
}

}  // namespace

PDFController::PDFController() = default;
PDFController::~PDFController() = default;

void PDFController::Awake() {
    core::InstanceLocator::RegisterInstance<PDFController>(this, true);
}

void PDFController::OnDestroy() {
    for (const core::RoutineHandle& load : _loads) {
        core::ExecutionController::StopRoutine(load);
    }
    _loads.clear();
    SetTabBar(nullptr);
    core::InstanceLocator::UnregisterInstance<PDFController>(this);
}

void PDFController::SetServices(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                std::shared_ptr<const model::ModelFilePathProvider> paths,
                                engine::Camera* camera) {
    _downloaders = std::move(downloaders);
    _paths = std::move(paths);
    _camera = camera;
}

void PDFController::SetTabBar(IPdfTabBar* tabBar) {
    if (_tabBar != nullptr) {
        _tabBar->OnPdfTabChanged.Unsubscribe(_changedToken);
        _tabBar->OnPdfTabClosed.Unsubscribe(_closedToken);
    }
    _tabBar = tabBar;
    if (_tabBar != nullptr) {
        _changedToken =
            _tabBar->OnPdfTabChanged.Subscribe([this](const std::optional<PdfTab>& tab) { Show(tab); });
        _closedToken = _tabBar->OnPdfTabClosed.Subscribe([this](const PdfTab& tab) { Close(tab); });
    }
}

void PDFController::OpenDrawing(const std::shared_ptr<DrawingElement>& drawing, std::optional<core::Guid>,
                                std::function<void(bool)> opened) {
    Open(PdfTab{false, drawing}, std::move(opened));
}

void PDFController::OpenDocument(const std::shared_ptr<DrawingElement>& document,
                                 std::function<void(bool)> opened) {
    Open(PdfTab{true, document}, std::move(opened));
}

PdfDrawingView* PDFController::Find(const PdfTab& tab) const {
    const auto found =
        std::find_if(_views.begin(), _views.end(), [&](PdfDrawingView* v) { return SameTab(v->Tab(), tab); });
    return found != _views.end() ? *found : nullptr;
}

std::vector<PdfDrawingView*> PDFController::Views() const {
    return _views;
}

PdfDrawingView* PDFController::GetPdfViewer() const {
    return _shown;
}

void PDFController::Open(PdfTab tab, std::function<void(bool)> opened) {
    const auto report = [opened](bool ok) {
        if (opened) {
            opened(ok);
        }
    };
    if (!tab.Drawing || _downloaders == nullptr || _paths == nullptr || _camera == nullptr) {
        report(false);
        return;
    }
    if (Find(tab) != nullptr) {
        if (_tabBar != nullptr) {
            _tabBar->AddTab(tab, true);
        }
        report(true);
        return;
    }
    const std::string fileName = tab.Drawing->OriginalOrCurrentFileName();
    const platform::RequestPath path =
        tab.IsDocument ? _paths->GetDocumentPdfFilePath(fileName) : _paths->GetDrawingPdfFilePath(fileName);
    const auto fail = [tab, report](const std::string& cause) {
        const std::string text = core::Format(LocalizeTerm(OpenErrorTerm), NameOf(tab), cause);
        core::Logger().LogError(text);
        if (auto* boxes = core::InstanceLocator::Resolve<ISorviPidMessageBoxes>()) {
            boxes->ShowError(text);
        }
        report(false);
    };
    const auto show = [this, tab, report, fileName](std::shared_ptr<PdfDocument> document,
                                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
        if (Find(tab) != nullptr) {
            report(true);
            return;
        }
        PdfDrawingView* view = PdfDrawingView::Instantiate(sceneObject(), tab, std::move(document),
                                                           std::move(bytes), *_camera, _openUrl);
        view->SetShown(false);
        _views.push_back(view);
        if (!tab.IsDocument) {
            // The companion is optional: without one the drawing simply has no areas.
            _loads.push_back(core::ExecutionController::StartRoutine(DrawingClickAreas::LoadXmlFile(
                _paths->GetDrawingXmlFilePath(fileName), *_downloaders, [this, tab](const std::string& xml) {
                    if (PdfDrawingView* open = Find(tab)) {
                        try {
                            open->SetClickAreas(xml, ResolveThreeD);
                        } catch (const std::exception& e) {
                            core::Logger().LogWarning("The XML companion of the drawing " + NameOf(tab) +
                                                      " is left out: " + e.what());
                        }
                    }
                })));
        }
        if (_tabBar != nullptr) {
            _tabBar->AddTab(tab, true);
        } else {
            Show(tab);
        }
        report(true);
    };
    // The drawing program reads the document beside the window's frames.
    const auto done = [this, tab, report, fail, show](std::vector<std::uint8_t> bytes) {
        if (Find(tab) != nullptr) {
            report(true);
            return;
        }
        std::shared_ptr<PdfDocument::Opening> opening;
        try {
            opening = std::make_shared<PdfDocument::Opening>(bytes, NameOf(tab));
        } catch (const std::exception& e) {
            fail(e.what());
            return;
        }
        auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        _loads.push_back(core::ExecutionController::StartRoutine(ReadDocument(
            opening, [show, kept](std::shared_ptr<PdfDocument> document) { show(std::move(document), kept); },
            fail)));
    };
    _loads.push_back(
        core::ExecutionController::StartRoutine(Download(_downloaders->Create(), path, done, fail)));
}

void PDFController::Show(const std::optional<PdfTab>& tab) {
    PdfDrawingView* next = tab ? Find(*tab) : nullptr;
    for (PdfDrawingView* view : _views) {
        if (view != next) {
            view->SetShown(false);
        }
    }
    _shown = next;
    if (next != nullptr) {
        next->SetShown(true);
    }
    if (_camera != nullptr) {
        _camera->setEnabled(next != nullptr);
    }
    auto* state = core::GuiStateHandler::Instance();
    if (state == nullptr) {
        return;
    }
    const auto mode = state->GetValue<core::ModeType>(core::ConfigKey::Mode);
    if (next != nullptr) {
        state->Set(core::ConfigKey::Mode, ModeOf(next->Tab()));
    } else if (mode == core::ModeType::DrawingMode || mode == core::ModeType::DocumentMode) {
        state->Set(core::ConfigKey::Mode, core::ModeType::Default3DViewer);
    }
}

void PDFController::Update() {
    _loads.erase(std::remove_if(_loads.begin(), _loads.end(),
                                [](const core::RoutineHandle& h) {
                                    const auto* executor = core::ExecutionController::Instance();
                                    return executor == nullptr || !executor->IsRunning(h);
                                }),
                 _loads.end());
    // Another tab's handlers may set their own mode after this one's; the shown page keeps its own.
    if (_shown != nullptr) {
        if (auto* state = core::GuiStateHandler::Instance()) {
            const core::ModeType wanted = ModeOf(_shown->Tab());
            if (state->GetValue<core::ModeType>(core::ConfigKey::Mode) != wanted) {
                state->Set(core::ConfigKey::Mode, wanted);
            }
        }
    }
}

void PDFController::Close(const PdfTab& tab) {
    PdfDrawingView* view = Find(tab);
    if (view == nullptr) {
        return;
    }
    if (_shown == view) {
        Show(std::nullopt);
    }
    _views.erase(std::find(_views.begin(), _views.end(), view));
    engine::Destroy(&view->sceneObject());
}

}  // namespace qzr::pid
