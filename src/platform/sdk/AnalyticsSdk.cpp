/*
 * Turns analytics calls into rows of the event sink, all under one SDK name, with a debug log line
 * beside each. StartSession sets the sink's session, which the later rows then belong to.
 * Initialize is expected first, but a call made before it is still recorded and only causes a
 * warning.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include "platform/runtime/Log.h"
#include "platform/sdk/EventSink.h"

#include <fmt/format.h>

namespace platform {

namespace {
constexpr const char* kSdk = "analytics";
}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
    case ProgressionStatus::Undefined: break;
  }
  return "undefined";
}

AnalyticsSdk::AnalyticsSdk(EventSink& sink, std::function<std::string()> newSessionId)
    : sink_(sink), newSessionId_(std::move(newSessionId)) {}

void AnalyticsSdk::Initialize() {
  initialized_ = true;
  sink_.Write(kSdk, "initialize", {});
  LogDebug("analytics: initialised");
}

void AnalyticsSdk::StartSession() {
  WarnIfNotReady("a session start");
  // An empty function gives an empty session id instead of a failed call.
  session_ = newSessionId_ ? newSessionId_() : std::string();
  // Has to precede the write below, so that the session_start row already belongs to the new
  // session.
  sink_.SetSession(session_);
  sink_.Write(kSdk, "session_start", {});
  LogDebug("analytics: session " + session_ + " started");
}

// Warns once in the object's lifetime, whichever call comes first, and never stops the caller from
// writing.
void AnalyticsSdk::WarnIfNotReady(std::string_view what) {
  if (initialized_ || warnedNotReady_) return;
  warnedNotReady_ = true;
  LogWarn("analytics: " + std::string(what) + " before the SDK was initialised (recorded all the same)");
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression01) {
  WarnIfNotReady("a progression event");
  sink_.Write(kSdk, "progression",
              {{"status", std::string(ProgressionStatusName(status))},
               {"statusCode", static_cast<double>(static_cast<int>(status))},
               {"progression01", std::string(progression01)}});
  LogDebug(fmt::format("analytics: progression {} {}", ProgressionStatusName(status), progression01));
}

// All three levels are written, even when one is empty, whereas the shorter overload leaves the
// last two keys out.
void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                       std::string_view progression02, std::string_view progression03) {
  WarnIfNotReady("a progression event");
  sink_.Write(kSdk, "progression",
              {{"status", std::string(ProgressionStatusName(status))},
               {"statusCode", static_cast<double>(static_cast<int>(status))},
               {"progression01", std::string(progression01)},
               {"progression02", std::string(progression02)},
               {"progression03", std::string(progression03)}});
  LogDebug(fmt::format("analytics: progression {} {}:{}:{}", ProgressionStatusName(status), progression01,
                       progression02, progression03));
}

void AnalyticsSdk::AddDesignEvent(std::string_view eventId) {
  WarnIfNotReady("a design event");
  sink_.Write(kSdk, "design", {{"eventId", std::string(eventId)}});
  LogDebug(fmt::format("analytics: design {}", eventId));
}

void AnalyticsSdk::AddDesignEvent(std::string_view eventId, float value) {
  WarnIfNotReady("a design event");
  // Widening keeps the float's exact value, so 0.1f is stored as about 0.100000001 while the log
  // line prints 0.1.
  sink_.Write(kSdk, "design", {{"eventId", std::string(eventId)}, {"value", static_cast<double>(value)}});
  LogDebug(fmt::format("analytics: design {} = {}", eventId, value));
}

}  // namespace platform
