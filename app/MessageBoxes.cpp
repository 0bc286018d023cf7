/*
 * Sends plain messages and questions alike through one replaceable presenter, shared by the whole
 * program, and falls back to a modal Qt box while none is set.
 */
#include "app/MessageBoxes.h"

#include <utility>

namespace kelvara {
namespace {

MessageBoxPresenter& presenter() {
    static MessageBoxPresenter current;
    return current;
}

bool showModalBox(const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text,
                    request.question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Enter alone declines, and so does Escape, which Qt maps to No here.
    if (request.question)
        box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

bool present(const MessageBoxRequest& request) {
    return presenter() ? presenter()(request) : showModalBox(request);
}

} // namespace

void showMessageBox(const MessageBoxRequest& request) {
    present(request);
}

bool askMessageBox(MessageBoxRequest request) {
    request.question = true;
    return present(request);
}

// Passing the returned presenter back in later restores the earlier behaviour.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter replacement) {
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace kelvara
