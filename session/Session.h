#pragma once

#include "capture/ReadingCapture.h"
#include "comthread/ComThread.h"
#include "comthread/MainThreadHost.h"
#include "delivery/Delivery.h"
#include "delivery/DeliveryThread.h"
#include "session/ReadingRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// What the operator has chosen in the window, as it reads at the moment of an event.
struct OperatorChoices {
    int modelIndex = -1;    // the model's position in the model table; -1 for none
    std::string modelName;  // as the model list shows it
    int colourIndex = -1;   // -1 for none
    std::string colourName; // as the Color group shows it; empty for none
    int enterKey = 0;       // 0 Enter, 1 Tab
};

// What the session tells the window. Every member is called on the window's thread;
// all are required.
struct SessionReports {
    // The status text, and whether the Excel button can be pressed.
    std::function<void(const std::string& text)> statusText;
    std::function<void(bool enabled)> excelButton;
    // A failure for the operator's eyes (the exception display).
    std::function<void(const std::string& message)> failure;
    // Why the reading on its way is held ("Waiting: ...", "Stopped: ..."); empty once it
    // is not held any more, when the status shows again what it showed before.
    std::function<void(const std::string& text)> hold;
    // The log, or whether a block is kept back, has changed.
    std::function<void()> captureChanged;
    // A quit that waited for the reading on its way may go on now: the window closes.
    std::function<void()> quitMayProceed;
    // The reading on its way has ended, delivered or stopped: the next can be cut.
    std::function<void()> readingEnded;
};

// The operator's session: the serial port, the reading capture, the delivery thread, the
// journal and the plant's publisher, and what joins them. It knows nothing of widgets:
// the window hands it its events, with the choices it reads from its controls, and
// shows what it reports. Readings go one at a time, in order: the capture hands over
// the next only once the records have heard how the last one ended.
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

    // `host` posts to the window's thread; it must outlive the session. `banner` is the
    // log's first line.
    Session(MainThreadHost& host, const std::string& banner, DeliveryBackEnds backEnds,
            SessionReports reports);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The serial port, whose settings the window sets from its lists.
    TComThread& Port() { return port_; }
    const ReadingCapture& Capture() const { return capture_; }
    // The automation handles once the delivery has done what it was given (for tests).
    const ExcelAutomation& AutomationWhenIdle() { return delivery_->AutomationWhenIdle(); }

    // The journal of readings, none by default. The one before ends here, having kept
    // every record given.
    void setJournal(std::unique_ptr<ReadingRecords> journal);
    // Where readings and their outcomes are published too, none by default. Only
    // readings the journal keeps are published.
    void setPublisher(std::unique_ptr<ReadingRecords> publisher);
    // Files no reading may go into; asked on the delivery's thread.
    void RefuseFiles(std::function<bool(const std::string& file)> refused);

    // One received block into the log.
    void PacketReceived(const std::string& buffer, int modelIndex);
    // The receive thread ended through a failure: the line it was reading is ended.
    void ReceiveFailed(const std::string& message);
    // One tick: at most one complete reading is recorded and handed to the delivery.
    // Throws a dispatch's failure, as ReadingCapture::Timing does.
    TickOutcome Timing(const OperatorChoices& choices);
    // The Excel button: launches the spreadsheet and shows it.
    void StartExcel();
    // Opens `port` (1 for COM1), or `device` in its place where not empty, then takes the
    // spreadsheet's active workbook and sheet. Whether the port opened.
    bool Start(unsigned int port, const std::string& device);
    // The port Start opens.
    void ChoosePort(unsigned int port, const std::string& device);
    // Closes the port.
    void Stop();
    // Gives up the reading on its way and starts a new page of the log.
    void Reset();
    void ResetCapture();

    // What quitting the program means now.
    enum class QuitAnswer {
        Proceed,       // nothing is on its way
        AfterDelivery, // the reading on its way is finished first: quitMayProceed follows
        AskFirst,      // the reading on its way is held (ReadingHeldBy): ask the operator
    };
    QuitAnswer Quit();
    // Why the reading on its way does not move on.
    std::string ReadingHeldBy() const;
    // Gives up the reading on its way for a quit; quitMayProceed follows.
    void GiveUpReadingAndQuit();

private:
    void makeDelivery(MainThreadHost& host, DeliveryBackEnds backEnds);
    void showCapture();
    void showDeliveryWait();
    void stepFailed(const std::string& message);
    void readingEnded(const ReadingEnd& end);
    void closeOnceDelivered();
    void readingDiscarded(const std::optional<ReadingProgress>& given);
    ReadingRecords::RecordWait recordReceived(const OperatorChoices& choices,
                                              const std::vector<std::string>& values);
    void sendReading(ReadingRecords::RecordWait received);
    void recordLine(const OperatorChoices& choices, const std::string& line,
                    const std::string& outcome);
    void reportSkippedLine(const OperatorChoices& choices);
    void recordReadingWithoutCells(const OperatorChoices& choices);
    void recordOutcome(const std::string& outcome);
    void recordEnd(const std::string& outcome);

    SessionReports reports_;

    // Made in this order. The receive thread's blocks go into the capture, so it
    // outlives the port; the records outlive the delivery, whose outcomes they keep.
    ReadingCapture capture_;
    TComThread port_;
    std::unique_ptr<ReadingRecords> publisher_;
    std::unique_ptr<ReadingRecords> journal_;
    std::unique_ptr<DeliveryThread> delivery_;

    // The reading on its way, as recorded when it was complete.
    std::optional<RecordedReading> recorded_;
    // Whether the operator has been told that some readings go to no cell.
    bool toldOfReadingsWithoutCells_ = false;
    bool closeWhenDelivered_ = false;
    // The operator chose to quit and give up the reading on its way, and it is given up.
    bool readingGivenUpForQuit_ = false;
};

} // namespace kelvara
