// kelvara-sim: plays a colour-measuring instrument on a serial line, so that Kelvara
// can be seen at work without one.
#include "InstrumentReadings.h"
#include "capture/InstrumentFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using kelvara::InstrumentModel;

// The defaults named in this text are set in Options, so a change to one needs the same change in
// the other.
const char* const kUsage = R"(Usage: kelvara-sim --model MODEL [options]

Plays one of Kelvara's instrument models on a serial line: one of the eleven built-in
models, or an instrument of an instruments file (Kelvara's instruments.json).

  --model MODEL        the model's entry in Kelvara's list ("X-Rite All") or its
                       position (from 0); --list shows them
  --instruments FILE   the instruments of this file follow the built-in models, as
                       in Kelvara's list
  --device PATH        send on this device (a serial port, or one end of a pair)
                       instead of creating a pseudo-terminal pair
  --count N            scripted: send N readings, then exit
  --interval MS        scripted: pause MS milliseconds between readings (default 1500)
  --burst              scripted: send all N readings in one write
  --delay MS           scripted: wait MS milliseconds before the first reading
  --seed S             seed of the random values (default: from the clock)
  --list               list the models and exit
  --help               show this text

Without --device it creates a pseudo-terminal pair and prints the path that Kelvara
should open, on a line of its own:
    PORT /dev/pts/5
Run Kelvara with KELVARA_COM1=/dev/pts/5 and choose "Com 1".

In scripted mode on its own pseudo-terminal pair it keeps the line open after the
last reading until its input ends (or q and Enter), since closing it would hang
Kelvara's end up.

Without --count it is interactive: each press of Enter measures once; q and Enter,
or end of input, quits. Each reading sent is the model's sample line with new values,
printed as
    READING n: cell values separated by TAB
which are the texts Kelvara should write into the cells (for a model whose values
depend on the colour, those of "C M Y K"). Commands the instrument receives (Kelvara
sends "*2" CR to the Macbeth RD-914) are printed as
    RECEIVED text
The line uses the model's usual settings: 1200 baud, 8 data bits and 2 stop bits
for Macbeth, 7 data bits and 1 stop bit for X-Rite, 8 and 1 for the TC-6DS and the
X-Rite 504; no parity; an instrument of a file, those the file gives.
)";

// What the command line asks for. The model is null until parse has looked it up; parse returns
// only with a model found, so main dereferences it without a check.
struct Options {
    const InstrumentModel* model = nullptr;
    std::string modelName;
    std::string instruments;
    bool list = false;
    std::string device;
    // Negative means interactive. The option itself cannot give a negative number, so -1 stands
    // for "no --count", while --count 0 is a scripted run without readings.
    long count = -1;
    long intervalMs = 1500;
    long delayMs = 0;
    bool burst = false;
    unsigned seed =
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
};

// Messages go to stderr, so that stdout carries only the lines a script may read. As it never
// returns, callers need no path of their own after a fault.
[[noreturn]] void fail(const std::string& message) {
    std::cerr << "kelvara-sim: " << message << "\n(--help shows the options)\n";
    std::exit(2);
}

long number(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "12x" leaves end at the x. Empty text needs its own test,
    // because there end already stands on the terminating zero.
    if (*text == '\0' || *end != '\0' || value < 0)
        fail(std::string(option) + " needs a number, not \"" + text + "\"");
    return value;
}

