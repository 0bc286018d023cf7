// The serial ports of a Windows machine: the devices of the Ports class that the device
// setup API reports, with their friendly names, makers and USB serial numbers, then any
// port that only the registry's SERIALCOMM map names (virtual ports, Wine's).
#include "app/SerialPortList.h"

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

#include <algorithm>

namespace kelvara {
namespace {

// Gives an empty string when the value is absent, is not REG_SZ or does not fit the buffer, so
// callers need only test the text.
QString registryText(HKEY key, const wchar_t* name) {
    wchar_t text[256] = {};
    // The size is in bytes and leaves out the last element, which stays zero: registry strings may
    // be stored without a terminator, and fromWCharArray reads up to one.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return QString::fromWCharArray(text);
}

// A property the device lacks comes back empty, and serialPortLabel then leaves that part out.
QString deviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[256] = {};
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr,
                                             reinterpret_cast<BYTE*>(text),
                                             sizeof(text) - sizeof(wchar_t), nullptr))
        return {};
    return QString::fromWCharArray(text);
}

// A USB device's instance id ends in its serial number ("USB\VID_0403&PID_6001\A10KJ3T2");
// an id made up by the system has '&' in that place.
QString usbSerialNumber(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    wchar_t id[256] = {};
    if (!::SetupDiGetDeviceInstanceIdW(devices, &device, id, 255, nullptr))
        return {};
    const QString instance = QString::fromWCharArray(id);
    // The text after the last backslash. It counts only under the USB enumerator: "ACPI\PNP0501\1"
    // would otherwise give "1" as a serial number.
    const QString last = instance.section(QLatin1Char('\\'), -1);
    if (!instance.startsWith(QStringLiteral("USB\\"), Qt::CaseInsensitive) ||
        last.contains(QLatin1Char('&')))
        return {};
    return last;
}

void addSetupPorts(QList<SerialPortEntry>& entries) {
    // DIGCF_PRESENT keeps out adapters that were installed once but are not plugged in now.
    const HDEVINFO devices =
        ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    // The setup API checks this size and fails the enumeration if it is not set.
    device.cbSize = sizeof(device);
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        const HKEY key =
            ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // This call reports failure as INVALID_HANDLE_VALUE, not null; one device without a
        // readable key does not end the list.
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString port = registryText(key, L"PortName");
        ::RegCloseKey(key);
        if (!port.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
            continue; // a printer port
        entries.append(
            {port, serialPortLabel(port, deviceProperty(devices, device, SPDRP_FRIENDLYNAME),
                                   deviceProperty(devices, device, SPDRP_MFG),
                                   usbSerialNumber(devices, device))});
    }
    ::SetupDiDestroyDeviceInfoList(devices);
}

void addMappedPorts(QList<SerialPortEntry>& entries) {
    HKEY map = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &map) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        wchar_t port[64] = {};
        // Both lengths are set anew on each pass because the call overwrites them with what it
        // stored. The name's is in characters, the data's in bytes.
        DWORD nameLength = 255;
        DWORD portSize = sizeof(port) - sizeof(wchar_t);
        DWORD type = 0;
        if (::RegEnumValueW(map, i, name, &nameLength, nullptr, &type,
                            reinterpret_cast<BYTE*>(port), &portSize) != ERROR_SUCCESS)
            break;
        const QString portName = QString::fromWCharArray(port);
        // Compares with the entries added by this loop too, so a port mapped twice, or as "com3"
        // beside "COM3", is listed once.
        const bool known = std::any_of(entries.cbegin(), entries.cend(), [&](const auto& entry) {
            return entry.device.compare(portName, Qt::CaseInsensitive) == 0;
        });
        if (type == REG_SZ && !portName.isEmpty() && !known)
            entries.append({portName, portName});
    }
    ::RegCloseKey(map);
}

} // namespace

QList<SerialPortEntry> systemSerialPorts() {
    QList<SerialPortEntry> entries;
    // The setup devices go first because only addMappedPorts looks for duplicates; the other way
    // round, a port in both sources would appear twice, once with its bare name.
    addSetupPorts(entries);
    addMappedPorts(entries);
    return entries;
}

} // namespace kelvara
