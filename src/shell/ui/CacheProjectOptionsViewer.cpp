#include "shell/ui/CacheProjectOptionsViewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qzr::shell {

CacheProjectOptionsViewer::CacheProjectOptionsViewer(QWidget* parent)
    : QDialog(parent),
      DrawingsToggle(new QCheckBox("Drawings, P&&IDs and documents", this)),
      AdditionalObjectsToggle(new QCheckBox("Additional objects", this)),
      CatalogueToggle(new QCheckBox("Catalogue items", this)),
      OkButton(new QPushButton("OK", this)),
      CancelButton(new QPushButton("Cancel", this)) {
    setObjectName("CacheProjectOptionsViewer");
    setWindowTitle("Save to device");
    DrawingsToggle->setObjectName("DrawingsToggle");
    AdditionalObjectsToggle->setObjectName("AdditionalObjectsToggle");
    CatalogueToggle->setObjectName("CatalogueToggle");
    OkButton->setObjectName("OkButton");
    CancelButton->setObjectName("CancelButton");
    OkButton->setDefault(true);
    for (QCheckBox* toggle : {DrawingsToggle, AdditionalObjectsToggle, CatalogueToggle}) {
        toggle->setChecked(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel("Which optional parts of the project should be saved on this device?", this));
    layout->addWidget(DrawingsToggle);
    layout->addWidget(AdditionalObjectsToggle);
    layout->addWidget(CatalogueToggle);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        Finish(model::projects::CacheOptions{
            DrawingsToggle->isChecked(), AdditionalObjectsToggle->isChecked(), CatalogueToggle->isChecked()});
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Finish(std::nullopt); });
}

void CacheProjectOptionsViewer::Show(ResultCallback resultCallback) {
    _resultCallback = std::move(resultCallback);
    SetInteractible(true);
    show();
    raise();
}

void CacheProjectOptionsViewer::SetInteractible(bool state) {
    for (QWidget* control : std::initializer_list<QWidget*>{DrawingsToggle, AdditionalObjectsToggle,
                                                            CatalogueToggle, OkButton, CancelButton}) {
        control->setEnabled(state);
    }
}

void CacheProjectOptionsViewer::reject() {
    Finish(std::nullopt);
}

void CacheProjectOptionsViewer::Finish(std::optional<model::projects::CacheOptions> options) {
    Close();
    if (auto callback = std::exchange(_resultCallback, nullptr)) {
        callback(options);
    }
}

}  // namespace qzr::shell
