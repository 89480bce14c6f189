#pragma once

// The window in which a new drawing is made: it lists the package's drawing templates (in the order of
// the template file), offers "Selected objects only" and "Colours", and on OK creates the drawing of the
// chosen objects with a progress dialog that can cancel it. The drawing goes into the new drawing object,
// which then shows it; Cancel, a cancelled or impossible creation and a missing template file take the
// object out of the tree again.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "output/drawings/DrawingTemplate.h"
#include "trees/DrawingObject.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qzr::pid {
class PDFController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::output {

class DrawingExport;

// What the drawing windows and the view of drawings work with, each asked when it is needed (null while it
// is not there: the window then leaves the tree as it is and says nothing, no window or view opens).
struct DrawingWindowServices {
    // The user object tree, from which a drawing that was not made goes again.
    std::function<trees::TreeManager*()> Tree;
    std::function<platform::IMessageBoxService*()> Boxes;
    // The drawings of the open model, and the PDF tabs that show them.
    std::function<DrawingExport*()> Drawings;
    std::function<pid::PDFController*()> Pdfs;
};

class DrawingExportWindow final : public QWidget {
public:
    // Shows the window for the new drawing object (its templates once they are read).
    DrawingExportWindow(QWidget* parent, std::shared_ptr<trees::DrawingObject> drawing,
                        DrawingExport* exporter, DrawingWindowServices services);

    void SetTemplates(std::vector<drawings::DrawingTemplate> templates);
    void OkButtonClick();
    void CancelButtonClick();

private:
    std::shared_ptr<trees::DrawingObject> _drawing;
    DrawingExport* _exporter;
    DrawingWindowServices _services;
    std::vector<drawings::DrawingTemplate> _templates;
    QListWidget* _list;
    QCheckBox* _selectedOnly;
    QCheckBox* _singleObjects;
    QCheckBox* _colors;
    QPushButton* _ok;
};

// Registers the window as the tree's `trees::IDrawingExportWindow` (windows under `parent`), the view of
// drawings as `trees::IDrawingViewer` and their PDF and DXF forms as `trees::IDrawingFileWriter`; what it
// returns keeps them registered.
std::shared_ptr<void> InstallDrawingExport(QWidget& parent, DrawingWindowServices services);

}  // namespace qzr::output
