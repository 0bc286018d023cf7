#pragma once

#include "comthread/MainThreadHost.h"
#include "comthread/SerialDevice.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kelvara {

class TComThread;

// Raised on the main thread once per non-empty block. `buffer` is the receive
// thread's own text, not a copy; it stays as the handler leaves it until the next block.
using TPacketReceivedEvent = std::function<void(TComThread* Sender, std::string& buffer)>;

// The receive thread of one open port: reads blocks of at most PacketSize bytes and
// hands each non-empty one to the main thread, waiting until the handler has returned
// or the thread is asked to end, whichever comes first: ending it never needs the main
// thread to handle events.
class TComport {
public:
    TComport(TComThread* component, SerialDevice* portHandle, bool start, unsigned long packetSize,
             TPacketReceivedEvent handler, MainThreadHost& host);
    // Waits until the thread has ended, then releases the buffer and the packet.
    ~TComport();
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    void Resume();
    // Asks the thread to end; also ends a hold and a hand-off that waits. Main thread.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // While held, the thread starts no read after handing over its block.
    void Hold(bool held);
    bool Running() const { return running_; }
    const std::string& Packet() const { return Packet_; }

private:
    void Execute();
    void ReadLoop();
    void WaitWhileHeld();
    void StorePacket(const char* data, int count);
    void HandOverPacket();
    void DeliverPacket();

    // What the receive thread waits on: a hold, the hand-off of its block, the end. Shared
    // with the hand-off posted to the main thread, which may run after the thread is gone
    // and then finds `terminated` set and touches nothing else.
    struct Signals {
        std::mutex mutex;
        std::condition_variable changed;
        bool terminated = false;
        bool held = false;
        bool delivered = false;
        std::exception_ptr failure; // what the handler threw
    };

    std::string Packet_;
    std::atomic<bool> running_{true};
    std::atomic<bool> terminated_{false};
    std::shared_ptr<Signals> signals_ = std::make_shared<Signals>();
    TComThread* Component_;
    SerialDevice* PortHandle_;
    std::unique_ptr<char[]> ReceiveBuffer_;
    unsigned long PacketSize_;
    TPacketReceivedEvent PacketHandler_;
    MainThreadHost& host_;
    std::thread thread_;
};

} // namespace kelvara
