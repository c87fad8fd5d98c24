#include "platform/render/KeepDriverLoaded.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMBERFROST_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EMBERFROST_LEAK_CHECKED 1
#endif

#if defined(EMBERFROST_LEAK_CHECKED) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform {

void KeepDriverLoadedForLeakReport() {
#if defined(EMBERFROST_LEAK_CHECKED) && !defined(__EMSCRIPTEN__)
  // RTLD_NOLOAD only takes another reference to what is already loaded; RTLD_NODELETE makes the
  // library stay after its last dlclose. The extra reference is never given back, on purpose.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace platform
