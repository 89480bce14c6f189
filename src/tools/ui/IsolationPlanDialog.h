#pragma once

// The Tools menu's "Isolation plan": a dialog that opens a plan of the isolation-plan server (locked there
// and fetched into the object tree) or creates a new one in the tree, after the server's address, token
// and API key are given. The token and key are typed hidden, handed only to the plan client (which sends
// them to that server alone) and cleared from the dialog when it closes.

#include <functional>
#include <memory>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qzr::shell {
class CommandTable;
}

namespace qzr::tools {

class IsolationPlanManager;

class IsolationPlanDialog final : public QDialog {
public:
    // `plans` gives the open model's plan client, none while no model is open.
    IsolationPlanDialog(QWidget* parent, std::function<IsolationPlanManager*()> plans);
    ~IsolationPlanDialog() override;

    QLineEdit* Server() const { return _server; }
    QLineEdit* Token() const { return _token; }
    QLineEdit* ApiKey() const { return _apiKey; }
    QLineEdit* PlanId() const { return _planId; }
    QLineEdit* PlanName() const { return _planName; }
    QPushButton* OpenButton() const { return _open; }
    QPushButton* CreateButton() const { return _create; }
    // What went wrong with the last request, empty while nothing did.
    QLabel* Message() const { return _message; }

protected:
    void done(int result) override;

private:
    void Localize();
    // The plan client with the dialog's server and credentials set, or none (the message says why).
    IsolationPlanManager* PrepareClient();
    void OpenPlan();
    void CreatePlan();
    void Tell(const QString& text);

    std::function<IsolationPlanManager*()> _plans;
    QLabel* _serverLabel;
    QLabel* _tokenLabel;
    QLabel* _apiKeyLabel;
    QLabel* _planIdLabel;
    QLabel* _planNameLabel;
    QLineEdit* _server;
    QLineEdit* _token;
    QLineEdit* _apiKey;
    QLineEdit* _planId;
    QLineEdit* _planName;
    QLabel* _message;
    QPushButton* _open;
    QPushButton* _create;
    QPushButton* _cancel;
    std::uint64_t _localizeToken = 0;
    // Whether the dialog still lives when a plan's opening ends.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Serves the menu command OpenIsolationPlan in `commands` with one dialog under `window`, shown again on
// each use.
void InstallIsolationPlanDialog(QWidget& window, std::function<IsolationPlanManager*()> plans,
                                shell::CommandTable& commands);

}  // namespace qzr::tools
