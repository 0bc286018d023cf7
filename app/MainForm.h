#pragma once

#include "app/QtMainThreadHost.h"
#include "capture/ReceivedLog.h"
#include "comthread/ComThread.h"
#include "delivery/Variant.h"

#include <QMainWindow>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;

namespace kelvara {

class DockingToolBar;
class LogView;
class RadioGroup;

// The program's one window: toolbars and tool windows in a top dock of three rows,
// the log between a left and a right dock, and the status bar. Controls carry their
// names as object names. Every handler runs on the main thread, and nothing it raises
// leaves it: failures go to the exception display.
class TMainForm : public QMainWindow {
    Q_OBJECT

    // Declared first: the serial component reaches the main thread through the host,
    // and its handler writes into the log, so both must outlive ComThread1, which
    // closes the port when it is destroyed.
    QtMainThreadHost mainThread_;
    ReceivedLog log_;

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Row 0 of the top dock.
    DockingToolBar* Toolbar;
    QToolButton* ToolbarButtonExcel;
    QToolButton* ToolbarButtonStart;
    QToolButton* ToolbarButtonStop;
    QToolButton* ToolbarButton2; // "Quit"
    QToolButton* ToolbarButtonReset;
    DockingToolBar* ToolWindow971;
    RadioGroup* RadioGroupComport;
    DockingToolBar* Toolbar971;
    QToolButton* ToolbarButton971;
    // Row 1.
    DockingToolBar* ToolWindow972;
    RadioGroup* RadioGroupColor;
    DockingToolBar* ToolWindow973;
    RadioGroup* KeySelect;
    // Row 2: the serial settings and the model.
    DockingToolBar* ToolWindowSet;
    QLabel* Label1;
    QComboBox* ComboBoxBaudRate;
    QLabel* Label2;
    QComboBox* ComboBoxDataBits;
    QLabel* Label3;
    QComboBox* ComboBoxStopBits;
    QLabel* Label4;
    QComboBox* ComboBoxParity;
    QLabel* Label5;
    QComboBox* ComboBoxModel;
    QLabel* Label6;
    QComboBox* ComboBoxCrLf;

    LogView* Memo1;
    QStatusBar* StatusBar;
    TComThread ComThread1;
    QTimer* Timer;

    // Automation handles into the spreadsheet application: the application, the
    // active workbook and sheet taken at Start, and the cell last written.
    Variant ExcelApp;
    Variant Workbook;
    Variant Sheet;
    Variant Cell;
    // The completed log line last handed on for dispatch.
    std::string LastLine;
    // The log line watched for completion; line 0 is the banner.
    std::int32_t LineIndex = 1;

    // The handlers, bound to the events of the controls above.
    void PacketReceived(TComThread* Sender, std::string& buffer);
    void Timing();
    void StartExcel();
    void Start();
    void ComChange();
    void ColorSelect();
    void PortStop();
    void Quit();
    void BaudRateChage();
    void DataBitsChange();
    void StopBitsChange();
    void ParityChange();
    void ModelChange();
    void ResetButton();
    void About();

    // The instrument presets: what the lists and the Color group show for a model.
    void PresetMacbeth();
    void PresetTC6DS();
    void PresetXRite();

    // The log of received data that Memo1 shows.
    ReceivedLog& Log() { return log_; }
    // The 0-based position of the selected model, -1 when none is selected.
    int ModelIndex() const;
    QString statusText() const;

private:
    void createToolbar();
    void createComPortWindow();
    void createPictureToolbar();
    void createColorWindow();
    void createKeyWindow();
    void createSettingsWindow();
    void arrangeTopDock();
    void createLogAndStatusBar();
    void createComponents();
    void bindEvents();
    void bindPortSettingEvents();
    void applyDefaults();
    void placeOnScreen();
    void setStatusText(const QString& text);
    void setSettingListsEnabled(bool enabled);
};

} // namespace kelvara
