/*
 * Lets the user pick a template for a new drawing object, has the exporter make the drawing and
 * stores the result in that object. One service object answers both interfaces, the one that opens
 * this window and the one that shows a finished drawing as a PDF. The window starts disabled, is
 * filled when the template routine reports back, and closes once OK has started the creation
 * routine. From then on the work is done in callbacks with their own copies of the services,
 * because the window may be gone when they run. Service getters are asked at the moment of use.
 */
#include "output/ui/DrawingExportWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "core/time/DateTime.h"
#include "output/DrawingExport.h"
#include "pid/controller/PDFController.h"
#include "pid/export/SvgPdfWriter.h"
#include "platform/ServiceGetter.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/TreeManager.h"

namespace qzr::output {

using platform::Found;

namespace {

using Terms = shell::ScriptLocalization::App_DrawingExport;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Does nothing when there is no tree or the drawing has no parent, so callers need not check first
// whether the object is in a tree.
void RemoveFromTree(const DrawingWindowServices& services,
                    const std::shared_ptr<trees::DrawingObject>& drawing) {
    if (auto* tree = Found(services.Tree); tree != nullptr && drawing->Parent()) {
        tree->RemoveObject(drawing);
    }
}

// The progress dialog of a running creation: the texts and the bar, and whether the user cancelled.
class CreationProgress {
public:
    // The dialog is a child of the parent and also deletes itself on close. It can therefore
    // vanish before this object does, which is why it is held through a QPointer.
    explicit CreationProgress(QWidget* parent) : _dialog(new QProgressDialog(parent)) {
        _dialog->setObjectName("DrawingProgress");
        _dialog->setWindowTitle(Text(Terms::TXT_Progress()));
        _dialog->setLabelText(Text(Terms::TXT_ProgressText()));
        _dialog->setCancelButtonText(Text(Terms::TXT_Cancel()));
        // The bar counts thousandths, so even an advance of 0.005 moves it by 5.
        _dialog->setRange(0, 1000);
        _dialog->setMinimumDuration(0);
        // With auto close or auto reset on, reaching 1000 would hide or reset the dialog while the
        // creation may still be running. It stays until this object is destroyed.
        _dialog->setAutoClose(false);
        _dialog->setAutoReset(false);
        _dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(_dialog, &QProgressDialog::canceled, _dialog, [dialog = _dialog] {
            dialog->setLabelText(Text(Terms::TXT_Canceling()));
            core::Logger().Log("Drawing creation cancelled.");
        });
        _dialog->show();
    }
    ~CreationProgress() {
        if (_dialog) {
            _dialog->close();
        }
    }
    CreationProgress(const CreationProgress&) = delete;
    CreationProgress& operator=(const CreationProgress&) = delete;

    // The advance is the share done since the last call, not the total: calls with 0.25 and then
    // 0.5 put the bar at 250 and then at 750. False tells the caller that the user cancelled or
    // that the dialog is gone.
    bool Step(const std::string& text, float advance) {
        if (!_dialog || _dialog->wasCanceled()) {
            return false;
        }
        // An empty text moves the bar and keeps the label as it was.
        if (!text.empty()) {
            _dialog->setLabelText(QString::fromStdString(text));
        }
        // Capped so that the value stays inside the bar's range: 0.9 plus 0.2 gives 1000, not
        // 1100.
        _done = std::min(1.0F, _done + advance);
        _dialog->setValue(static_cast<int>(std::lround(_done * 1000.0F)));
        return true;
    }

private:
    QPointer<QProgressDialog> _dialog;
    float _done = 0.0F;
};

// Registered by raw pointer under both interfaces, so it has to live until both registrations are
// withdrawn; InstallDrawingExport sees to that.
class ExportWindowService final : public trees::IDrawingExportWindow, public trees::IDrawingViewer {
public:
    ExportWindowService(QWidget& parent, DrawingWindowServices services)
        : _parent(&parent), _services(std::move(services)) {}

