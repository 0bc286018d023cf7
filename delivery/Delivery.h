#pragma once

#include "capture/ReadingDelivery.h"
#include "delivery/AutomationServer.h"
#include "delivery/ExcelAutomation.h"
#include "delivery/Keystrokes.h"
#include "delivery/WindowSystem.h"

#include <functional>
#include <memory>
#include <string>

namespace kelvara {

// Result delivery as the window uses it: the Excel button, the last step of Start and
// the ReadingDelivery that the capture engine calls (values into the active cell,
// navigation keys to the window in front, the beep). Owns the platform back ends.
// Main thread only.
class Delivery : public ReadingDelivery {
public:
    // Over the platform's back ends. `enterKeyChoice` gives the selected index of the
    // Enter Key group (0 Enter, 1 Tab) whenever a line end is posted.
    Delivery(ExcelCommandView view, std::function<int()> enterKeyChoice);
    // Over the given back ends; `sleep` pauses before each SendKey (see Keystrokes).
    Delivery(std::unique_ptr<AutomationServer> server, std::unique_ptr<WindowSystem> windows,
             ExcelCommandView view, std::function<int()> enterKeyChoice,
             Keystrokes::Sleep sleep = {});

    // The Excel button (see ExcelAutomation::StartExcel).
    void StartExcel() { automation_.StartExcel(); }
    // The last step of Start (see ExcelAutomation::Start).
    void Start() { automation_.Start(); }

    void PutCellValue(const std::string& value) override;
    void SendKey(int moveCode) override;
    void SendKeySequence(const std::string& keys) override;
    void Beep() override;

    const ExcelAutomation& automation() const { return automation_; }

private:
    std::unique_ptr<AutomationServer> server_;
    std::unique_ptr<WindowSystem> windows_;
    ExcelAutomation automation_;
    Keystrokes keystrokes_;
};

} // namespace kelvara
