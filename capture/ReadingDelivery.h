#pragma once

#include <string>

namespace kelvara {

// Where a reading goes: the spreadsheet's active cell, the navigation keys of the
// window in front, and the bell. The window implements it over the platform's
// automation and key-posting back ends, which may carry the calls out later, in order;
// tests record the calls. Any call may throw a kelvara::Exception, which ends the
// dispatch at that call.
class ReadingDelivery {
public:
    virtual ~ReadingDelivery() = default;

    // Writes `value` as text into the active cell.
    virtual void PutCellValue(const std::string& value) = 0;
    // Posts the key of one move code (0 line end, 1 Right, 2 Left, 3 Tab) after the
    // pause that lets the spreadsheet take the value.
    virtual void SendKey(int moveCode) = 0;
    // Posts one key per move-code digit of `keys`, without pauses.
    virtual void SendKeySequence(const std::string& keys) = 0;
    // Sounds the simple beep that tells the operator a reading was taken.
    virtual void Beep() = 0;
    // Whether calls made earlier are still on their way to the spreadsheet. The capture
    // hands over no new reading meanwhile, so that readings arrive strictly in order and
    // the log keeps whatever has not been handed over yet.
    virtual bool Delivering() const { return false; }
};

} // namespace kelvara
