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

void Session::End(std::function<void()> ended) {
    if (ending_)
        return;
    ending_ = true;
    for (const Reading& reading : spreadsheet_->forget())
        recordOutcome(reading, "not delivered: the program was quit");
    delivery_->End([this, ended = std::move(ended)]() mutable {
        endOutputs(outputs_.size(), std::move(ended));
    });
}

// The outputs end one after another, the last first, as ~Session ends them.
void Session::endOutputs(std::size_t remaining, std::function<void()> ended) {
    while (remaining > 0 && !outputs_[remaining - 1])
        --remaining;
    if (remaining == 0) {
        port_.ComClose();
        ended();
        return;
    }
    outputs_[remaining - 1]->end(
        [this, alive = std::weak_ptr<bool>(alive_), remaining, ended = std::move(ended)] {
            host_.post([this, alive, remaining, ended] {
                if (alive.lock())
                    endOutputs(remaining - 1, ended);
            });
        });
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
