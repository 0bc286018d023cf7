#include "app/OperatorSettings.h"

#include "app/DockingToolBar.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace kelvara {
namespace {

// The lists as the window names them; each is kept as the text it shows.
QList<QComboBox*> settingLists(const TMainForm& form) {
    return {form.ComboBoxBaudRate, form.ComboBoxDataBits, form.ComboBoxStopBits,
            form.ComboBoxParity,   form.ComboBoxModel,    form.ComboBoxCrLf};
}

const char* const kDeviceKeys[] = {"ports/com1", "ports/com2"};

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
    if (const auto baud = numberIn(settings, QStringLiteral("line/baud"), 50, 4000000))
        port.SetBaud(static_cast<unsigned long>(*baud));
    if (const auto bits = numberIn(settings, QStringLiteral("line/dataBits"), 5, 8))
        port.SetDataBits(static_cast<unsigned int>(*bits));
    if (const auto parity = numberIn(settings, QStringLiteral("line/parity"), 0, 4))
        port.SetParity(static_cast<TParity>(*parity));
    // One and a half stop bits is never set from the window.
    if (const auto stop = numberIn(settings, QStringLiteral("line/stopBits"), 0, 2);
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

// Every bar comes back usable: one the operator closed shows again (the window offers no
// other way to bring it back), and one left floating where no screen is now docks again.
void bringBarsBack(TMainForm& form) {
    for (DockingToolBar* bar : form.findChildren<DockingToolBar*>()) {
        if (bar->isFloating() && !onAScreen(bar->geometry()))
            bar->setFloating(false);
        if (bar->isHidden())
            bar->setVisible(true);
    }
}

} // namespace

void saveOperatorSettings(const TMainForm& form, QSettings& settings,
                          const std::array<bool, 2>& keepSavedDevice) {
    for (int port = 0; port < 2; ++port) {
        if (!keepSavedDevice.at(port))
            settings.setValue(kDeviceKeys[port], form.portDevice(port));
    }
    settings.setValue(QStringLiteral("port"), form.RadioGroupComport->itemIndex());
    settings.setValue(QStringLiteral("colour"), form.RadioGroupColor->itemIndex());
    settings.setValue(QStringLiteral("colourEnabled"), form.RadioGroupColor->isEnabled());
    settings.setValue(QStringLiteral("lineEnd"), form.KeySelect->itemIndex());
    for (const QComboBox* list : settingLists(form))
        settings.setValue(QStringLiteral("lists/") + list->objectName(), list->currentText());
    settings.setValue(QStringLiteral("line/baud"), static_cast<qulonglong>(form.ComThread1.Baud()));
    settings.setValue(QStringLiteral("line/dataBits"), form.ComThread1.DataBits());
    settings.setValue(QStringLiteral("line/parity"), static_cast<int>(form.ComThread1.Parity()));
    settings.setValue(QStringLiteral("line/stopBits"),
                      static_cast<int>(form.ComThread1.StopBits()));
    settings.setValue(QStringLiteral("window/geometry"), form.saveGeometry());
    settings.setValue(QStringLiteral("window/state"), form.saveState());
    settings.sync();
}

void restoreOperatorSettings(TMainForm& form, QSettings& settings) {
    // Selected from the program, so no list raises its change event: the port keeps the
    // line settings restored below, and no preset runs.
    for (QComboBox* list : settingLists(form)) {
        const QVariant text = settings.value(QStringLiteral("lists/") + list->objectName());
        const int position = text.canConvert<QString>() ? list->findText(text.toString()) : -1;
        if (position >= 0)
            list->setCurrentIndex(position);
    }
    restoreRadio(form.RadioGroupColor, settings, QStringLiteral("colour"));
    const QString enabled = settings.value(QStringLiteral("colourEnabled")).toString();
    if (enabled == QLatin1String("true") || enabled == QLatin1String("false"))
        form.RadioGroupColor->setEnabled(enabled == QLatin1String("true"));
    restoreRadio(form.KeySelect, settings, QStringLiteral("lineEnd"));
    restoreRadio(form.RadioGroupComport, settings, QStringLiteral("port"));
    for (int port = 0; port < 2; ++port) {
        if (const auto device = deviceIn(settings, kDeviceKeys[port]))
            form.setPortDevice(port, *device);
    }
    form.ComChange();
    restoreLineSettings(form.ComThread1, settings);
    const QVariant geometry = settings.value(QStringLiteral("window/geometry"));
    if (geometry.typeId() == QMetaType::QByteArray)
        form.restoreGeometry(geometry.toByteArray());
    const QVariant state = settings.value(QStringLiteral("window/state"));
    if (state.typeId() == QMetaType::QByteArray)
        form.restoreState(state.toByteArray());
    bringBarsBack(form);
}

} // namespace kelvara