// Adds the instruments of the file to the model list; a file that cannot be used ends
// the simulator with its fault.
void addInstruments(const std::string& path) {
    const kelvara::InstrumentFile file = kelvara::LoadInstrumentFile(path, path);
    if (file.missing)
        fail(path + ": cannot be read: there is no such file");
    if (!file.fault.empty())
        fail(file.fault);
    for (const InstrumentModel& model : file.models)
        kelvara::AddInstrumentModel(model);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so that the loop does not read the value as
        // an option. The value may look like an option: "--count --burst" fails in number, with
        // "--burst" as the text that is no number.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        // Acts at once, so later arguments are not looked at, while a fault in an earlier one is
        // reported first.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--model") {
            options.modelName = value();
        } else if (arg == "--instruments") {
            options.instruments = value();
        } else if (arg == "--device") {
            options.device = value();
        } else if (arg == "--count") {
            options.count = number(value(), "--count");
        } else if (arg == "--interval") {
            options.intervalMs = number(value(), "--interval");
        } else if (arg == "--delay") {
            options.delayMs = number(value(), "--delay");
        } else if (arg == "--burst") {
            options.burst = true;
        } else if (arg == "--seed") {
            options.seed = static_cast<unsigned>(number(value(), "--seed"));
        } else {
            fail("unknown option " + arg);
        }
    }
    // The models are all known once the file's are added, wherever its option stood.
    if (!options.instruments.empty())
        addInstruments(options.instruments);
    // Comes before the check for --model, so that listing needs no model, and after the file's
    // instruments are added, so that they are listed too. Either column can be given to --model.
    if (options.list) {
        for (const auto& model : kelvara::InstrumentModels())
            std::cout << model.index << "\t" << model.name << "\n";
        std::exit(0);
    }
    if (options.modelName.empty())
        fail("--model is required");
    options.model = kelvara::sim::findModel(options.modelName);
    if (!options.model)
        fail("unknown model \"" + options.modelName + "\"");
    return options;
}

// termios takes its own speed constants rather than plain numbers. 1200 has no case here: it and
// any rate not listed give B1200.
speed_t speedOf(unsigned long baud) {
    switch (baud) {
    case 300:
        return B300;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    default:
        return B1200;
    }
}

tcflag_t characterSize(unsigned dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

tcflag_t parityFlags(kelvara::LineParity parity) {
    switch (parity) {
    case kelvara::LineParity::Even:
        return PARENB;
    case kelvara::LineParity::Odd:
        return PARENB | PARODD;
    // With CMSPAR the parity bit is constant instead of computed: PARODD makes it 1 (mark), and
    // without PARODD it is 0 (space).
    case kelvara::LineParity::Mark:
        return PARENB | CMSPAR | PARODD;
    case kelvara::LineParity::Space:
        return PARENB | CMSPAR;
    case kelvara::LineParity::None:
        break;
    }
    return 0;
}

// Raw line with the model's usual settings.
void configure(int fd, const InstrumentModel& model) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return; // not a terminal: send anyway
    ::cfmakeraw(&tio);
    // The old bits must go first, because the new ones are only added. cfmakeraw leaves CS8, whose
    // bits include those of CS7, so a 7-bit model would otherwise stay at 8 bits.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    // CLOCAL ignores the modem control lines, so no carrier is needed; CREAD turns on the
    // receiver, without which no commands would arrive.
    tio.c_cflag |=
        CLOCAL | CREAD | characterSize(model.line.dataBits) | parityFlags(model.line.parity);
    if (model.line.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    ::cfsetspeed(&tio, speedOf(model.line.baudRate));
    ::tcsetattr(fd, TCSANOW, &tio);
}

// Opens the line: the given device, or a new pseudo-terminal pair whose other end
// is announced on stdout. Returns the descriptor to play the instrument on.
int openLine(const Options& options, const InstrumentModel& model) {
    if (!options.device.empty()) {
        // O_NOCTTY keeps the serial port from becoming the simulator's controlling terminal.
        const int fd = ::open(options.device.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            fail("cannot open " + options.device + ": " + std::strerror(errno));
        configure(fd, model);
        return fd;
    }
    int master = -1, slave = -1;
    char name[128];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        fail(std::string("cannot create a pseudo-terminal pair: ") + std::strerror(errno));
    // Must be done before anything is sent: a new terminal echoes its input, so the simulator's
    // own readings would come back on the master and be printed as RECEIVED. It would also turn CR
    // into a newline. Setting it before the path is announced means that Kelvara finds the line
    // ready.
    configure(slave, model);
    // The slave stays open here too, so that the line survives Kelvara's Stop and Start.
    std::cout << "PORT " << name << std::endl;
    return master;
}

// Sends all the bytes or ends the simulator. One write may take only part of them, so each round
// goes on from what was sent; a call broken off by a signal is repeated.
void writeAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(std::string("write failed: ") + std::strerror(errno));
        sent += static_cast<std::size_t>(n);
    }
}

