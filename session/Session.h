#pragma once

#include "capture/ReadingCapture.h"
#include "comthread/ComThread.h"
#include "comthread/MainThreadHost.h"
#include "delivery/Delivery.h"
#include "delivery/DeliveryThread.h"
#include "session/ReadingIds.h"
#include "session/ReadingOutput.h"
#include "session/SpreadsheetOutput.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// What the operator has chosen in the window, as it reads at the moment of an event.
struct OperatorChoices {
    int modelIndex = -1;  // the model's position in the model table; -1 for none
    int colourIndex = -1; // -1 for none
};

// What the session tells the window. Every member is called on the window's thread;
// all are required.
struct SessionReports {
    // The status text, and whether the Excel button can be pressed.
    std::function<void(const std::string& text)> statusText;
    std::function<void(bool enabled)> excelButton;
    // A failure for the operator's eyes (the exception display).
    std::function<void(const std::string& message)> failure;
    // Why readings wait for the spreadsheet ("Waiting: ...", "Stopped: ...", "3 readings
    // waiting for the spreadsheet: ..."); empty once none waits, when the status shows
    // again what it showed before.
    std::function<void(const std::string& text)> hold;
    // The log has changed.
    std::function<void()> captureChanged;
    // A quit that waited for the reading on its way may go on now: the window closes.
    std::function<void()> quitMayProceed;
};

// The order in which a reading goes to the outputs: the journal first, so that every
// other output can wait for its row. The spreadsheet's output, which waits for it, comes
// after them all.
enum class OutputSlot { Journal, Plant };
constexpr std::size_t kOutputSlots = 2;

