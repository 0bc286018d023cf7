#include "app/OperatorSettings.h"

#include "app/DockingToolBar.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/ReadingCodes.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace kelvara {
namespace {

// The keys of the settings, as the settings written so far name them.
namespace key {
const char* const kDevices[] = {"ports/com1", "ports/com2"};
constexpr char kPort[] = "port";
constexpr char kColour[] = "colour";
constexpr char kColourEnabled[] = "colourEnabled";
constexpr char kLineEnd[] = "lineEnd";
constexpr char kSpreadsheet[] = "spreadsheet";
constexpr char kBaud[] = "line/baud";
constexpr char kDataBits[] = "line/dataBits";
constexpr char kParity[] = "line/parity";
constexpr char kStopBits[] = "line/stopBits";
constexpr char kModel[] = "lists/ComboBoxModel";
constexpr char kGeometry[] = "window/geometry";
constexpr char kState[] = "window/state";
} // namespace key

// The lists, each kept as the text it shows.
struct SettingList {
    const char* key;
    QComboBox* TMainForm::*list;
};
constexpr SettingList kSettingLists[] = {{"lists/ComboBoxBaudRate", &TMainForm::ComboBoxBaudRate},
                                         {"lists/ComboBoxDataBits", &TMainForm::ComboBoxDataBits},
                                         {"lists/ComboBoxStopBits", &TMainForm::ComboBoxStopBits},
                                         {"lists/ComboBoxParity", &TMainForm::ComboBoxParity},
                                         {key::kModel, &TMainForm::ComboBoxModel},
                                         {"lists/ComboBoxCrLf", &TMainForm::ComboBoxCrLf}};

// The entry as a whole number within [lowest, highest], or nothing.
std::optional<long long> numberIn(const QSettings& settings, const QString& key, long long lowest,
                                  long long highest) {
    const QVariant value = settings.value(key);
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    if (!value.isValid() || !ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// A device name: printable, of a sane length.
std::optional<QString> deviceIn(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    const QString device = value.toString();
    if (device.size() > 1024)
        return std::nullopt;
    for (const QChar c : device) {
        if (!c.isPrint())
            return std::nullopt;
    }
    return device;
}

void restoreRadio(RadioGroup* group, const QSettings& settings, const QString& key) {
    if (const auto index = numberIn(settings, key, 0, group->count() - 1))
        group->setItemIndex(static_cast<int>(*index));
}

void restoreLineSettings(TComThread& port, const QSettings& settings) {
    if (const auto baud = numberIn(settings, key::kBaud, 50, 4000000))
        port.SetBaud(static_cast<unsigned long>(*baud));
    if (const auto bits = numberIn(settings, key::kDataBits, 5, 8))
        port.SetDataBits(static_cast<unsigned int>(*bits));
    if (const auto parity = numberIn(settings, key::kParity, 0, 4))
        port.SetParity(static_cast<TParity>(*parity));
    // One and a half stop bits is never set from the window.
    if (const auto stop = numberIn(settings, key::kStopBits, 0, 2);
        stop && static_cast<TStopBits>(*stop) != TStopBits::s1_5)
        port.SetStopBits(static_cast<TStopBits>(*stop));
}

// Whether the caption of a floating bar at `place` lies on one of the screens there are
// now, so that the operator can take hold of it.
bool onAScreen(const QRect& place) {
    const QRect caption(place.topLeft(), QSize(std::min(place.width(), 40), 16));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(caption))
            return true;
    }
    return false;
}

// Shows floating bars once the main window has been shown. A floating bar is a tool
// window of the main window, kept above it by the window manager (or the compositor) only
// if the main window was there when the bar appeared; one shown before it, as
// restoreState shows a floating bar, is stacked as a stranger: under the main window,
// and it stays there when the main window is clicked.
class ShowAfterMainWindow : public QObject {
public:
    ShowAfterMainWindow(TMainForm& form, const QList<DockingToolBar*>& bars)
        : QObject(&form), form_(form) {
        for (DockingToolBar* bar : bars)
            bars_.append(bar);
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Show) {
            form_.removeEventFilter(this);
            // Queued: the main window is mapped only after its show event.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    for (const QPointer<DockingToolBar>& bar : bars_) {
                        if (bar && bar->isFloating())
                            bar->show();
                    }
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    TMainForm& form_;
    QList<QPointer<DockingToolBar>> bars_;
};

// Every bar comes back usable: one the operator closed shows again (the window offers no
// other way to bring it back), one left floating where no screen is now docks again, and
// one floating shows above the main window.
void bringBarsBack(TMainForm& form) {
    QList<DockingToolBar*> floating;
    for (DockingToolBar* bar : form.findChildren<DockingToolBar*>()) {
        if (bar->isFloating() && !onAScreen(bar->geometry()))
            bar->setFloating(false);
        if (bar->isFloating() && !form.isVisible()) {
            bar->hide();
            floating.append(bar);
        } else if (bar->isHidden()) {
            bar->setVisible(true);
        }
    }
    if (!floating.isEmpty())
        new ShowAfterMainWindow(form, floating);
}

} // namespace

