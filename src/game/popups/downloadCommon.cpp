#include "game/popups/downloadCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/comps/hud/progressbar.h"
#include "game/data/balancing.h"
#include "game/data/eggmanager.h"
#include "game/popups/templates.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "platform/core/runtime.h"
#include "platform/native/device.h"
#include "platform/value/json.h"

namespace popups::downloads {

using platform::tbl;
using platform::Value;

std::shared_ptr<util::AssetDownloader> downloader() {
    auto app = game::context();
    return app ? app->assets : nullptr;
}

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

void keepAwake(bool on) { platform::native::device().setIdleTimer(!on); }

namespace {

uint64_t wholeBytes(double bytes) {
    return std::isfinite(bytes) && bytes > 0 ? static_cast<uint64_t>(std::min(bytes, 9.0e15)) : 0;
}

std::string tenths(uint64_t n) {
    // The languages that write a decimal comma.
    static const char* const kComma[] = {"de", "es", "fr", "it", "nb", "pt"};
    const std::string& lang = util::l10n::language();
    const bool comma = std::any_of(std::begin(kComma), std::end(kComma), [&](const char* c) { return lang == c; });
    return std::to_string(n / 10).append(comma ? "," : ".").append(std::to_string(n % 10));
}

}  // namespace

namespace {

// An amount out of a total in the bars' unit: the two numbers as shown and the unit's key.
struct Caption {
    std::string done, total;
    const char* unit;
};
Caption caption(double transferred, double total) {
    constexpr uint64_t kKB = 1024, kMB = 1048576;
    const uint64_t all = std::max(wholeBytes(transferred), wholeBytes(total));
    const uint64_t done = std::min(wholeBytes(transferred), all);
    if (all == 0) return {"0", "0", "KB"};
    // Counted in steps of unit / mul bytes, the amount rounded down (all of it shows the total).
    auto steps = [&](uint64_t mul, uint64_t unit, uint64_t round, uint64_t& d, uint64_t& t) {
        t = (all * mul + round) / unit;
        d = done == all ? t : std::min(done * mul / unit, t);
    };
    uint64_t d = 0, t = 0;
    if (all < kMB) {
        // Up: a few bytes are one kilobyte, never none.
        steps(1, kKB, kKB - 1, d, t);
        return {std::to_string(d), std::to_string(t), "KB"};
    }
    if (all < 10 * kMB) {
        steps(10, kMB, kMB / 2, d, t);  // the nearest tenth
        return {tenths(d), tenths(t), "MB"};
    }
    steps(1, kMB, 0, d, t);  // whole megabytes, fractions dropped
    return {std::to_string(d), std::to_string(t), "MB"};
}

}  // namespace

std::string sizeCaption(double transferred, double total) {
    if (std::max(wholeBytes(transferred), wholeBytes(total)) == 0) return std::string("0").append(L("KB"));
    const Caption c = caption(transferred, total);
    return c.done + "/" + c.total + L(c.unit);
}

std::string sizeText(double bytes) {
    const Caption c = caption(0, bytes);
    return c.total + " " + L(c.unit);
}

void showBytes(comps::progressbar* bar, double transferred, double total) {
    if (!bar) return;
    const double amount = std::isfinite(transferred) ? std::max(0.0, transferred) : 0.0;
    bar->setProgress(amount, std::max(amount, std::isfinite(total) ? total : 0.0));
    bar->setProgressText(sizeCaption(transferred, total));
}

}  // namespace popups::downloads
