#include "platform/runtime/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <utility>

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

struct PageLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
  bool finished = false;
};

void RunPageFrame(void* arg) {
  auto* loop = static_cast<PageLoop*>(arg);
  if (loop->finished) return;
  if (loop->frame()) return;
  loop->finished = true;
  emscripten_cancel_main_loop();
  // The page stays as the last frame left it; the status goes to the page's console.
  const int status = loop->finish();
  if (status != 0) emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "emberfrost: stopped with status %d", status);
}

}  // namespace

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
  // Lives as long as the page: the loop's frames keep calling into it.
  auto* loop = new PageLoop{std::move(frame), std::move(finish)};
  // 0 frames per second: follow the page's animation frames. `true`: do not return to the caller.
  emscripten_set_main_loop_arg(RunPageFrame, loop, 0, true);
  return 0;
}

#else

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

#endif

}  // namespace platform
