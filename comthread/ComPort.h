#pragma once

#include "comthread/MainThreadHost.h"
#include "comthread/SerialDevice.h"

#include <atomic>
#include <condition_variable>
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
// hands each non-empty one to the main thread, waiting until the handler has returned.
class TComport {
public:
    TComport(TComThread* component, SerialDevice* portHandle, bool start, unsigned long packetSize,
             TPacketReceivedEvent handler, MainThreadHost& host);
    // Waits until the thread has ended, then releases the buffer and the packet.
    ~TComport();
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    void Resume();
    // Asks the thread to end; also ends a hold.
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
    void DeliverPacket();

    std::string Packet_;
    std::atomic<bool> running_{true};
    std::atomic<bool> terminated_{false};
    bool held_ = false;
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    TComThread* Component_;
    SerialDevice* PortHandle_;
    std::unique_ptr<char[]> ReceiveBuffer_;
    unsigned long PacketSize_;
    TPacketReceivedEvent PacketHandler_;
    MainThreadHost& host_;
    std::thread thread_;
};

} // namespace kelvara
