#pragma once
// What the three download screens share: their own close over the engine's (kept as
// `superClose`) that tells the opener once, the error popup that follows the screen, the reload of
// `B` and the texts after an install, the device kept awake, and the layout text they build from.

#include <functional>
#include <memory>
#include <string>

#include "game/util/byteSizes.h"
#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace util {
class AssetDownloader;
}
namespace comps {
class progressbar;
}

namespace popups::downloads {

// The game's asset downloader, or null.
std::shared_ptr<util::AssetDownloader> downloader();

// Installs `close` on the popup: the engine's close first, then `after` once (however often close
// is called) when the popup did begin to close. The screens close themselves with {force = true}:
// the engine refuses a plain close while a popup is still opening.
void wrapClose(const PopupPtr& popup, std::function<void()> after);

// An Ok popup with a title, a body and an icon (queued behind the screen, so it opens as the
// screen goes); `template` when given; `onClosing` when it starts to close.
PopupPtr errorPopup(const std::string& titleKey, const std::string& bodyKey, const std::string& icon,
                    const std::string& templ = "", std::function<void()> onClosing = nullptr);

// After content packages are installed: the content version handed to the online service, the
// overlay loader looking again for downloaded tables, `B` rebuilt from its module with its
// override and published, the texts reloaded, and the popup templates (which take `$B:` and `$L:`
// values as they load) read again; then "evtContentReloaded". Nothing keeps a value of `B` across
// it: every reader asks the published table.
void reloadContent();

// A layout description from JSON text, resolved against the popup library.
platform::Value layout(const char* json);

// The asset update screen the title and the neighbourhood open (vTitle::downloadScreenHook), with
// what to do when it closes; empty until installScreens sets it.
std::function<void(std::function<void()> onClosed)>& downloadScreen();

// Sets the openers' hooks: the title's and the neighbourhood's download screen, the online steps'
// required update and the download icon's popup.
void installScreens();

// The device's idle timer (false keeps the screen on).
void keepAwake(bool on);

// The sizes as the bars write them.
using util::byteSizes::sizeCaption;
using util::byteSizes::sizeText;
// The bar at the amount out of the larger of the two, with that caption.
void showBytes(comps::progressbar* bar, double transferred, double total);

}  // namespace popups::downloads
