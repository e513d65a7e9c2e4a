// Where the download screens meet their openers: the title's content check and the neighbourhood
// (the asset update popup), the download icon (the background download popup) and the online
// steps' required update (the asset update popup, forced).
#include "game/online/sharedEggs.h"
#include "game/popups/backgrounddownload.h"
#include "game/popups/downloadCommon.h"
#include "game/popups/downloadassets.h"
#include "game/widgets/downloadicon.h"

namespace popups::downloads {

using platform::tbl;
using platform::Value;

// A function-local static is built on the first call, so an opener may ask for the hook at
// start-up whatever order the files are initialised in. Callers get the one object by reference,
// which is how installScreens fills it.
std::function<void(std::function<void()> onClosed)>& downloadScreen() {
    static std::function<void(std::function<void()> onClosed)> fn;
    return fn;
}

void installScreens() {
    downloadScreen() = [](std::function<void()> onClosed) {
        // The popup reports a table when it closes, but this opener takes no argument, so the
        // report is dropped here.
        downloadassets::create(tbl({{"onClosed", platform::fn([onClosed](const platform::Args&) -> Value {
                                        if (onClosed) onClosed();
                                        return {};
                                    })}}));
    };
    online::contentUpdateHook() = [](online::ResultFn onClosed) {
        // With `force` set, State::checkIfActive goes straight to the download instead of asking
        // whether there are updates. The close report is handed on as the result, or an empty
        // value when none came.
        downloadassets::create(tbl({{"force", true},
                                    {"onClosed", platform::fn([onClosed](const platform::Args& a) -> Value {
                                         if (onClosed) onClosed(a.empty() ? Value() : a[0]);
                                         return {};
                                     })}}));
    };
    widgets::DownloadIcon::openPopupHook() = [](double transferred, double available) -> std::shared_ptr<widgets::DownloadPopup> {
        auto link = std::make_shared<widgets::DownloadPopup>();
        // The popup's handlers hold the link weakly: once the icon lets go of it, a late tap or
        // close finds nothing to call.
        std::weak_ptr<widgets::DownloadPopup> weak = link;
        // `which` is kept as a bare pointer, so pass string literals, which outlive the handlers.
        // Cancel and restart both arrive as "cancel".
        auto forward = [weak](const char* which) {
            return platform::fn([weak, which](const platform::Args&) -> Value {
                auto l = weak.lock();
                if (!l) return {};
                if (std::string(which) == "closed" && l->onClosed) l->onClosed();
                if (std::string(which) == "cancel" && l->onCancel) l->onCancel();
                return {};
            });
        };
        auto popup = backgrounddownload::create(tbl({{"onClosed", forward("closed")},
                                                     {"cancel", tbl({{"onRelease", forward("cancel")}})},
                                                     {"completeButtons", tbl({{"restart", tbl({{"onRelease", forward("cancel")}})}})}}));
        auto state = backgrounddownload::stateOf(popup);
        if (!popup || !state) return nullptr;
        std::weak_ptr<backgrounddownload::State> ws = state;
        std::weak_ptr<Popup> wp = popup;
        // The link in turn holds the popup and its state weakly, so neither side keeps the other
        // alive.
        link->setProgress = [ws](double t, double a) {
            if (auto s = ws.lock()) s->setProgress(tbl({{"transferred", t}, {"available", a}}));
        };
        link->close = [wp] {
            if (auto p = wp.lock(); p && p->close && !p->destroyed) p->close(tbl({{"force", true}}));
        };
        // Shows the amounts known at opening at once, before the icon's next progress call.
        state->setProgress(tbl({{"transferred", transferred}, {"available", available}}));
        return link;  // the icon holds it while the popup is open
    };
}

}  // namespace popups::downloads
