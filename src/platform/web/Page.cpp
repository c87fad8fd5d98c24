#include "platform/web/Page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

// The page (index.html) sets these up: the folder is mounted and loaded before main runs.
// The bodies below are JavaScript: clang-format would split its operators (!== into ! ==).
// clang-format off
EM_JS(char*, PageQueryText, (), {
  var query = (typeof location !== "undefined" && location.search) ? location.search.substring(1) : "";
  var length = lengthBytesUTF8(query) + 1;
  var text = _malloc(length);
  stringToUTF8(query, text, length);
  return text;
});

EM_JS(void, PageShowMessage, (const char* text), {
  var message = UTF8ToString(text);
  console.error(message);
  if (typeof Module.showMessage === "function") Module.showMessage(message);
});

// The languages joined by newlines (tags hold no newline).
EM_JS(char*, PageLanguagesText, (), {
  var list = [];
  if (typeof navigator !== "undefined") {
    if (navigator.languages && navigator.languages.length) list = Array.prototype.slice.call(navigator.languages);
    else if (navigator.language) list = [navigator.language];
  }
  var joined = list.join("\n");
  var length = lengthBytesUTF8(joined) + 1;
  var text = _malloc(length);
  stringToUTF8(joined, text, length);
  return text;
});

EM_JS(void, PageSync, (), {
  var state = Module.storageSync || (Module.storageSync = { running: false, again: false, completed: 0 });
  if (state.running) {
    // Requests made during a sync fold into one more run: three writes while one is copying cause
    // a single second sync, not three.
    state.again = true;
    return;
  }
  var run = function() {
    state.running = true;
    // Cleared before the copy starts, so a request that arrives during it is seen in the callback
    // below.
    state.again = false;
    // With false, syncfs copies from memory to IndexedDB; true would load the other way.
    FS.syncfs(false, function(error) {
      state.running = false;
      if (error) console.error("emberfrost: the profile could not be copied to the browser's storage: " + error);
      else state.completed++;
      if (state.again) run();
    });
  };
  run();
});

EM_JS(void, PageSetProbe, (const char* text), { Module.probe = UTF8ToString(text); });
EM_JS(int, PageWantsProbe, (), { return typeof window != 'undefined' && window.emberfrostProbe ? 1 : 0; });

EM_JS(int, PageSyncPending, (), {
  var state = Module.storageSync;
  return state && (state.running || state.again) ? 1 : 0;
});
// clang-format on

}  // namespace

std::function<std::string()>& Probe() {
  static std::function<std::string()> probe;
  return probe;
}

std::optional<std::string> PageQuery() {
  char* text = PageQueryText();
  std::string query = text ? text : "";
  // PageQueryText allocated the text with _malloc, so it is freed here once copied.
  std::free(text);
  return query;
}

void ShowPageMessage(const std::string& text) { PageShowMessage(text.c_str()); }

std::vector<std::string> BrowserLanguages() {
  char* text = PageLanguagesText();
  const std::string joined = text ? text : "";
  std::free(text);
  std::vector<std::string> out;
  size_t start = 0;
  while (start < joined.size()) {
    const size_t end = std::min(joined.find('\n', start), joined.size());
    if (end > start) out.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string PageDataFolder() { return "/data"; }

std::string PageScratchFolder() { return "/scratch"; }

void RequestStorageSync(const std::string& written) {
  const std::string folder = PageDataFolder();
  if (written.compare(0, folder.size(), folder) != 0) return;
  if (written.size() > folder.size() && written[folder.size()] != '/') return;  // "/database" is not in it
  PageSync();
}

bool StorageSyncPending() { return PageSyncPending() != 0; }

void SetPageProbe(std::function<std::string()> probe) { Probe() = std::move(probe); }

void PublishPageProbe() {
  if (!Probe() || !PageWantsProbe()) return;
  const std::string text = Probe()();
  PageSetProbe(text.c_str());
}

#else

std::optional<std::string> PageQuery() { return std::nullopt; }
void ShowPageMessage(const std::string&) {}
std::vector<std::string> BrowserLanguages() { return {}; }
std::string PageDataFolder() { return {}; }
std::string PageScratchFolder() { return {}; }
void RequestStorageSync(const std::string&) {}
bool StorageSyncPending() { return false; }
void SetPageProbe(std::function<std::string()>) {}
void PublishPageProbe() {}

#endif

}  // namespace platform
