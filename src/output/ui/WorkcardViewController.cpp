/*
 * Builds the panel's widgets, fills the picker from the panel's own copy of the cards and turns
 * clicks into calls of the functions in Services. A choice in the picker runs OnSelected or Reset,
 * which keep _currentSelection, the description and the two report buttons in step; the button
 * handlers then work from _currentSelection alone. A Services function that is not set is skipped,
 * so the panel also runs with a part of them. MailOf is static and builds the mail from its
 * arguments, which leaves the choice between clipboard, browser client and URL to Button_SendMail.
 */
#include "output/ui/WorkcardViewController.h"

#include "output/ui/ImageLoader.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/UserInfoRepository.h"
#include "platform/Clipboard.h"
#include "platform/IBrowserClientServices.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

WorkcardViewController::WorkcardViewController(std::vector<WorkCardExcelLine> lines, Services services,
                                               QWidget* parent)
    : QWidget(parent), _lines(std::move(lines)), _services(std::move(services)) {
    setObjectName("WorkcardView");
    auto* layout = new QVBoxLayout(this);
    // The package's header picture, when it brings one.
    _headerImage = new QLabel(this);
    _headerImage->setObjectName("HeaderImage");
    _headerImage->setAlignment(Qt::AlignCenter);
    new ImageLoader(_headerImage, ImageLoader::ImageIdentifier::WorkcardTabHeader, _services.Pictures);
    layout->addWidget(_headerImage);
    _header = new QLabel(this);
    _header->setObjectName("Header");
    // Header and description come from the package. As plain text, characters that look like
    // markup are shown as they stand instead of being rendered by the label.
    _header->setTextFormat(Qt::PlainText);
    QFont font = _header->font();
    font.setBold(true);
    _header->setFont(font);
    layout->addWidget(_header);
    _workPicker = new QComboBox(this);
    _workPicker->setObjectName("WorkPicker");
    layout->addWidget(_workPicker);
    _workDescription = new QLabel(this);
    _workDescription->setObjectName("WorkDescription");
    _workDescription->setTextFormat(Qt::PlainText);
    _workDescription->setWordWrap(true);
    layout->addWidget(_workDescription);
    _reportButton = new QPushButton(_textNoReportPreset, this);
    _reportButton->setObjectName("GoToReport");
    layout->addWidget(_reportButton);
    _goToModel = new QPushButton(tr("Show in model"), this);
    _goToModel->setObjectName("GoToModel");
    // Stays off until a card naming a report is chosen. The report button needs no such guard,
    // since without a card it opens the report selection.
    _goToModel->setEnabled(false);
    layout->addWidget(_goToModel);
    _mailButton = new QPushButton(tr("Send changes by mail"), this);
    _mailButton->setObjectName("SendMail");
    layout->addWidget(_mailButton);
    layout->addStretch(1);
    QObject::connect(_reportButton, &QPushButton::clicked, this, [this] { Button_GoToReport(); });
    QObject::connect(_goToModel, &QPushButton::clicked, this, [this] { Button_GoToModel(); });
    QObject::connect(_mailButton, &QPushButton::clicked, this, [this] { Button_SendMail(); });
    // `activated` comes from the user's choice and not from changes made in code, so Fill below
    // does not trigger Reset. It also fires when the same entry is chosen again, which applies
    // that card once more.
    QObject::connect(_workPicker, &QComboBox::activated, this, [this](int index) {
        if (index <= 0) {
            Reset();
        } else if (static_cast<std::size_t>(index - 1) < _lines.size()) {
            OnSelected(_lines[static_cast<std::size_t>(index - 1)]);
        }
    });
    UpdateHeaderText();
    Fill();
}

// Entry i + 1 stands for _lines[i], as the handler of the picker relies on. A card without a Work
// text therefore still gets its entry; leaving it out would shift the cards after it.
void WorkcardViewController::Fill() {
    _workPicker->clear();
    _workPicker->addItem(QString());
    for (const WorkCardExcelLine& line : _lines) {
        std::string text = line.Work.value_or("");
        if (line.DueDateParsed) {
            text += " (" + line.DueDateParsed->ToString("D") + ")";
        }
        _workPicker->addItem(Q(text));
    }
}

