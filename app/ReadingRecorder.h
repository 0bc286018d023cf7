#pragma once

#include "capture/ReadingDelivery.h"

#include <QStringList>

namespace kelvara {

// Passes a reading on to the delivery unchanged and keeps the values that went by, for
// the journal.
class ReadingRecorder : public ReadingDelivery {
public:
    explicit ReadingRecorder(ReadingDelivery& delivery) : delivery_(delivery) {}

    void PutCellValue(const std::string& value) override {
        delivery_.PutCellValue(value);
        values_ << QString::fromStdString(value);
    }
    void SendKey(int moveCode) override { delivery_.SendKey(moveCode); }
    void SendKeySequence(const std::string& keys) override { delivery_.SendKeySequence(keys); }
    void Beep() override { delivery_.Beep(); }
    bool Delivering() const override { return delivery_.Delivering(); }

    const QStringList& values() const { return values_; }

private:
    ReadingDelivery& delivery_;
    QStringList values_;
};

} // namespace kelvara
