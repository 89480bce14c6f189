#pragma once

// The report tabs over the 3D view, installed for the window's run.

#include <memory>

#include "output/ui/ReportTabController.h"

class QWidget;

namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction

namespace qzr::output {

// Makes the report tabs over the view and registers them.
std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, ReportViewServices services);
// The same, with the report views joined to the program: the 3D view's selection and camera fitting, its
// highlight, the message boxes and the report creator of the open model.
std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, interaction::Selection* selection,
                                                      interaction::CameraFittingController* fitting);

}  // namespace qzr::output
