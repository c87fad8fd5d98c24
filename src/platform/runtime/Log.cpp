#include "platform/runtime/Log.h"
#include "platform/runtime/Printable.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

// Built on first use, so a capture or log call during static initialization still finds a
// constructed list. The pointers are borrowed; each LogCapture removes its own.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

// The starting level matches g_level. This logger filters by itself too, after the check in Log.
spdlog::logger& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto made = std::make_shared<spdlog::logger>("emberfrost", sink);
    made->set_pattern("[%l] %v");
    made->set_level(spdlog::level::info);
    return made;
  }();
  return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

LogLevel g_level = LogLevel::Info;
constexpr size_t kLogLineBytes = 4000;

}  // namespace

void Log(LogLevel level, std::string_view message) {
  // Captures take the message before the level check, unescaped and uncut.
  for (LogCapture* capture : Captures()) capture->lines_.push_back({level, std::string(message)});
  // Lines often quote stored or content text: the terminal gets it escaped and cut to a sane length.
  if (level >= g_level && level != LogLevel::Off) Logger().log(ToSpd(level), "{}", Printable(message, kLogLineBytes));
}

void LogDebug(std::string_view message) { Log(LogLevel::Debug, message); }
void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
void LogWarn(std::string_view message) { Log(LogLevel::Warn, message); }
void LogError(std::string_view message) { Log(LogLevel::Error, message); }

// Both thresholds have to move together: with only g_level lowered to Debug, the logger would
// still drop debug lines at its info level.
void SetLogLevel(LogLevel level) {
  g_level = level;
  Logger().set_level(ToSpd(level));
}
LogLevel GetLogLevel() { return g_level; }

bool ParseLogLevel(std::string_view text, LogLevel& out) {
  struct Entry {
    std::string_view name;
    LogLevel level;
  };
  static constexpr Entry kEntries[] = {{"debug", LogLevel::Debug},
                                       {"info", LogLevel::Info},
                                       {"warn", LogLevel::Warn},
                                       {"error", LogLevel::Error},
                                       {"off", LogLevel::Off}};
  for (const auto& e : kEntries) {
    if (e.name == text) {
      out = e.level;
      return true;
    }
  }
  return false;
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& all = Captures();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
}

int LogCapture::CountAtLeast(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level >= level; }));
}

}  // namespace platform
