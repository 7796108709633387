/*
 * Maps ad error codes and full-screen formats to fixed text. The views point at string literals,
 * so callers may keep them without owning anything.
 */
#include "platform/AdMediationSdk.h"

namespace platform {

std::string_view AdErrorCodeName(AdErrorCode code) {
    // There is no default case, so compilers that check enum switches can point out a newly added
    // code that has no name here.
    switch (code) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case AdErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case AdErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
    }
    // Reached only by a value outside the listed codes, such as one cast from an integer.
    return "Unspecified";
}

std::string_view FullscreenFormatName(FullscreenFormat format) {
    switch (format) {
        case FullscreenFormat::Interstitial:
            return "Interstitial";
        case FullscreenFormat::Rewarded:
            return "Rewarded";
        case FullscreenFormat::RewardedInterstitial:
            return "RewardedInterstitial";
    }
    return "Interstitial";
}

}  // namespace platform
