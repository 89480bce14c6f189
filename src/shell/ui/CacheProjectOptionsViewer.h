#pragma once

// Asks, before a web project is copied for offline use, which optional parts to copy: drawings,
// additional objects and catalogue items. OK hands the choice to the waiting road, Cancel hands none.

#include <QDialog>
#include <functional>
#include <optional>

#include "model/projects/CacheOptions.h"

class QCheckBox;
class QPushButton;

namespace qzr::shell {

class CacheProjectOptionsViewer final : public QDialog {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(std::optional<model::projects::CacheOptions>)>;

    explicit CacheProjectOptionsViewer(QWidget* parent = nullptr);

    void Show(ResultCallback resultCallback);
    void SetInteractible(bool state);
    bool IsOpen() const { return isVisible(); }
    void Close() { hide(); }

    QCheckBox* DrawingsToggle;
    QCheckBox* AdditionalObjectsToggle;
    QCheckBox* CatalogueToggle;
    QPushButton* OkButton;
    QPushButton* CancelButton;

protected:
    void reject() override;

private:
    void Finish(std::optional<model::projects::CacheOptions> options);

    ResultCallback _resultCallback;
};

}  // namespace qzr::shell
