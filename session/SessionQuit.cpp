// Quitting while readings have not reached the spreadsheet: while it takes them, they are
// finished first; while something holds them, the operator may give them all up.
#include "session/Session.h"

namespace kelvara {

Session::QuitAnswer Session::Quit() {
    const std::size_t waiting = ReadingsWaiting();
    if (readingsGivenUpForQuit_ || waiting == 0)
        return QuitAnswer::Proceed;
    if (!heldBack()) {
        closeWhenDelivered_ = true;
        return QuitAnswer::AfterDelivery;
    }
    return QuitAnswer::AskFirst;
}

std::size_t Session::ReadingsWaiting() const {
    return spreadsheet_->waiting();
}

std::string Session::ReadingHeldBy() const {
    if (!spreadsheet_->launched())
        return "the spreadsheet is not launched";
    const std::string& reason = delivery_->WaitingFor();
    return reason.empty() ? delivery_->FailingWith() : reason;
}

void Session::GiveUpReadingsAndQuit() {
    giveUpAll("not delivered: the program was quit", [this](std::size_t) {
        readingsGivenUpForQuit_ = true;
        reports_.quitMayProceed();
    });
}

// Readings cannot move on by themselves: none is launched, or the one on its way waits or
// fails.
bool Session::heldBack() const {
    return !spreadsheet_->launched() || delivery_->Stalled();
}

// A quit that waits for the readings goes on once they are in, or once they are held
// (then the operator is asked).
void Session::closeOnceDelivered() {
    if (closeWhenDelivered_ && (ReadingsWaiting() == 0 || heldBack())) {
        closeWhenDelivered_ = false;
        reports_.quitMayProceed();
    }
}

} // namespace kelvara
