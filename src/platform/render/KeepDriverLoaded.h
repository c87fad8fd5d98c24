#pragma once

namespace platform {

// In leak-checked builds, keeps every shared library loaded so far (the GL driver among them) in memory
// until the process ends. Drivers are unloaded when the window closes, before the leak report at exit;
// the report then cannot name the library a driver's own allocations came from, and the suppression
// list (scripts/lsan.supp) matches by library name. Does nothing in other builds.
void KeepDriverLoadedForLeakReport();

}  // namespace platform
