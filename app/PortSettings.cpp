// The serial settings lists and the instrument presets. An operator's pick in a
// setting list passes that one setting to ComThread1; a preset only changes what the
// lists and the Color group show.
#include "app/ExceptionDisplay.h"
#include "app/ListSelection.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/NumberText.h"

#include <QComboBox>

#include <iterator>

namespace kelvara {
namespace {

// The text as a decimal integer, or the conversion error naming the text.
int toInteger(const QString& text) {
    return StrToInt(text.toStdString());
}

// The parity list is in alphabetical order; TParity is numbered as the line settings
// expect.
constexpr TParity kParityByPosition[] = {TParity::even, TParity::mark, TParity::none, TParity::odd,
                                         TParity::space};

// The positions that a preset selects in the baud-rate, data-bits, stop-bits and parity
// lists, in that order.
struct ShownSettings {
    int baudRate, dataBits, stopBits, parity;
};
constexpr ShownSettings kMacbethSettings{1, 3, 2, 2}; // 1200, 8, 2, None
constexpr ShownSettings kXRiteSettings{1, 2, 0, 2};   // 1200, 7, 1, None
constexpr ShownSettings kTC6DSSettings{1, 3, 0, 2};   // 1200, 8, 1, None
constexpr int kColorDirect = 0;

void showSettings(const ShownSettings& shown, QComboBox* baudRate, QComboBox* dataBits,
                  QComboBox* stopBits, QComboBox* parity) {
    baudRate->setCurrentIndex(shown.baudRate);
    dataBits->setCurrentIndex(shown.dataBits);
    stopBits->setCurrentIndex(shown.stopBits);
    parity->setCurrentIndex(shown.parity);
}

} // namespace

void TMainForm::bindPortSettingEvents() {
    onOperatorChange(ComboBoxBaudRate, guarded([this] { BaudRateChage(); }));
    onOperatorChange(ComboBoxDataBits, guarded([this] { DataBitsChange(); }));
    onOperatorChange(ComboBoxStopBits, guarded([this] { StopBitsChange(); }));
    onOperatorChange(ComboBoxParity, guarded([this] { ParityChange(); }));
    onOperatorChange(ComboBoxModel, guarded([this] { ModelChange(); }));
}

void TMainForm::BaudRateChage() {
    ComThread1.SetBaud(static_cast<unsigned long>(toInteger(selectedEntryText(ComboBoxBaudRate))));
}

void TMainForm::DataBitsChange() {
    ComThread1.SetDataBits(
        static_cast<unsigned int>(toInteger(selectedEntryText(ComboBoxDataBits))));
}

// "1.5" passes nothing: one and a half stop bits is never set from the window. Nor does
// typed text, which selects no entry.
void TMainForm::StopBitsChange() {
    switch (selectedPosition(ComboBoxStopBits)) {
    case 0:
        ComThread1.SetStopBits(TStopBits::s1);
        break;
    case 2:
        ComThread1.SetStopBits(TStopBits::s2);
        break;
    default:
        break;
    }
}

// Typed text selects no entry and passes nothing.
void TMainForm::ParityChange() {
    const int position = selectedPosition(ComboBoxParity);
    if (position >= 0 && position < static_cast<int>(std::size(kParityByPosition)))
        ComThread1.SetParity(kParityByPosition[position]);
}

void TMainForm::ModelChange() {
    switch (ModelIndex()) {
    case 0: // Macbeth RD-1151PB
    case 1: // Macbeth RD-1255
        PresetMacbeth();
        break;
    case 2: // X-Rite Single
    case 3: // X-Rite 3Color
    case 4: // X-Rite All
        PresetXRite();
        break;
    case 5: // Macbeth RD-914: also asks the instrument to send; refused silently while
            // no port is open
        PresetMacbeth();
        ComThread1.Write(std::string("*2\r"));
        break;
    case 6: // Macbeth RD-918
        PresetMacbeth();
        RadioGroupColor->setItemIndex(kColorDirect);
        RadioGroupColor->setEnabled(false);
        break;
    case 7: // TC-6DS Density
    case 8: // TC-6DS Reflection
        PresetTC6DS();
        break;
    default: // the X-Rite 504 models, and typed text that selects no model
        break;
    }
}

void TMainForm::PresetMacbeth() {
    showSettings(kMacbethSettings, ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits,
                 ComboBoxParity);
    RadioGroupColor->setEnabled(true);
}

void TMainForm::PresetXRite() {
    showSettings(kXRiteSettings, ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits,
                 ComboBoxParity);
    RadioGroupColor->setEnabled(false);
}

void TMainForm::PresetTC6DS() {
    showSettings(kTC6DSSettings, ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits,
                 ComboBoxParity);
    RadioGroupColor->setItemIndex(kColorDirect);
    RadioGroupColor->setEnabled(false);
}

} // namespace kelvara
