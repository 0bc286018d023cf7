#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace kelvara {

// One message box with an OK button and no owner window.
struct MessageBoxRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
};

// Shows a message box and returns when the operator has closed it.
using MessageBoxPresenter = std::function<void(const MessageBoxRequest&)>;

// Every message box of the program goes through here, so that tests can record the
// boxes instead of waiting for an operator.
void showMessageBox(const MessageBoxRequest& request);

// Replaces how boxes are shown and returns the presenter in force before. An empty
// presenter restores the real modal box.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace kelvara
