#pragma once

// The work card panel: a picker of the cards meant for this device (an empty entry first), the chosen
// card's description, and its commands: go to the card's report, show the report's objects in the 3D
// view, and send the custom attribute changes by mail. Choosing a card colours the model by its custom
// attribute and puts its attributes first in the attribute panel.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/files/AttributeSource.h"
#include "output/reports/WorkcardRepository.h"
#include "output/ui/ImageLoader.h"
#include "platform/IBrowserClientServices.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qzr::output {

class WorkcardViewController final : public QWidget {
public:
    static constexpr const char* _textNoReportPreset = "Select a report";

    // What the panel does outside itself, joined to the program by its installer.
    struct Services {
        // Shows the open report of that name, or generates it in a new tab; false when the package has no
        // definition of that name.
        std::function<bool(const std::string& report)> GoToReport;
        // Opens the report definition selection.
        std::function<void()> OpenReportSelection;
        // Generates the report of that name and shows all its objects in the 3D view; false as above.
        std::function<bool(const std::string& report)> ShowReportInModel;
        // Colours the model by the custom attribute of that name; an empty name ends the colouring.
        std::function<void(const std::string& colorMode)> ColorBy;
        std::function<void(const std::vector<std::string>& keys)> SetPriorityAttributes;
        // A value of the source's MetaConfiguration ("Workcard_Header", "WorkcardMail_To", ...).
        std::function<std::optional<std::string>(const std::string& key)> Meta;
        // The text of the user's custom attribute changes.
        std::function<std::string()> ChangesetText;
        std::function<void(const std::string& text)> ShowInformation;
        std::function<void(const std::string& url)> OpenUrl;
        // The streaming instance's browser client, none on a desktop.
        std::function<platform::IBrowserClientServices*()> BrowserClient;
        // Where the package's header picture comes from.
        ImageLoader::Services Pictures;
    };

    // The cards are copied: the panel may outlive the package they came with.
    WorkcardViewController(std::vector<WorkCardExcelLine> lines, Services services,
                           QWidget* parent = nullptr);

    model::AttributeSource _attributeSource = model::AttributeSource::Default;

    // Fills the picker with the repository's cards.
    void Fill();
    void UpdateHeaderText();
    void OnSelected(const WorkCardExcelLine& line);
    void Reset();
    void Button_GoToReport();
    void Button_GoToModel();
    void Button_SendMail();
    // The mail's body and address: the changes after the package's mail text, placeholders replaced.
    static std::pair<std::string, std::string> MailOf(const Services& services,
                                                      const WorkCardExcelLine* currentSelection);

    QComboBox* Picker() const { return _workPicker; }
    QLabel* Description() const { return _workDescription; }
    QLabel* Header() const { return _header; }
    // Shows the package's header picture ("Data/workcardTabHeader" .png, .jpg or .jpeg).
    QLabel* HeaderImage() const { return _headerImage; }
    QPushButton* ReportButton() const { return _reportButton; }
    QPushButton* GoToModelButton() const { return _goToModel; }
    QPushButton* MailButton() const { return _mailButton; }
    const std::optional<WorkCardExcelLine>& CurrentSelection() const { return _currentSelection; }

private:
    std::vector<WorkCardExcelLine> _lines;
    Services _services;
    QComboBox* _workPicker = nullptr;
    QLabel* _workDescription = nullptr;
    QLabel* _header = nullptr;
    QLabel* _headerImage = nullptr;
    QPushButton* _reportButton = nullptr;
    QPushButton* _goToModel = nullptr;
    QPushButton* _mailButton = nullptr;
    std::optional<WorkCardExcelLine> _currentSelection;
};

}  // namespace qzr::output
