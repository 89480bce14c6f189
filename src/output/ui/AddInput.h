#pragma once

// A text input with an add button: the button hands the typed text on (also an empty one) and clears the
// input.

#include <QWidget>

#include <string>

#include "core/messages/Event.h"

class QLineEdit;
class QPushButton;

namespace qzr::output {

struct AddInputEventArgs {
    std::string Key;
};

class AddInput final : public QWidget {
public:
    explicit AddInput(QWidget* parent = nullptr);

    QLineEdit* Input = nullptr;
    QPushButton* Add = nullptr;
    core::Event<AddInput*, const AddInputEventArgs&> OnAdd;

    void HandleButtonClicked();
};

}  // namespace qzr::output
