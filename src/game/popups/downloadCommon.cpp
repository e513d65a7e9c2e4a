/*
 * Helpers shared by popups that download content: hooking a popup's close, showing an error,
 * reloading installed content, keeping the screen on and drawing progress. They keep no state of
 * their own and work on the game context, the localizer and the template store. reloadContent() is
 * meant to run once new files are in place, as it reads everything again.
 */
#include "game/popups/downloadCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/comps/hud/progressbar.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/widgets/popups/templates.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "platform/core/runtime.h"
#include "platform/native/device.h"
#include "platform/value/json.h"

namespace popups::downloads {

using platform::tbl;
using platform::Value;

// Null while there is no game context, so callers must check.
std::shared_ptr<util::AssetDownloader> downloader() {
    auto app = game::context();
    return app ? app->assets : nullptr;
}

// Replaces the popup's close with one that calls the earlier close and then runs after, at most
// once. Whether the close will count is decided beforehand, because closing changes the popup's
// state. The weak pointer keeps the popup from owning itself through its own close.
void wrapClose(const PopupPtr& popup, std::function<void()> after) {
    if (!popup) return;
    std::weak_ptr<Popup> weak = popup;
    auto superClose = popup->close;
    auto once = std::make_shared<bool>(false);
    popup->close = [weak, superClose, after, once](const Value& options) -> PopupPtr {
        auto p = weak.lock();
        // The engine refuses a close before the popup has begun to open: nothing has ended then.
        const bool closes = p && (p->enabled || p->openTransitionRef || (options.isTable() && options["force"].truthy()));
        PopupPtr next;
        if (superClose) next = superClose(options);
        if (closes && !*once) {
            *once = true;
            if (after) after();
        }
        return next;
    };
}

PopupPtr errorPopup(const std::string& titleKey, const std::string& bodyKey, const std::string& icon, const std::string& templ,
                    std::function<void()> onClosing) {
    Value args = tbl({{"title", tbl({{"text", L(titleKey)}})},
                      {"body", tbl({{"text", L(bodyKey)}})},
                      {"icon", tbl({{"filename", icon}})},
                      {"closeOnOutsideTap", false}});
    if (onClosing)
        args.set("onClose", platform::fn([onClosing](const platform::Args&) -> Value {
                     onClosing();
                     return {};
                 }));
    return openTemplate(templ.empty() ? "Ok" : templ, args);
}

// The order matters: the require sentinels are reset before the balancing is loaded, and the event
// goes out last, so its listeners see the new values, texts and templates.
void reloadContent() {
    auto app = game::context();
    if (app && app->nestara && app->manager)
        app->nestara->socialActionSetContentVersion(app->manager->getLSItem("egg_contentupdate.md5"));
    util::resetRequireSentinels();
    data::balancing::publish(data::balancing::load());
    if (auto l = util::localizer()) l->reload();
    templates::reset();
    platform::runtime().dispatchEvent(tbl({{"name", "evtContentReloaded"}}));
    Log::info("downloads: content installed; B and the texts reloaded");
}

Value layout(const char* json) { return templates::resolve(platform::jsonDecode(json)); }

// Inverted: staying awake means switching the idle timer off.
void keepAwake(bool on) { platform::native::device().setIdleTimer(!on); }


// The maximum is never below the amount, so 50 bytes of an unknown total show as 50 of 50; a
// negative or non-finite amount counts as 0.
void showBytes(comps::progressbar* bar, double transferred, double total) {
    if (!bar) return;
    const double amount = std::isfinite(transferred) ? std::max(0.0, transferred) : 0.0;
    bar->setProgress(amount, std::max(amount, std::isfinite(total) ? total : 0.0));
    bar->setProgressText(sizeCaption(transferred, total));
}

}  // namespace popups::downloads
