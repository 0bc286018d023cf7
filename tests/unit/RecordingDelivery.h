#pragma once

#include "capture/ReadingDelivery.h"
#include "common/Exception.h"

#include <string>
#include <vector>

namespace kelvara {

// A delivery that records each call that succeeds as one text ("put 1.23", "key 0",
// "keys 0222", "beep"). A call whose text equals `failing` throws `failure` instead,
// as a spreadsheet that is not there would.
class RecordingDelivery : public ReadingDelivery {
public:
    std::vector<std::string> calls;
    std::string failing;
    std::string failure = "spreadsheet not available";
    bool delivering = false; // calls still on their way

    void PutCellValue(const std::string& value) override { record("put " + value); }
    void SendKey(int moveCode) override { record("key " + std::to_string(moveCode)); }
    void SendKeySequence(const std::string& keys) override { record("keys " + keys); }
    void Beep() override { record("beep"); }
    bool Delivering() const override { return delivering; }

private:
    void record(const std::string& call) {
        if (call == failing) {
            throw Exception(failure);
        }
        calls.push_back(call);
    }
};

} // namespace kelvara
