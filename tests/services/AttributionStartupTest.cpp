// The attribution start-up: it starts the SDK with the developer key on its first frame; the conversion
// callbacks only write to the SDK's debug log, and no flow waits for them.
#include "services/AttributionStartup.h"

#include "emberfrost/BuildSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/InstallAttribution.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace emberfrost;

namespace {

struct AttributionRun {
  platform::Engine engine;
  platform::InstallAttribution* sdk = nullptr;
  AttributionStartup* startup = nullptr;
  explicit AttributionRun(platform::InstallAttributionSettings settings) {
    settings.deliveryDelaySeconds = 0.01;
    sdk = &engine.AddService(std::make_unique<platform::InstallAttribution>(
        engine.GetMainThreadQueue(), std::filesystem::path(),
        [] { return std::string("00112233445566778899aabbccddeeff"); }, [] { return 1798761600.0; }, settings));
    engine.AddServiceAs<platform::IInstallAttribution>(*sdk);
    startup = &engine.CreateObject("Services").AddComponent<AttributionStartup>();
  }
  // Frames until `text` is logged (two seconds of wall time at most).
  bool FramesUntilLogged(const platform::LogCapture& log, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!log.Contains(text) && std::chrono::steady_clock::now() < until) {
      engine.Frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return log.Contains(text);
  }
};

}  // namespace

TEST(AttributionStartup, StartsTheSdkOnItsFirstFrameAndLogsTheConversionData) {
  AttributionRun run({});
  platform::LogCapture log;
  // Adding the component alone must not start the SDK.
  EXPECT_FALSE(run.sdk->IsStarted());
  run.engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(run.sdk->IsStarted());
  ASSERT_TRUE(run.FramesUntilLogged(log, "onConversionDataSuccess"));
  EXPECT_TRUE(log.Contains("attribution: onConversionDataSuccess: {\"af_status\":\"Organic\""));
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 0) << "the text parses into a map";
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(build::kAttributionDevKey), std::string::npos) << "the developer key is never logged";
}

TEST(AttributionStartup, AConversionFailureOnlyLogsItsNameAndTheErrorText) {
  platform::InstallAttributionSettings settings;
  settings.conversionFails = true;
  AttributionRun run(settings);
  platform::LogCapture log;
  ASSERT_TRUE(run.FramesUntilLogged(log, "onConversionDataFail"));
  EXPECT_TRUE(log.Contains("attribution: onConversionDataFail: conversion data unavailable"));
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 0);
}

TEST(AttributionStartup, AppOpenCallbacksAreLoggedByName) {
  for (bool fails : {false, true}) {
    platform::InstallAttributionSettings settings;
    settings.appOpen = true;
    settings.appOpenFails = fails;
    AttributionRun run(settings);
    platform::LogCapture log;
    // The colon matters: without it the success name is a prefix of the failure name, and a
    // failure line would pass for a success.
    const std::string name = fails ? "onAppOpenAttributionFailure" : "onAppOpenAttribution:";
    EXPECT_TRUE(run.FramesUntilLogged(log, name)) << name;
  }
}

TEST(AttributionStartup, MalformedConversionTextIsWarnedAboutAndIgnored) {
  AttributionRun run({});
  platform::LogCapture log;
  // Called directly with no frame run, so the one warning counted below comes from this text
  // alone.
  run.startup->OnConversionDataSuccess("{broken");
  EXPECT_TRUE(log.Contains("attribution: onConversionDataSuccess: {broken"));
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 1);
}
