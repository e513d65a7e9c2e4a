#pragma once
// The push-notification texts (module "data.l10n.pushNotifications"): 19 keys, each a map from
// language code ("zh-Hans" and "zh-Hant" with a hyphen) to text, shipped as
// assets/data/l10n/pushNotifications.json with its downloadable override. The push sender passes
// every notification's text and title through getText and sends the two maps.

#include "platform/value/value.h"

namespace data::l10n::pushNotifications {

constexpr const char* kModuleName = "data.l10n.pushNotifications";

// A key: the key's language map itself (shared; callers don't change it). A list {key, args...}:
// the key is taken off the front of the caller's list (which then holds only the arguments) and a
// copy of the map comes back with every text formatted with the arguments (ordered placeholders
// too). A key the table lacks: {en = key}.
platform::Value getText(const platform::Value& keyOrList);
// The table (loaded at first use).
platform::Value table();
// Forgets the loaded table, so the next use reads it again (after a download, and in tests).
void reset();

}  // namespace data::l10n::pushNotifications
