#include "delivery/OleError.h"

#include "delivery/WaitReason.h"

#include <cstdio>

namespace kelvara {

std::string resultCodeText(std::uint32_t resultCode) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(resultCode));
    return text;
}

bool isApplicationGone(std::uint32_t resultCode) {
    return resultCode == ResultCode::kDisconnected ||
           resultCode == ResultCode::kServerUnavailable || resultCode == ResultCode::kCallFailed;
}

const char* busyReasonOf(std::uint32_t resultCode) {
    switch (resultCode) {
    case ResultCode::kCallRejected:
    case ResultCode::kRetryLater:
        return WaitReason::kBusy;
    case ResultCode::kEditingCell:
        return WaitReason::kEditingCell;
    default:
        return nullptr;
    }
}

} // namespace kelvara
