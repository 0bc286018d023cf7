#include "app/MessageBoxes.h"

#include <utility>

namespace kelvara {
namespace {

MessageBoxPresenter& presenter() {
    static MessageBoxPresenter current;
    return current;
}

void showModalBox(const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void showMessageBox(const MessageBoxRequest& request) {
    if (presenter())
        presenter()(request);
    else
        showModalBox(request);
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter replacement) {
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace kelvara
