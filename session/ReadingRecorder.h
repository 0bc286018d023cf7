#pragma once

#include "capture/ReadingDelivery.h"

#include <string>
#include <vector>

namespace kelvara {

// Passes a reading on to the delivery unchanged and keeps the values that went by, for
// the records.
class ReadingRecorder : public ReadingDelivery {
public:
    explicit ReadingRecorder(ReadingDelivery& delivery) : delivery_(delivery) {}

    void PutCellValue(const std::string& value) override {
        delivery_.PutCellValue(value);
        values_.push_back(value);
    }
    void SendKey(int moveCode) override { delivery_.SendKey(moveCode); }
    void SendKeySequence(const std::string& keys) override { delivery_.SendKeySequence(keys); }
    void Beep() override { delivery_.Beep(); }
    bool Delivering() const override { return delivery_.Delivering(); }

    const std::vector<std::string>& values() const { return values_; }

private:
    ReadingDelivery& delivery_;
    std::vector<std::string> values_;
};

} // namespace kelvara
