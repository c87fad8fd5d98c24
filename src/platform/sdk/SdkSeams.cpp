#include "platform/sdk/IAnalyticsSdk.h"
#include "platform/sdk/IUserAcquisition.h"

namespace platform {

// The process-wide SDKs: the most recently constructed implementation of each, until it is destroyed.
namespace {
IAnalyticsSdk* installedAnalytics = nullptr;
IUserAcquisition* installedUserAcquisition = nullptr;
}  // namespace

IAnalyticsSdk::IAnalyticsSdk() { installedAnalytics = this; }
IAnalyticsSdk::~IAnalyticsSdk() {
  if (installedAnalytics == this) installedAnalytics = nullptr;
}
IAnalyticsSdk* IAnalyticsSdk::Installed() { return installedAnalytics; }

IUserAcquisition::IUserAcquisition() { installedUserAcquisition = this; }
IUserAcquisition::~IUserAcquisition() {
  if (installedUserAcquisition == this) installedUserAcquisition = nullptr;
}
IUserAcquisition* IUserAcquisition::Installed() { return installedUserAcquisition; }

}  // namespace platform