void saveOperatorSettings(const TMainForm& form, QSettings& settings,
                          const std::array<bool, 2>& keepSavedDevice) {
    for (int port = 0; port < 2; ++port) {
        if (!keepSavedDevice.at(port))
            settings.setValue(key::kDevices[port], form.portDevice(port));
    }
    settings.setValue(key::kPort, form.RadioGroupComport->itemIndex());
    settings.setValue(key::kColour, form.RadioGroupColor->itemIndex());
    settings.setValue(key::kColourEnabled, form.RadioGroupColor->isEnabled());
    settings.setValue(key::kLineEnd, form.KeySelect->itemIndex());
    settings.setValue(key::kSpreadsheet, form.spreadsheetOn());
    for (const SettingList& list : kSettingLists)
        settings.setValue(list.key, (form.*list.list)->currentText());
    settings.setValue(key::kBaud, static_cast<qulonglong>(form.ComThread1.Baud()));
    settings.setValue(key::kDataBits, form.ComThread1.DataBits());
    settings.setValue(key::kParity, static_cast<int>(form.ComThread1.Parity()));
    settings.setValue(key::kStopBits, static_cast<int>(form.ComThread1.StopBits()));
    settings.setValue(key::kGeometry, form.saveGeometry());
    settings.setValue(key::kState, form.saveState());
    settings.sync();
}

SavedStation savedStation(const QSettings& settings) {
    SavedStation saved;
    saved.model = settings.value(key::kModel).toString();
    bool number = false;
    const int colour = settings.value(key::kColour).toInt(&number);
    saved.colour = number && colour >= 0 && colour <= kColorCmyk ? colour : 0;
    saved.device = deviceIn(settings, key::kDevices[0]).value_or(QString());
    return saved;
}

void restoreOperatorSettings(TMainForm& form, QSettings& settings) {
    // Selected from the program, so no list raises its change event: the port keeps the
    // line settings restored below, and no preset runs.
    for (const SettingList& entry : kSettingLists) {
        QComboBox* list = form.*entry.list;
        const QVariant text = settings.value(entry.key);
        const int position = text.canConvert<QString>() ? list->findText(text.toString()) : -1;
        if (position >= 0)
            list->setCurrentIndex(position);
    }
    restoreRadio(form.RadioGroupColor, settings, key::kColour);
    const QString enabled = settings.value(key::kColourEnabled).toString();
    if (enabled == QLatin1String("true") || enabled == QLatin1String("false"))
        form.RadioGroupColor->setEnabled(enabled == QLatin1String("true"));
    restoreRadio(form.KeySelect, settings, key::kLineEnd);
    const QString spreadsheet = settings.value(key::kSpreadsheet).toString();
    if (spreadsheet == QLatin1String("true") || spreadsheet == QLatin1String("false"))
        form.setSpreadsheetOn(spreadsheet == QLatin1String("true"));
    restoreRadio(form.RadioGroupComport, settings, key::kPort);
    for (int port = 0; port < 2; ++port) {
        if (const auto device = deviceIn(settings, key::kDevices[port]))
            form.setPortDevice(port, *device);
    }
    form.ComChange();
    restoreLineSettings(form.ComThread1, settings);
    const QVariant geometry = settings.value(key::kGeometry);
    if (geometry.typeId() == QMetaType::QByteArray)
        form.restoreGeometry(geometry.toByteArray());
    const QVariant state = settings.value(key::kState);
    if (state.typeId() == QMetaType::QByteArray)
        form.restoreState(state.toByteArray());
    bringBarsBack(form);
}

} // namespace kelvara