// Prints what Kelvara sent to the instrument, without waiting.
void reportReceived(int fd) {
    pollfd in = {fd, POLLIN, 0};
    // The zero timeout makes poll answer at once, so the loop ends when nothing more is waiting.
    while (::poll(&in, 1, 0) == 1 && (in.revents & POLLIN)) {
        char bytes[256];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0)
            return;
        // Each read gives a line of its own, so a command that arrives in two parts is printed as
        // two RECEIVED lines.
        std::string text(bytes, static_cast<std::size_t>(n));
        // A CR would send a terminal's cursor back to the start of the line; "*2" CR is printed as
        // "*2" and a space.
        for (char& c : text)
            if (c == '\r')
                c = ' ';
        std::cout << "RECEIVED " << text << std::endl;
    }
}

// The instrument being played: its generator and count run on from one reading to the next. It
// keeps a reference to the model, which must outlive it, and does not own the descriptor, which
// main closes.
class Instrument {
public:
    Instrument(int fd, const InstrumentModel& model, unsigned seed)
        : fd_(fd), model_(model), random_(seed) {}

    // Makes one reading; sends it unless `pending` collects it for a burst.
    void measure(std::string* pending = nullptr) {
        const kelvara::sim::Reading reading = kelvara::sim::makeReading(model_, random_);
        // Printed and flushed before the bytes are sent, so whoever watches stdout knows the
        // expected cells first. In a burst, all READING lines come before the first byte.
        std::cout << "READING " << ++count_ << ":";
        for (const auto& cell : reading.cells)
            std::cout << "\t" << cell;
        std::cout << std::endl;
        if (pending)
            *pending += reading.bytes;
        else
            writeAll(fd_, reading.bytes);
    }

private:
    int fd_;
    const InstrumentModel& model_;
    std::mt19937 random_;
    long count_ = 0;
};

void runScripted(int fd, Instrument& instrument, const Options& options) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    std::string burst;
    for (long i = 0; i < options.count; ++i) {
        instrument.measure(options.burst ? &burst : nullptr);
        // Commands are looked for only after each reading; those that come during a pause wait in
        // the line until the next one.
        reportReceived(fd);
        // Pauses lie between readings only: three readings at 1500 ms take two pauses, 3000 ms.
        if (!options.burst && i + 1 < options.count)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
    }
    // The collected readings go out together. The drain that follows waits until the line has
    // transmitted them, before main can close it.
    if (options.burst)
        writeAll(fd, burst);
    ::tcdrain(fd);
}

// Serves the operator's input line by line, reporting commands from Kelvara as they
// come, until the input ends or says q. Each other line calls `onLine`.
template <typename OnLine> void serveInput(int fd, OnLine onLine) {
    for (;;) {
        // Built anew each round, so after a poll broken off by a signal both revents are zero and
        // the loop simply waits again.
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            reportReceived(fd);
        // A closed pipe may report POLLHUP without POLLIN; it must reach getline, which then finds
        // the end of input and ends the loop.
        if (!(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        std::string line;
        if (!std::getline(std::cin, line) || line == "q")
            return;
        // An empty line counts too, which is what a bare Enter gives.
        onLine();
    }
}

} // namespace

int main(int argc, char** argv) {
    // A write to a closed pipe then fails with EPIPE, which writeAll reports, instead of killing
    // the process silently.
    std::signal(SIGPIPE, SIG_IGN);
    // Must live as long as the instrument, which is built from the model and seed found here.
    const Options options = parse(argc, argv);
    const int fd = openLine(options, *options.model);
    Instrument instrument(fd, *options.model, options.seed);
    if (options.count >= 0) {
        runScripted(fd, instrument, options);
        // Waits for the end of input with a callback that does nothing, still printing received
        // commands. A given device is closed straight after the last reading.
        if (options.device.empty())
            serveInput(fd, [] {});
    } else {
        std::cerr << "Press Enter to measure, q and Enter to quit." << std::endl;
        serveInput(fd, [&] { instrument.measure(); });
    }
    ::close(fd);
    return 0;
}
