// The serial settings lists and the instrument presets. An operator's pick in a
// setting list passes that one setting to ComThread1; a preset only changes what the
// lists and the Color group show.
#include "app/ExceptionDisplay.h"
#include "app/ListSelection.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "common/NumberText.h"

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

// The parity list's entry of a model's parity.
QString parityEntry(LineParity parity) {
    switch (parity) {
    case LineParity::Even:
        return QStringLiteral("Even");
    case LineParity::Odd:
        return QStringLiteral("Odd");
    case LineParity::Mark:
        return QStringLiteral("Mark");
    case LineParity::Space:
        return QStringLiteral("Space");
    case LineParity::None:
        break;
    }
    return QStringLiteral("None");
}

// Shows the settings in the lists by their entries' texts.
void showSettings(const ModelLineSettings& line, QComboBox* baudRate, QComboBox* dataBits,
                  QComboBox* stopBits, QComboBox* parity) {
    baudRate->setCurrentIndex(baudRate->findText(QString::number(line.baudRate)));
    dataBits->setCurrentIndex(dataBits->findText(QString::number(line.dataBits)));
    stopBits->setCurrentIndex(stopBits->findText(QString::number(line.stopBits)));
    parity->setCurrentIndex(parity->findText(parityEntry(line.parity)));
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

// A preset only changes what the lists and the Color group show. A model with a command
// on pick (the Macbeth RD-914) is also asked to send; that is refused silently while no port is
// open. Typed text selects no model and changes nothing.
void TMainForm::ModelChange() {
    wakeTick(); // the line that arrived under the model before ends
    const InstrumentModel* model = FindInstrumentModel(ModelIndex());
    if (!model)
        return;
    ShowPreset(*model);
    if (!model->commandOnPick.empty())
        ComThread1.Write(model->commandOnPick);
}

void TMainForm::ShowPreset(const InstrumentModel& model) {
    if (model.pickShowsLine)
        showSettings(model.line, ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits,
                     ComboBoxParity);
    switch (model.colourGroup) {
    case ColourGroupOnPick::Enable:
        RadioGroupColor->setEnabled(true);
        break;
    case ColourGroupOnPick::Disable:
        RadioGroupColor->setEnabled(false);
        break;
    case ColourGroupOnPick::DirectAndDisable:
        RadioGroupColor->setItemIndex(kColorDirect);
        RadioGroupColor->setEnabled(false);
        break;
    case ColourGroupOnPick::Leave:
        break;
    }
}

} // namespace kelvara