void WorkcardViewController::UpdateHeaderText() {
    const auto header = _services.Meta ? _services.Meta("Workcard_Header") : std::nullopt;
    _header->setText(Q(header.value_or("Workcard")));
}

// Keeps a copy of the card for the buttons. ColorBy is called even without a colour mode, with an
// empty name, so the colouring of the card before does not linger; the priority attributes change
// only when the card brings some.
void WorkcardViewController::OnSelected(const WorkCardExcelLine& line) {
    _workDescription->setText(Q(line.Description.value_or("")));
    _currentSelection = line;
    if (_services.ColorBy) {
        _services.ColorBy(line.ColorMode.value_or(""));
    }
    if (line.Attributes && _services.SetPriorityAttributes) {
        _services.SetPriorityAttributes(*line.Attributes);
    }
    if (!line.Report || line.Report->empty()) {
        _reportButton->setText(_textNoReportPreset);
        _goToModel->setEnabled(false);
    } else {
        _reportButton->setText(Q("Go to report (" + *line.Report + ")"));
        _goToModel->setEnabled(true);
    }
}

void WorkcardViewController::Reset() {
    _workDescription->clear();
    _currentSelection.reset();
    _reportButton->setText(_textNoReportPreset);
    _goToModel->setEnabled(false);
}

// The chain stops at the first part that fails, so GoToReport gets a non-empty name or is not
// called. Only its true ends the click here.
void WorkcardViewController::Button_GoToReport() {
    if (_currentSelection && _currentSelection->Report && !_currentSelection->Report->empty() &&
        _services.GoToReport && _services.GoToReport(*_currentSelection->Report)) {
        return;
    }
    // No card, or a report the package does not define: the user chooses.
    if (_services.OpenReportSelection) {
        _services.OpenReportSelection();
    }
}

void WorkcardViewController::Button_GoToModel() {
    if (_currentSelection && _currentSelection->Report && !_currentSelection->Report->empty() &&
        _services.ShowReportInModel) {
        _services.ShowReportInModel(*_currentSelection->Report);
    }
}

std::pair<std::string, std::string> WorkcardViewController::MailOf(
    const Services& services, const WorkCardExcelLine* currentSelection) {
    const auto meta = [&](const char* key) {
        return services.Meta ? services.Meta(key) : std::optional<std::string>();
    };
    // Takes the date at the moment of the call. With the card "Check pumps", "%workcard% done"
    // becomes "Check pumps done".
    const auto replace = [&](const std::string& text) {
        return WorkcardRepository::ReplaceSpecialTerms(
            text, currentSelection, core::UserInfoRepository::DeviceName, core::DateTime::Today());
    };
    std::string body = services.ChangesetText ? services.ChangesetText() : std::string();
    // Only the package's text has its placeholders replaced; the user's changes are appended
    // untouched. "Hello," gives "Hello,\n" and then the changes; without a mail text the body is
    // the changes alone, with no leading line break.
    if (const auto text = meta("WorkcardMail_Body")) {
        body = replace(*text) + "\n" + body;
    }
    const std::string url = WorkcardRepository::MailToUrl(meta("WorkcardMail_To").value_or(""),
                                                          replace(meta("WorkcardMail_Subject").value_or("")));
    return {body, url};
}

void WorkcardViewController::Button_SendMail() {
    const auto [body, url] = MailOf(_services, _currentSelection ? &*_currentSelection : nullptr);
    platform::IBrowserClientServices* client = _services.BrowserClient ? _services.BrowserClient() : nullptr;
    // A browser client holding remote control gets the body with the mail; the local user pastes it.
    if (client == nullptr || !client->HasRemoteControl()) {
        platform::Clipboard::ToClipboard(body);
        if (_services.ShowInformation) {
            _services.ShowInformation(
                shell::Localize("UIScripts/Workcard/WorkcardViewConrtoller/TXT_PasteBodyFromClipboard"));
        }
    }
    // False means the client did not take the mail, and the URL is opened here instead. A mail it
    // took must not be opened a second time.
    if (client != nullptr && client->HandleMailTo(url, body)) {
        return;
    }
    if (_services.OpenUrl) {
        _services.OpenUrl(url);
    }
}

}  // namespace qzr::output