    // True means that the window was opened, not that a drawing exists; that is settled later by
    // the user and the creation routine. False means that no exporter is there or the main window
    // has gone.
    bool Show(const std::shared_ptr<trees::DrawingObject>& drawing) override {
        auto* exporter = Found(_services.Drawings);
        if (exporter == nullptr || !_parent) {
            core::Logger().LogWarning("No drawings can be made before a model is loaded");
            return false;
        }
        // The pointer is dropped on purpose: the window belongs to its Qt parent and deletes
        // itself when closed.
        new DrawingExportWindow(_parent, drawing, exporter, _services);
        return true;
    }

    // Converts the SVG in memory and opens the result as a tab. The page size is taken from the
    // tree's drawing object with the same identifier; without a tree or a match, width and height
    // are passed on as 0.
    void ShowDrawing(const std::string& name, const core::Guid& identifier,
                     const std::vector<std::uint8_t>& svg) override {
        auto* pdfs = Found(_services.Pdfs);
        if (pdfs == nullptr) {
            core::Logger().LogWarning("No view shows the drawing " + name);
            return;
        }
        auto* tree = Found(_services.Tree);
        double width = 0.0;
        double height = 0.0;
        if (tree != nullptr) {
            if (const auto object = tree->FindObject<trees::DrawingObject>(
                    [&](const trees::DrawingObject& o) { return o.Drawing.Identifier == identifier; })) {
                width = object->Drawing.PageWidth;
                height = object->Drawing.PageHeight;
            }
        }
        // Covers the conversion and the opening of the tab, so a standard exception from either
        // becomes an error box instead of leaving through the interface.
        try {
            core::Logger().Log("Started: PDF creation");
            std::vector<std::uint8_t> pdf = pid::WriteSvgAsPdf(svg, width, height);
            core::Logger().Log("Finished: PDF creation");
            pdfs->OpenPDF(std::move(pdf), name, interaction::TabViewType::DrawingSvg, nullptr, identifier,
                          std::nullopt, nullptr);
        } catch (const std::exception& error) {
            if (auto* boxes = Found(_services.Boxes)) {
                boxes->ShowError(core::Format(Terms::TXT_CannotBeShown(), name, std::string(error.what())));
            }
        }
    }

private:
    QPointer<QWidget> _parent;
    DrawingWindowServices _services;
};

}  // namespace

DrawingExportWindow::DrawingExportWindow(QWidget* parent, std::shared_ptr<trees::DrawingObject> drawing,
                                         DrawingExport* exporter, DrawingWindowServices services)
    : QWidget(parent, Qt::Dialog),
      _drawing(std::move(drawing)),
      _exporter(exporter),
      _services(std::move(services)) {
    setObjectName("DrawingExportWindow");
    // Code that may run after close() must not use this window directly, so the callbacks below
    // work with a QPointer or with copies.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(Terms::TXT_Title()));
    auto* layout = new QVBoxLayout(this);
    // The note says what the drawing shows: the objects whole, or what of them lies in the clipping volume.
    const bool clipped = _exporter != nullptr && _exporter->ClipBounds().has_value();
    auto* note =
        new QLabel(Text(clipped ? Terms::TXT_InsideClippingVolume() : Terms::TXT_WholeObjects()), this);
    note->setObjectName(clipped ? "VolumeText" : "VolumeText2");
    layout->addWidget(note);
    auto* title = new QLabel(Text(Terms::TXT_Template()), this);
    layout->addWidget(title);
    _list = new QListWidget(this);
    _list->setObjectName("DrawingTemplates");
    title->setBuddy(_list);
    layout->addWidget(_list);
    _selectedOnly = new QCheckBox(Text(Terms::TXT_SelectedObjectsOnly()), this);
    _selectedOnly->setObjectName("UseSelectObjectsOnly");
    _selectedOnly->setChecked(true);
    layout->addWidget(_selectedOnly);
    _singleObjects = new QCheckBox(Text(Terms::TXT_SingleObjects()), this);
    _singleObjects->setObjectName("UseSingleObjects");
    _singleObjects->setChecked(false);
    // Hidden and unchecked, so a user cannot change it and OkButtonClick reads false.
    _singleObjects->hide();
    layout->addWidget(_singleObjects);
    _colors = new QCheckBox(Text(Terms::TXT_Colors()), this);
    _colors->setObjectName("UseColors");
    _colors->setChecked(true);
    layout->addWidget(_colors);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    _ok = new QPushButton(Text(Terms::TXT_Ok()), this);
    _ok->setObjectName("OkButton");
    _ok->setDefault(true);
    auto* cancel = new QPushButton(Text(Terms::TXT_Cancel()), this);
    cancel->setObjectName("CancelButton");
    buttons->addWidget(_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(_ok, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(_list, &QListWidget::itemDoubleClicked, this, [this] { OkButtonClick(); });
    // Disabled until the template file has been read.
    setEnabled(false);
    resize(360, 320);
    show();

    QPointer<DrawingExportWindow> self(this);
    // A strong reference apart from the window's own, so the object can still be taken out of the
    // tree if the window goes while the message box is open.
    auto drawingObject = _drawing;
    core::ExecutionController::StartRoutine(_exporter->LoadTemplates(
        [self, drawingObject](std::optional<std::vector<drawings::DrawingTemplate>> templates,
                              std::string message) {
            if (!self) {
                return;
            }
            if (templates) {
                self->SetTemplates(std::move(*templates));
                return;
            }
            // Runs at once, or when the message box is dismissed. The window may have gone by
            // then, so the services are copied and the drawing is removed first, whether or not
            // there is still a window to close.
            const auto closed = [self, drawingObject, services = self->_services] {
                RemoveFromTree(services, drawingObject);
                if (self) {
                    self->close();
                }
            };
            if (auto* boxes = Found(self->_services.Boxes)) {
                std::string text = Terms::TXT_MissingTemplateFile();
                // The routine's message replaces the six characters of the placeholder. A
                // localized text without the placeholder is shown unchanged.
                if (const auto at = text.find("{FILE}"); at != std::string::npos) {
                    text.replace(at, 6, message);
                }
                boxes->ShowMessage(text, Terms::TXT_Warning(), closed);
            } else {
                closed();
            }
        }));
}

// Row n of the list stands for _templates[n], and OkButtonClick relies on it. Sorting or filtering
// the list alone would make it create the wrong drawing.
void DrawingExportWindow::SetTemplates(std::vector<drawings::DrawingTemplate> templates) {
    _templates = std::move(templates);
    _list->clear();
    for (const drawings::DrawingTemplate& entry : _templates) {
        _list->addItem(QString::fromStdString(entry.Name));
    }
    if (!_templates.empty()) {
        _list->setCurrentRow(0);
    }
    // Without templates OK stays disabled while the window itself is enabled, so the user can
    // still cancel.
    _ok->setEnabled(!_templates.empty());
    setEnabled(true);
}

void DrawingExportWindow::OkButtonClick() {
    const int row = _list->currentRow();
    // The row is -1 when no template is current; the window then stays open and nothing is
    // started.
    if (row < 0 || row >= static_cast<int>(_templates.size())) {
        return;
    }
    DrawingRequest request;
    request.Name = _drawing->Name();
    request.Template = _templates[static_cast<std::size_t>(row)];
    request.SelectedObjectsOnly = _selectedOnly->isChecked();
    request.UseColors = _colors->isChecked();
    const bool singleObjects = _singleObjects->isChecked();
    // Placed under this window's parent, because this window closes below and would take a child
    // dialog with it. It is shared because both callbacks use it.
    auto progress = std::make_shared<CreationProgress>(parentWidget());
    // Weak, so that the running creation does not keep a deleted drawing alive; its result is then
    // dropped.
    std::weak_ptr<trees::DrawingObject> weak = _drawing;
    // Copied out before the call below, which moves the request away. Reading the request in the
    // lambda's captures would depend on the order in which the arguments are evaluated.
    const std::string templateName = request.Template.Name;
    const bool selectedOnly = request.SelectedObjectsOnly;
    const bool colors = request.UseColors;
    core::ExecutionController::StartRoutine(_exporter->CreateDrawing(
        std::move(request),
        [progress](const std::string& text, float advance) { return progress->Step(text, advance); },
        [progress, weak, templateName, selectedOnly, singleObjects, colors, services = _services](
            std::optional<DrawingOutcome> outcome, std::string message) mutable {
            // Gives up this callback's share before any message appears. The reporting callback
            // holds the other one, and the dialog closes when both are released.
            progress.reset();
            const auto drawing = weak.lock();
            if (!drawing) {
                return;
            }
            // No outcome has two meanings, told apart by the message: with a text the creation
            // failed and the user is told, without one the object is taken out of the tree.
            if (!outcome) {
                if (!message.empty()) {
                    // The page could not be had: the drawing stays, without content.
                    if (auto* boxes = Found(services.Boxes)) {
                        boxes->ShowError(core::Format(Terms::TXT_CannotBeMade(), drawing->Name(), message));
                    }
                } else {
                    RemoveFromTree(services, drawing);
                }
                return;
            }
            trees::Drawing& record = drawing->Drawing;
            // Cleared for all save types first, so that no part of an earlier drawing survives
            // beside the new ones.
            record.Content.clear();
            for (auto& [key, png] : outcome->Result.Png) {
                record.Content[trees::DrawingSaveType::Png].insert_or_assign(key, std::move(png));
            }
            const std::string& svg = outcome->Result.Svg;
            record.Content[trees::DrawingSaveType::Svg].insert_or_assign(
                trees::Drawing::WholePart, std::vector<std::uint8_t>(svg.begin(), svg.end()));
            record.TemplateName = templateName;
            record.UseWholeModel = selectedOnly;
            record.UseSingleObjects = singleObjects;
            record.UseColors = colors;
            record.PageWidth = outcome->Result.PageWidth;
            record.PageHeight = outcome->Result.PageHeight;
            record.Bearing = 0.0;
            record.LastUpdate = core::DateTime::UtcNow().ToString("o");
            record.Objects = std::move(outcome->Objects);
            // These calls follow the filling of the record, so whatever they trigger finds the new
            // content and page size.
            drawing->SetPendingChanges(true);
            drawing->SetShowQuickActionPanel(true);
            drawing->DefaultAction();
        }));
    close();
}

// OK closes the window without this removal, so the object stays in the tree while its drawing is
// being made.
void DrawingExportWindow::CancelButtonClick() {
    RemoveFromTree(_services, _drawing);
    close();
}

// The registry gets raw pointers, and the returned handle keeps the objects behind them alive.
// Dropping its last copy ends the registrations.
std::shared_ptr<void> InstallDrawingExport(QWidget& parent, DrawingWindowServices services) {
    auto service = std::make_shared<ExportWindowService>(parent, std::move(services));
    auto files = std::make_shared<DrawingFileWriter>();
    core::InstanceLocator::RegisterInstance<trees::IDrawingExportWindow>(service.get(), true);
    core::InstanceLocator::RegisterInstance<trees::IDrawingViewer>(service.get(), true);
    core::InstanceLocator::RegisterInstance<trees::IDrawingFileWriter>(files.get(), true);
    // The deleter ignores its argument and frees nothing itself. It unregisters all three
    // interfaces while its captures still hold the objects, which are destroyed afterwards
    // together with the deleter.
    return std::shared_ptr<void>(service.get(), [service, files](void*) {
        core::InstanceLocator::UnregisterInstance<trees::IDrawingExportWindow>(service.get());
        core::InstanceLocator::UnregisterInstance<trees::IDrawingViewer>(service.get());
        core::InstanceLocator::UnregisterInstance<trees::IDrawingFileWriter>(files.get());
    });
}

}  // namespace qzr::output
