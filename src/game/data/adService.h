/*
 * Names the result codes and request strings of the rewarded-video service, so that code on both
 * sides compares the same values.
 */
#pragma once
// The rewarded-video service's constants: the result record {name "adServiceEvent", request,
// resultcode, resultdata} and its codes.

namespace data::adService {

constexpr const char* kAdServiceEvent = "adServiceEvent";
constexpr int kResultSuccess = 0;
constexpr int kResultCheckProgress = 1;
constexpr int kResultInProgress = 2;
constexpr int kResultIdle = -1;
constexpr int kResultBusy = -2;
constexpr int kResultPluginError = -3;
constexpr int kResultInvalidParameter = -4;
constexpr int kResultFloodProtection = -5;
constexpr int kResultTimeout = -6;
constexpr int kResultInitFailed = -1001;
constexpr int kResultInitAlreadyCalled = -1002;
// The sign is part of the code: 2001 and -2001 are different results, as are 2002 and -2002, so
// comparing magnitudes would confuse a viewed video with a failed one.
constexpr int kResultVideoAdViewed = 2001;
constexpr int kResultVideoAdInterrupted = 2002;
constexpr int kResultVideoAdFailed = -2001;
constexpr int kResultVideoAdNotAvailable = -2002;
constexpr int kResultVideoAdThrottled = -2003;
constexpr const char* kAdServiceRequestInvalid = "invalid";
constexpr const char* kAdServiceRequestInitialize = "initialize";
constexpr const char* kAdServiceRequestShowVideo = "show_video";

}  // namespace data::adService
