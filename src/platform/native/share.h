#pragma once
// Sharing on a desktop: what the game would hand to the phone's share sheet is written into the
// user's Pictures folder, under "hatchwell/": the message as a text file and each image copied
// beside it, named after the time of the share ("share-20240131-142500.txt",
// "share-20240131-142500-screenshot.jpg"; "-2", "-3" ... when that name is taken).
//
// The Pictures folder is $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Pictures.
//
// The listener is answered on a later frame: {name = "popup", type = "social", action = "sent",
// files = {paths ...}}, or action = "failed" with a reason when nothing could be written (no
// Pictures folder, an image that cannot be read, nothing to share).

#include <string>

#include "platform/value/value.h"

namespace platform::native {

// The user's Pictures folder ("" when no home can be found).
std::string picturesFolder();

// options: {message, image = {filename, baseDir} or a list of them, url, listener}. The url is
// written after the message. Always answers through the listener; true when it will answer
// "sent".
bool share(const Value& options);

// The game's popups by name: "social" and "share" share as above; the others ("mail", "sms",
// "appStore", "rateApp" ...) do not exist on a desktop: false and a log line.
bool showPopup(const std::string& name, const Value& options = Value());

}  // namespace platform::native
