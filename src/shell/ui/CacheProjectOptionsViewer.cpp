/*
 * Builds the dialog and turns OK, Cancel and Qt's own ways of dismissing it into one answer. Show
 * stores the callback and returns at once; each of those paths then goes through Finish, which
 * hides the dialog and hands over either the three choices or nullopt. Close by itself only hides
 * the dialog and answers nothing.
 */
#include "shell/ui/CacheProjectOptionsViewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

CacheProjectOptionsViewer::CacheProjectOptionsViewer(QWidget* parent)
    : QDialog(parent),
      DrawingsToggle(new QCheckBox(this)),
      AdditionalObjectsToggle(new QCheckBox(this)),
      CatalogueToggle(new QCheckBox(this)),
      OkButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)) {
    setObjectName("CacheProjectOptionsViewer");
    using Texts = ScriptLocalization::ModelSelection_Cache;
    using Parts = ScriptLocalization::ModelSelection_CacheSelector;
    BindWindowTitle(this, &Texts::TXT_CacheProject);
    // A check box shows "&" doubled.
    BindTerms(DrawingsToggle, [toggle = DrawingsToggle] {
        toggle->setText(QString::fromStdString(Texts::TXT_DrawingsAndDocuments()).replace("&", "&&"));
    });
    BindText(AdditionalObjectsToggle, &Parts::TXT_AdditionalObjects);
    BindText(CatalogueToggle, &Parts::TXT_SkecthItemCatalogue);
    BindText(OkButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_OK);
    BindText(CancelButton, &Texts::TXT_Cancel);
    DrawingsToggle->setObjectName("DrawingsToggle");
    AdditionalObjectsToggle->setObjectName("AdditionalObjectsToggle");
    CatalogueToggle->setObjectName("CatalogueToggle");
    OkButton->setObjectName("OkButton");
    CancelButton->setObjectName("CancelButton");
    OkButton->setDefault(true);
    // Set only at construction, so a dialog that is shown again still has the user's last choice.
    for (QCheckBox* toggle : {DrawingsToggle, AdditionalObjectsToggle, CatalogueToggle}) {
        toggle->setChecked(true);
    }
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(this);
    BindText(question, &Texts::TXT_SelectElementsToSaveLocally);
    layout->addWidget(question);
    layout->addWidget(DrawingsToggle);
    layout->addWidget(AdditionalObjectsToggle);
    layout->addWidget(CatalogueToggle);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // The values are matched by position and all are booleans, so a changed order would still
        // compile but copy the wrong parts.
        Finish(model::projects::CacheOptions{
            DrawingsToggle->isChecked(), AdditionalObjectsToggle->isChecked(), CatalogueToggle->isChecked()});
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Finish(std::nullopt); });
}

void CacheProjectOptionsViewer::Show(ResultCallback resultCallback) {
    _resultCallback = std::move(resultCallback);
    // Undoes an earlier SetInteractible(false), which would otherwise leave the dialog without
    // usable buttons.
    SetInteractible(true);
    show();
    raise();
}

void CacheProjectOptionsViewer::SetInteractible(bool state) {
    // The list type is spelled out because check boxes and push buttons have no common type that
    // could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{DrawingsToggle, AdditionalObjectsToggle,
                                                            CatalogueToggle, OkButton, CancelButton}) {
        control->setEnabled(state);
    }
}

// Qt calls this for Escape and for the window's close button. The base version is not called, so
// the dialog's rejected and finished signals are not raised; the callback is the answer.
void CacheProjectOptionsViewer::reject() {
    Finish(std::nullopt);
}

void CacheProjectOptionsViewer::Finish(std::optional<model::projects::CacheOptions> options) {
    Close();
    // The member is emptied before the call, so the callback may call Show again with a new
    // callback, and a repeated Finish finds nothing left to call.
    if (auto callback = std::exchange(_resultCallback, nullptr)) {
        callback(options);
    }
}

}  // namespace qzr::shell
