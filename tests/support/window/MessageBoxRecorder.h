#pragma once

#include "app/MessageBoxes.h"

#include <QList>

namespace kelvara::test {

// Records the program's message boxes instead of showing them, for as long as it lives;
// questions get `answer`.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : previous_(setMessageBoxPresenter([this](const MessageBoxRequest& request) {
              boxes.append(request);
              return !request.question || answer;
          })) {}
    ~MessageBoxRecorder() { setMessageBoxPresenter(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QList<MessageBoxRequest> boxes;
    bool answer = true;

private:
    MessageBoxPresenter previous_;
};

} // namespace kelvara::test
