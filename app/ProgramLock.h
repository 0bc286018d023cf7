#pragma once

class QLockFile;

namespace kelvara {

// Takes a lock file that one Kelvara at a time holds while it runs (its profile, the
// station it publishes as), making its folder first. One left by a Kelvara that ended
// without letting go is taken over, however old. False only while another Kelvara holds
// it: a lock that cannot be made at all does not stop the program (isLocked() then says
// so).
bool takeProgramLock(QLockFile& lock);

} // namespace kelvara
