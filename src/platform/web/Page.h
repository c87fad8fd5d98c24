#pragma once
// What the browser build needs from its page: the options in the page's address, a message shown on the
// page, and the data folder kept in the browser's IndexedDB. On the desktop these do nothing.
//
// The data folder: the page mounts it (IDBFS) and loads it from IndexedDB before the game starts. Files
// written there live in memory until a sync copies them to IndexedDB, which completes a moment later
// (asynchronously). Each write to the folder asks for a sync; a write counts as saved once a sync that
// began after it has completed. A tab closed while a sync is pending loses the writes since the last
// completed one.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The page address's query without the leading '?', e.g. "autoplay=1&levels=3" ("" when there is none);
// nullopt outside a browser.
std::optional<std::string> PageQuery();

// Shows `text` over the game's canvas and in the page's console (outside a browser: nothing).
void ShowPageMessage(const std::string& text);

// The browser's preferred languages, best first (navigator.languages, else navigator.language); empty
// outside a browser.
std::vector<std::string> BrowserLanguages();

// The folder the page keeps in IndexedDB ("/data"); empty outside a browser.
std::string PageDataFolder();

// A folder in the page's memory alone ("/scratch"), gone with the page: a throw-away profile for test
// runs, which must not touch the player's. Empty outside a browser.
std::string PageScratchFolder();

// After a write to `written` (a file or folder): when it lies in the data folder, copies the folder to
// IndexedDB (a sync already under way is followed by one more). Outside a browser a write is already on
// disk and this does nothing.
void RequestStorageSync(const std::string& written);

// True while a write is not yet copied to IndexedDB; always false outside a browser.
bool StorageSyncPending();

// A read-only look at the running game for the page's tests: `probe` returns a JSON text, which
// PublishPageProbe puts in the page as Module.probe once a frame (the page cannot call into the game
// while its frame loop waits), while the page asks for it (window.emberfrostProbe, which the tests set
// before the page loads): a player's page never builds it. Outside a browser nothing is kept.
void SetPageProbe(std::function<std::string()> probe);
void PublishPageProbe();

// Sets the probe for as long as it lives (the probe usually looks at the owner's locals).
class PageProbeScope {
 public:
  explicit PageProbeScope(std::function<std::string()> probe) { SetPageProbe(std::move(probe)); }
  ~PageProbeScope() { SetPageProbe(nullptr); }
  PageProbeScope(const PageProbeScope&) = delete;
  PageProbeScope& operator=(const PageProbeScope&) = delete;
};

}  // namespace platform
