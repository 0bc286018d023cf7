#pragma once

#include "app/QtMainThreadHost.h"
#include "app/SerialPortList.h"
#include "session/Session.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

namespace kelvara {

class DockingToolBar;
struct InstrumentModel;
class LogView;
class PlantPublishing;
class RadioGroup;
class ReadingJournal;

// The program's one window: toolbars and tool windows in a top dock of three rows,
// the log between a left and a right dock, and the status bar. Controls carry their
// names as object names. The port, the capture, the delivery and the records of readings
// are the session's: the window hands it its events and shows what it reports. Every
// handler runs on the main thread, and nothing it raises leaves it: failures go to the
// exception display.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // What values and keys go through: stand-ins for tests, or (where empty) the
    // platform's spreadsheet and window system.
    using DeliveryBackEnds = Session::DeliveryBackEnds;

    explicit TMainForm(QWidget* parent = nullptr);
    explicit TMainForm(DeliveryBackEnds backEnds, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The session's threads reach the main thread through the host, which outlives the
    // session; the window ends the session before its controls go.
private:
    QtMainThreadHost mainThread_;
    std::unique_ptr<Session> session_;

public:
    // The session's serial port, whose settings the lists set.
    TComThread& ComThread1;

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
    QTimer* Timer;
    // The tick's period while there is work, and while there is none.
    static constexpr int kTickInterval = 50;
    static constexpr int kRestingTickInterval = 1000;

    // The handlers, bound to the events of the controls above.
    void PacketReceived(TComThread* Sender, std::string& buffer);
    void ReceiveFailed(const std::string& message);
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

    // The instrument preset: what the lists and the Color group show for a model.
    void ShowPreset(const InstrumentModel& model);

    void ResetCapture();

    // The reading capture: the log that Memo1 shows, LineIndex and LastLine.
    const ReadingCapture& Capture() const { return session_->Capture(); }
    const ReceivedLog& Log() const { return session_->Capture().Log(); }
    // The automation handles ExcelApp, Workbook, Sheet and Cell, once the delivery has
    // done what it was given (for tests).
    const SpreadsheetAutomation& Automation() const { return session_->AutomationWhenIdle(); }
    // The 0-based position of the selected model, -1 when none is selected.
    int ModelIndex() const;
    QString statusText() const;

    // The device that "Com 1" (port 0) or "Com 2" (port 1) stands for: the operator's
    // choice, or empty for the system's own. Shown in the button's tooltip; used from
    // the next Start.
    void setPortDevice(int port, const QString& device);
    const QString& portDevice(int port) const { return portDevices_.at(port); }
    // The device that a port opens: the chosen one, or the system's own.
    QString deviceOpenedBy(int port) const;
    // Where the port menu takes the system's serial ports from.
    void setSerialPortLister(SerialPortLister lister) { serialPorts_ = std::move(lister); }
    // Offers the port menu of "Com 1" (0) or "Com 2" (1) at a place on the screen.
    void showPortMenu(int port, const QPoint& where);

    // Where completed readings are recorded with their outcome, on a thread of its own;
    // none by default. Not owned; it must outlive the window. No reading goes into a
    // document opened from the journal's folder.
    void setJournal(ReadingJournal* journal);
    // The diagnostic log's folder, which the picture's menu opens.
    void setLogFolder(const QString& folder) { logFolder_ = folder; }
    // Whether readings go to the spreadsheet too, as they do by default; off, they go to
    // the journal and the plant only, and none waits for a spreadsheet.
    void setSpreadsheetOn(bool on);
    bool spreadsheetOn() const { return session_->spreadsheetOn(); }
    // Where journalled readings and their outcomes are published too; none by default.
    // Not owned; it must outlive the window.
    void setPlantPublishing(PlantPublishing* plant);

protected:
    // The window offers no menu of its own: no list of bars to hide on a right click.
    QMenu* createPopupMenu() override { return nullptr; }
    // A reading on its way to the spreadsheet is finished before the window closes,
    // unless its delivery is stalled (the spreadsheet busy or failing).
    void closeEvent(QCloseEvent* event) override;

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
    SessionReports sessionReports();
    OperatorChoices choices() const;
    void bindEvents();
    void bindPortSettingEvents();
    void applyDefaults();
    void placeOnScreen();
    void setStatusText(const QString& text);
    void setSettingListsEnabled(bool enabled);
    void showHold(const QString& shown);
    void wakeTick();
    void restTickIfIdle(bool tookSomething);
    void bindPortMenus();
    void showPortOutcome(int port);
    void askForOtherDevice(int port);
    void showPictureMenu(const QPoint& where);
    void addOpenFolder(QMenu& menu, const QString& text, const QString& folder,
                       const QString& whereItIs);
    bool askToGiveUpReadings();

    // What the status bar said before it told the operator why a reading waits.
    std::optional<QString> statusBeforeWait_;
    // The session has ended its threads for a quit: the window may close.
    bool sessionEnded_ = false;
    std::array<QString, 2> portDevices_;
    SerialPortLister serialPorts_ = systemSerialPorts;
    // For the picture's menu: the journal's folder and the plant's dialog.
    ReadingJournal* journal_ = nullptr;
    QString logFolder_;
    PlantPublishing* plant_ = nullptr;
};

} // namespace kelvara
