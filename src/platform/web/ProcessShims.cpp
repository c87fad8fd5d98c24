// The browser has no processes: fork() already fails there (ENOSYS) and the sim and bench commands say
// so, but their waitpid() still needs the function underneath, which this libc leaves out.
#ifdef __EMSCRIPTEN__
#include <cerrno>
#include <sys/resource.h>
#include <sys/types.h>

extern "C" pid_t wait4(pid_t, int*, int, struct rusage*) {
  errno = ECHILD;
  return -1;
}
#endif
