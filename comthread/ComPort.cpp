#include "comthread/ComPort.h"

#include "common/Diagnostics.h"
#include "common/Exception.h"

#include <exception>

namespace kelvara {

TComport::TComport(TComThread* component, SerialDevice* portHandle, bool start,
                   unsigned long packetSize, TPacketReceivedEvent handler, MainThreadHost& host)
    : Component_(component), PortHandle_(portHandle),
      ReceiveBuffer_(new char[static_cast<std::size_t>(packetSize) + 1]), PacketSize_(packetSize),
      PacketHandler_(std::move(handler)), host_(host) {
    if (start)
        Resume();
}

TComport::~TComport() {
    if (thread_.joinable())
        thread_.join();
}

void TComport::Resume() {
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
}

void TComport::Terminate() {
    std::lock_guard<std::mutex> lock(signals_->mutex);
    terminated_ = true;
    signals_->terminated = true;
    signals_->changed.notify_all();
}

void TComport::Hold(bool held) {
    std::lock_guard<std::mutex> lock(signals_->mutex);
    signals_->held = held;
    signals_->changed.notify_all();
}

void TComport::WaitWhileHeld() {
    std::unique_lock<std::mutex> lock(signals_->mutex);
    signals_->changed.wait(lock, [this] { return !signals_->held || signals_->terminated; });
}

void TComport::Execute() {
    running_ = true;
    try {
        while (!Terminated())
            ReadLoop();
    } catch (const std::exception& e) {
        host_.reportReceiveFailure(e.what());
    } catch (...) {
        host_.reportReceiveFailure("Unknown error in the receive thread");
    }
    running_ = false;
}

void TComport::ReadLoop() {
    while (!Terminated()) {
        WaitWhileHeld();
        if (Terminated())
            return;
        // The device never leaves a read outstanding when it returns, so the buffer
        // is free again whichever way this loop ends.
        ReadResult result = PortHandle_->read(ReceiveBuffer_.get(), PacketSize_);
        if (result.outcome == ReadResult::woken)
            continue; // the loop condition sees the terminate request
        if (result.outcome == ReadResult::failed) {
            Diagnostics::note(DiagnosticChannel::serial, [&] {
                return "read failed: " + describeSystemError(result.errorCode);
            });
            throw Exception("Read Error: " + std::to_string(result.errorCode));
        }
        if (result.count == 0)
            continue;
        Diagnostics::note(DiagnosticChannel::serial,
                          [&] { return "received " + std::to_string(result.count) + " bytes"; });
        StorePacket(ReceiveBuffer_.get(), static_cast<int>(result.count));
        if (Terminated())
            return;
        HandOverPacket();
    }
}

// Runs the handler on the main thread and waits for it, unless the thread is asked to end
// first. What the handler throws comes back here and ends the thread (Execute).
void TComport::HandOverPacket() {
    std::shared_ptr<Signals> shared = signals_;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->terminated)
            return;
        shared->delivered = false;
        shared->failure = nullptr;
    }
    host_.post([this, shared] {
        // Terminate() runs on the main thread too: unless it has, this object is alive.
        if (shared->terminated)
            return;
        std::exception_ptr failure;
        try {
            DeliverPacket();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->failure = failure;
        shared->delivered = true;
        shared->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->delivered || shared->terminated; });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

void TComport::StorePacket(const char* data, int count) {
    Packet_.assign(data, count);
}

void TComport::DeliverPacket() {
    // Tested again on the main thread: no handler runs once the close has begun.
    if (PacketHandler_ && !Terminated())
        PacketHandler_(Component_, Packet_);
}

} // namespace kelvara
