#include "app/WindowPlacement.h"

#include "platform/prefs/PrefsStore.h"

namespace emberfrost::app {

std::optional<platform::WindowPlacement> StoredWindowPlacement(const platform::PrefsStore& store) {
  if (!store.HasKey(kWindowWidthKey) || !store.HasKey(kWindowHeightKey)) return std::nullopt;
  platform::WindowPlacement placement;
  placement.position = {store.GetInt(kWindowXKey, 0), store.GetInt(kWindowYKey, 0)};
  placement.size = {store.GetInt(kWindowWidthKey, 540), store.GetInt(kWindowHeightKey, 960)};
  placement.fullscreen = store.GetInt(kWindowFullscreenKey, 0) == 1;
  return placement;
}

void StoreWindowPlacement(const platform::WindowPlacement& placement, platform::PrefsStore& store) {
  const std::pair<const char*, int32_t> values[] = {{kWindowXKey, placement.position.x},
                                                    {kWindowYKey, placement.position.y},
                                                    {kWindowWidthKey, placement.size.x},
                                                    {kWindowHeightKey, placement.size.y},
                                                    {kWindowFullscreenKey, placement.fullscreen ? 1 : 0}};
  for (const auto& [key, value] : values)
    if (!store.HasKey(key) || store.GetInt(key, 0) != value) store.SetInt(key, value);
}

WindowPlacementKeeper::WindowPlacementKeeper(platform::Window& window, platform::PrefsStore& store)
    : window_(window), store_(store) {
  if (const std::optional<platform::WindowPlacement> placement = StoredWindowPlacement(store)) window.Place(*placement);
  stored_ = seen_ = window.Placement();
  // What the profile held may have been moved onto a screen: the place it has now is what is kept.
  if (StoredWindowPlacement(store)) StoreWindowPlacement(stored_, store_);
}

WindowPlacementKeeper::~WindowPlacementKeeper() {
  const platform::WindowPlacement last = window_.Placement();
  if (last != stored_) StoreWindowPlacement(last, store_);
}

void WindowPlacementKeeper::AfterFrame(double realSeconds) {
  const platform::WindowPlacement now = window_.Placement();
  if (now != seen_) {
    seen_ = now;
    unchangedFor_ = 0.0;
    return;
  }
  unchangedFor_ += realSeconds;
  if (unchangedFor_ >= kSettleSeconds && now != stored_) {
    StoreWindowPlacement(now, store_);
    stored_ = now;
  }
}

}  // namespace emberfrost::app
