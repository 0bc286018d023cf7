// Quitting while a reading is on its way to the spreadsheet: it is finished first,
// unless its delivery is held (the spreadsheet busy or failing); then the operator may
// give it up.
#include "session/Session.h"

namespace kelvara {

Session::QuitAnswer Session::Quit() {
    if (readingGivenUpForQuit_ || !delivery_->Delivering())
        return QuitAnswer::Proceed;
    if (delivery_->Stalled())
        return QuitAnswer::AskFirst;
    closeWhenDelivered_ = true;
    return QuitAnswer::AfterDelivery;
}

std::string Session::ReadingHeldBy() const {
    const std::string& reason = delivery_->WaitingFor();
    return reason.empty() ? delivery_->FailingWith() : reason;
}

void Session::GiveUpReadingAndQuit() {
    delivery_->DiscardReading([this](const std::optional<ReadingProgress>& given) {
        recordEnd(given && given->landed
                      ? "not delivered: the program was quit after " + given->landedText()
                      : std::string("not delivered: the program was quit"));
        readingGivenUpForQuit_ = true;
        reports_.quitMayProceed();
    });
}

// A quit that waits for the reading on its way goes on once the reading is in, or once
// it is held (then the operator is asked).
void Session::closeOnceDelivered() {
    if (closeWhenDelivered_ && (!delivery_->Delivering() || delivery_->Stalled())) {
        closeWhenDelivered_ = false;
        reports_.quitMayProceed();
    }
}

} // namespace kelvara
