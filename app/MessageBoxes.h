#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace kelvara {

// One message box with no owner window: an OK button, or Yes and No for a question.
struct MessageBoxRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    bool question = false;
};

// Shows a message box and returns when the operator has closed it: true for OK or Yes.
using MessageBoxPresenter = std::function<bool(const MessageBoxRequest&)>;

// Every message box of the program goes through here, so that tests can record the
// boxes instead of waiting for an operator.
void showMessageBox(const MessageBoxRequest& request);
// Asks a question with Yes and No (No is the default): true for Yes.
bool askMessageBox(MessageBoxRequest request);

// Replaces how boxes are shown and returns the presenter in force before. An empty
// presenter restores the real modal box.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace kelvara
