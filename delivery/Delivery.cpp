#include "delivery/Delivery.h"

namespace kelvara {

Delivery::Delivery(ExcelCommandView view, std::function<int()> enterKeyChoice)
    : Delivery(makeAutomationServer(), makeWindowSystem(), std::move(view),
               std::move(enterKeyChoice)) {}

Delivery::Delivery(std::unique_ptr<AutomationServer> server, std::unique_ptr<WindowSystem> windows,
                   ExcelCommandView view, std::function<int()> enterKeyChoice,
                   Keystrokes::Sleep sleep)
    : server_(std::move(server)), windows_(std::move(windows)),
      automation_(*server_, std::move(view)),
      keystrokes_(*windows_, std::move(enterKeyChoice), std::move(sleep)) {}

void Delivery::PutCellValue(const std::string& value) {
    automation_.PutCellValue(value);
}

void Delivery::SendKey(int moveCode) {
    keystrokes_.SendKey(moveCode);
}

void Delivery::SendKeySequence(const std::string& keys) {
    keystrokes_.SendKeySequence(keys);
}

void Delivery::Beep() {
    windows_->beep();
}

} // namespace kelvara