// The operator's session: the serial port, the reading capture, the delivery thread and
// the outputs readings go to, and what joins them. It knows nothing of widgets: the window
// hands it its events, with the choices it reads from its controls, and shows what it
// reports. Each reading is taken the moment its line is complete and handed at once, in
// order, to every output; the spreadsheet's output keeps its own queue.
//
// Made and ended in one order (see ~Session). Every member is for the window's thread.
class Session {
public:
    // What values and keys go through: stand-ins for tests, or (where empty) the
    // platform's spreadsheet and window system, made on the delivery thread.
    struct DeliveryBackEnds {
        std::unique_ptr<AutomationServer> server;
        std::unique_ptr<WindowSystem> windows;
        Delivery::Clock clock;
    };
    // Gives the time a reading is taken (the system clock by default).
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `host` posts to the window's thread; it must outlive the session. `banner` is the
    // log's first line. Readings go to the spreadsheet until setSpreadsheet(false).
    Session(MainThreadHost& host, const std::string& banner, DeliveryBackEnds backEnds,
            SessionReports reports, Clock clock = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The serial port, whose settings the window sets from its lists.
    TComThread& Port() { return port_; }
    const ReadingCapture& Capture() const { return capture_; }
    // The automation handles once the delivery has done what it was given (for tests).
    const SpreadsheetAutomation& AutomationWhenIdle() { return delivery_->AutomationWhenIdle(); }

    // The journal of readings and the plant's publisher, none by default. The output
    // before in the slot ends here, having kept every reading given.
    void setOutput(OutputSlot slot, std::unique_ptr<ReadingOutput> output);
    // Whether readings go to the spreadsheet too; when not, the readings waiting for it
    // are given up ("discarded").
    void setSpreadsheet(bool on);
    bool spreadsheetOn() const { return spreadsheetOn_; }
    // The Enter Key choice (0 Enter, 1 Tab) from now on: each line end's key is chosen
    // when that key is sent, so a change made while a reading waits applies to it.
    void SetEnterKeyChoice(int choice);
    // Files no reading may go into; asked on the delivery's thread.
    void RefuseFiles(std::function<bool(const std::string& file)> refused);

    // One received block into the log; what it completes is taken at once.
    void PacketReceived(const std::string& buffer, const OperatorChoices& choices);
    // The receive thread ended through a failure: the line it was reading is ended.
    void ReceiveFailed(const std::string& message);
    // One tick: takes what a change of model or a failed port has completed. Whether
    // something was taken.
    bool Timing(const OperatorChoices& choices);
    // The Excel button: launches the spreadsheet and shows it.
    void StartExcel();
    // Opens `port` (1 for COM1), or `device` in its place where not empty, then takes the
    // spreadsheet's active workbook and sheet. Whether the port opened.
    bool Start(unsigned int port, const std::string& device);
    // The port Start opens.
    void ChoosePort(unsigned int port, const std::string& device);
    // Closes the port.
    void Stop();
    // Gives up every reading not in the spreadsheet yet and starts a new page of the log.
    void Reset();
    void ResetCapture();

    // What quitting the program means now.
    enum class QuitAnswer {
        Proceed,       // nothing waits for the spreadsheet
        AfterDelivery, // the readings waiting are finished first: quitMayProceed follows
        AskFirst,      // readings wait (ReadingsWaiting, ReadingHeldBy): ask the operator
    };
    QuitAnswer Quit();
    // How many readings have not reached the spreadsheet yet.
    std::size_t ReadingsWaiting() const;
    // Why they do not move on.
    std::string ReadingHeldBy() const;
    // Gives up every reading not in the spreadsheet for a quit; quitMayProceed follows.
    void GiveUpReadingsAndQuit();
    // Ends the session as its destructor does, without waiting: the delivery first, then the
    // outputs, then the port. `ended` runs on the window's thread once the delivery's last
    // call has returned and every reading given is kept; the session then ends at once.
    void End(std::function<void()> ended);

private:
    void makeDelivery(MainThreadHost& host, DeliveryBackEnds backEnds);
    std::vector<ReadingOutput*> outputs() const;
    void hand(std::vector<TakenLine> taken);
    void handReading(Reading& reading);
    void lineNotTaken(const TakenLine& line);
    void tell(const std::string& cause, const std::string& status, const std::string& failure);
    void recordOutcome(const Reading& reading, const std::string& outcome);
    void showSpreadsheetWait();
    void holdReceiving();
    void excelButton(bool enabled);
    void stepFailed(const std::string& message);
    void readingEnded(const ReadingEnd& end);
    void giveUpAll(const std::string& outcome, std::function<void(std::size_t landed)> then);
    void showNews(const std::string& text);
    void showPortStateAfterNews();
    bool heldBack() const;
    void closeOnceDelivered();
    void endOutputs(std::size_t remaining, std::function<void()> ended);

    SessionReports reports_;
    Clock clock_;
    MainThreadHost& host_;
    // Gone with the session: what an output's end posts back finds no session then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ending_ = false;

    // Made in this order. The receive thread's blocks go into the capture, so it
    // outlives the port; the outputs outlive the delivery, whose outcomes they keep.
    ReadingCapture capture_;
    TComThread port_;
    std::array<std::unique_ptr<ReadingOutput>, kOutputSlots> outputs_;
    std::unique_ptr<DeliveryThread> delivery_;
    // Always there, so that what it has given up can still be heard of; an output only
    // while readings go to the spreadsheet.
    std::unique_ptr<SpreadsheetOutput> spreadsheet_;
    bool spreadsheetOn_ = true;

    ReadingIds ids_;
    std::string shownWait_; // why readings wait, as last shown
    // What the operator has been told of once, until a reading is taken again.
    std::string toldOf_;
    // Whether the operator has been told that some readings go to no cell.
    bool toldOfReadingsWithoutCells_ = false;
    // The status tells of one event, until the next reading is taken.
    bool newsShown_ = false;
    bool closeWhenDelivered_ = false;
    // The operator chose to quit and give up the readings waiting, and they are given up.
    bool readingsGivenUpForQuit_ = false;
};

} // namespace kelvara
