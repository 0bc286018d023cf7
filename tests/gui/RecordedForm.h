#pragma once

#include "RecordingBackends.h"
#include "ShownWindow.h"
#include "app/MainForm.h"

#include <QtTest>

#include <memory>

namespace kelvara::test {

// Waits until the window's delivery has done what it was given (it runs on a thread of
// its own), and the window has taken what it reported.
inline void settle(TMainForm& form) {
    form.Automation();
    QCoreApplication::processEvents();
}

// A main window whose values, keys and beeps go to recording stand-ins, with the
// spreadsheet already launched as a press of Excel would, so that Start's last step
// finds a workbook. Keys are posted to the window in front, without their pauses. The
// calls made while launching are not kept.
inline std::unique_ptr<TMainForm> makeRecordedForm(CallLog& calls) {
    TMainForm::DeliveryBackEnds backEnds{std::make_unique<RecordingServer>(calls),
                                         std::make_unique<RecordingWindowSystem>(calls),
                                         hurriedClock()};
    auto form = std::make_unique<TMainForm>(std::move(backEnds));
    form->StartExcel();
    settle(*form);
    calls.clear();
    return form;
}

// The same window, shown on screen; false if it never appeared.
inline bool showRecordedForm(std::unique_ptr<TMainForm>& form, CallLog& calls) {
    form = makeRecordedForm(calls);
    return showExposed(*form);
}

} // namespace kelvara::test
