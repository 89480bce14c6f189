#include "api/ui/QrTabButtonController.h"

#include <QBoxLayout>
#include <QEvent>

#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::api {

namespace {

using Terms = shell::ScriptLocalization::UIScripts_QRDecode_QRDecodeController;

}  // namespace

QrTabButtonController::QrTabButtonController(QWidget* canvas, QrScannerServices services)
    : shell::GenericTabButtonController(TabKey(), core::MessageType::QRDecodeView,
                                        shell::TabViewType::QRDecodeView, canvas, {}),
      _services(std::move(services)) {
    TabClosed = [this] { delete _scanner.data(); };
}

std::string QrTabButtonController::TabKey() {
    return Terms::TXT_QrCodeTab();
}

engine::SceneObject* QrTabButtonController::CreateView() {
    engine::SceneObject* view = engine::SceneObject::Create("QRDecodeView", &sceneObject());
    if (MainCanvas != nullptr) {
        delete _scanner.data();
        _scanner = new QrScannerView(MainCanvas, _services);
        if (MainCanvas->layout() == nullptr) {
            auto* layout = new QVBoxLayout(MainCanvas);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        MainCanvas->layout()->addWidget(_scanner);
        _scanner->OnBeforeQrCodeExecution.Subscribe([this] { Close(); });
        _scanner->OnCancel.Subscribe([this] { Close(); });
    }
    return view;
}

void QrTabButtonController::Close() {
    if (shell::TabButtonController* tabs = shell::TabButtonController::Instance()) {
        tabs->CloseTab(shell::TabInfo(tabViewType, tabButtonKey));
        tabs->SwitchTo3DTab();
    }
}

QrTabButtonController* InstallQrScanner(QWidget& view, QrScannerServices services,
                                        shell::CommandTable& commands) {
    auto* canvas = new QWidget(&view);
    canvas->setObjectName("QrScannerCanvas");
    canvas->setAutoFillBackground(true);
    auto* controller = engine::SceneObject::Create("QrTabButton")
                           ->AddComponent<QrTabButtonController>(canvas, std::move(services));
    // The canvas covers the view while the tab is in front.
    canvas->setGeometry(view.rect());
    struct Fitter final : QObject {
        Fitter(QWidget* watched, QWidget* canvas) : QObject(canvas), Canvas(canvas) {
            watched->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize && Canvas != nullptr) {
                Canvas->setGeometry(static_cast<QWidget*>(watched)->rect());
            }
            return QObject::eventFilter(watched, event);
        }
        QPointer<QWidget> Canvas;
    };
    new Fitter(&view, canvas);
    const engine::Ref<QrTabButtonController> tab(controller);
    commands.Set(interaction::UIID::QRDecodeView, [tab] {
        if (QrTabButtonController* open = tab.Get()) {
            open->OnOpenView();
            if (open->MainCanvas != nullptr) {
                open->MainCanvas->raise();
            }
        }
    });
    return controller;
}

}  // namespace qzr::api
