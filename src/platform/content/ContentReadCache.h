#pragma once

#include "platform/content/Content.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What a loader made of the content so far in this process, with a token for every file it read: a later
// load of the same key from the same folder, whose files all still hold the same text, takes a copy
// instead of reading and checking them again (sim workers and later engines load the same content many
// times). An edited, missing or broken file reads anew, so its errors are reported where they are named.
// Safe to use from several threads.
template <typename T>
class ContentReadCache {
 public:
  explicit ContentReadCache(std::size_t kept) : kept_(kept) {}

  // `read(content)` does the full read; the files it loads are noted through the content's read log.
  template <typename Read>
  T Load(Content& content, const std::string& key, Read&& read) {
    std::vector<Entry> candidates;
    {
      std::lock_guard lock(mutex_);
      for (const Entry& e : entries_)
        if (e.root == content.Root() && e.key == key) candidates.push_back(e);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
      if (Unchanged(content, *it)) return *it->value;

    std::vector<std::string> names;
    content.SetReadLog(&names);
    T value;
    try {
      value = read(content);
    } catch (...) {
      content.SetReadLog(nullptr);
      throw;
    }
    content.SetReadLog(nullptr);
    Entry entry{content.Root(), key, {}, std::make_shared<const T>(value)};
    for (const std::string& name : names) {
      const bool listed =
          std::any_of(entry.reads.begin(), entry.reads.end(), [&](const auto& r) { return r.first == name; });
      if (!listed) entry.reads.emplace_back(name, content.Token(name));
    }
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > kept_) entries_.erase(entries_.begin());
    return value;
  }

 private:
  struct Entry {
    std::filesystem::path root;
    std::string key;
    std::vector<std::pair<std::string, std::shared_ptr<const void>>> reads;  // name, token
    std::shared_ptr<const T> value;
  };

  static bool Unchanged(Content& content, const Entry& entry) {
    for (const auto& [name, token] : entry.reads) {
      try {
        if (content.Token(name) != token) return false;
      } catch (const ContentError&) {
        return false;  // gone or broken since: the full read reports it where it is named
      }
    }
    return true;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;  // most recent last
  std::size_t kept_;
};

}  // namespace platform
