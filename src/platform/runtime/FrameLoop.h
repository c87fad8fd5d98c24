#pragma once
// The host's frame loop. On the desktop it calls `frame` until that returns false, then `finish`, and
// returns finish's status. In the browser a blocking loop would freeze the page: `frame` runs once per
// animation frame of the page instead, `finish` after its last frame, and RunFrameLoop never returns to
// its caller (whose locals stay in place for the frames that follow).
#include <functional>

namespace platform {

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish);

}  // namespace platform
