/*
 * Shows the progress of a download that runs elsewhere, with a State object tied to the popup.
 * Creation builds the popup from a JSON layout, stores the State in its user data, adds the
 * progress bar and starts a repeating text animation. Progress reports then come in through the
 * State, which switches the popup between its running and its complete look. The popup owns the
 * State, while the State, the button handlers and the timers refer back through weak pointers, so
 * closing the popup lets everything go.
 */
#include "game/popups/backgrounddownload.h"

#include <algorithm>

#include "game/context.h"
#include "game/widgets/Banner.h"
#include "game/comps/hud/progressbar.h"
#include "game/popups/downloadCommon.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace popups::backgrounddownload {

using platform::tbl;
using platform::Value;
namespace D = popups::downloads;

namespace {

// Positions chain downwards: the text hangs 30 below the title and the cancel button 40 below the
// text. The progress bar is not in the layout; it is placed in code relative to the cancel button,
// so moving that button moves the bar as well. The empty texts are filled from the arguments at
// creation.
const char* kLayout = R"({
  "background": {"type": "image", "layer": 1, "filename": "art/global_assets/popup/popup_landscape_medium.png"},
  "title": {"from": "title", "text": "", "fontSize": 45},
  "updateText": {"type": "text", "layer": 3, "text": "", "font": "Andes", "fontSize": 25, "fontColor": [0.212, 0.196, 0.478],
                 "anchorX": {"objects": ["background"], "alignment": "center"},
                 "anchorY": {"objects": ["title"], "alignment": "bottom-external", "offset": 30}},
  "cancel": {"type": "button", "layer": 3, "default": "art/menus/loading/btn_cancel_download.png",
             "anchorX": {"objects": ["background"], "alignment": "right", "offset": -60},
             "anchorY": {"objects": ["updateText"], "alignment": "bottom-external", "offset": 40}},
  "progressButtons": {"from": "buttons", "ok": {"type": "button", "default": "art/global_assets/buttons/btn_ok.png"}},
  "completeButtons": {"from": "buttons", "cancel": {"from": "cancel"}, "restart": {"from": "restart"}}
})";

// Null when the popup or the child is missing, or when the child is not a text, so callers test
// the result before use.
std::shared_ptr<platform::TextObject> text(const PopupPtr& p, const char* name) {
    return p ? std::dynamic_pointer_cast<platform::TextObject>(p->childNamed(name)) : nullptr;
}

void show(const PopupPtr& p, const char* name, bool on) {
    if (auto o = p ? p->childNamed(name) : nullptr) o->setVisible(on);
}

}  // namespace

// Can be called at any time: a report that arrives after the popup has closed or gone is ignored.
void State::setProgress(const Value& progress) {
    auto p = popup.lock();
    if (!p || closed) return;
    const double transferred = progress["transferred"].toNumber(0), available = progress["available"].toNumber(1);
    D::showBytes(bar.get(), transferred, available);
    // An empty report reads as 0 of 1 and stays incomplete, 5 of 5 is complete, and 0 of 0 also
    // counts as complete.
    complete = available <= transferred;
    if (complete) {
        if (auto banner = p->get("title").as<comps::Banner>()) banner->updateText(L("DOWNLOAD_ASSETS_BACKGROUND_COMPLETE"));
        if (auto t = text(p, "updateText")) t->setText(L("DOWNLOAD_ASSETS_BACKGROUND_SUBTITLE"));
        // Ends the animation at its next tick, which would otherwise overwrite the subtitle just
        // set.
        stopped = true;
    }
    show(p, "title", true);
    show(p, "updateText", true);
    if (bar) bar->ui->setVisible(true);
    // The running and the complete buttons are switched from the same flag, so the two sets never
    // show together.
    show(p, "completeButtons", complete);
    show(p, "cancel", !complete);
    show(p, "progressButtons", !complete);
}

// Reschedules itself every 400 ms until the popup is gone, closed or complete. Once it has
// returned early no timer is left, so it does not resume by itself.
void State::animate() {
    auto p = popup.lock();
    if (!p || p->destroyed || closed || stopped) return;
    if (auto t = text(p, "updateText")) {
        // Keeps the left edge still while the text changes width, so the words do not jitter. With
        // x 200 and width 100 the left edge is 150; if the new text is 120 wide, x becomes 210 and
        // the left edge stays at 150.
        const double left = t->x() - t->width() / 2;
        // The remainder cycles through the texts numbered 0 to 3 and then starts again at 0.
        t->setText(L("DOWNLOAD_ASSETS_UPDATING_" + std::to_string(ticks % 4)));
        t->setX(left + t->width() / 2);
    }
    ++ticks;
    // A strong pointer here would let the pending timer keep the State alive after its popup.
    std::weak_ptr<State> weak = std::static_pointer_cast<State>(shared_from_this());
    platform::engine().timers.performWithDelay(400, [weak](const Value&) {
        if (auto s = weak.lock()) s->animate();
    });
}

PopupPtr create(const Value& args) {
    auto state = std::make_shared<State>();
    Value a = args.isTable() ? args : tbl();
    // The opener's callbacks are kept aside because the popup gets handlers of its own, which do
    // their work first and then call these. The opener's other arguments are not passed on to the
    // template.
    state->openerCancel = a["cancel"]["onRelease"];
    state->openerRestart = a["completeButtons"]["restart"]["onRelease"];
    state->onClosed = a["onClosed"];
    // The popup holds the handlers and the State, so a strong pointer captured in them would make
    // a cycle.
    std::weak_ptr<State> weak = state;
    Value pass = tbl({{"closeOnOutsideTap", true},
                      {"title", tbl({{"text", L("DOWNLOAD_ASSETS_TITLE")}})},
                      {"updateText", tbl({{"text", L("DOWNLOAD_ASSETS_UPDATING_0")}})},
                      {"cancel", tbl({{"onRelease", platform::fn([weak](const platform::Args& x) -> Value {
                                           // The downloader is told to cancel even if the State
                                           // has already gone; only the opener's callback depends
                                           // on it.
                                           if (auto d = D::downloader()) d->cancel();
                                           if (auto s = weak.lock(); s && s->openerCancel.isFunction()) s->openerCancel.call({x.empty() ? Value() : x[0]});
                                           return true;
                                       })}})},
                      {"completeButtons",
                       tbl({{"restart", tbl({{"onRelease", platform::fn([weak](const platform::Args& x) -> Value {
                                                  if (auto app = game::context())
                                                      app->showLoad([] {
                                                          // The context is fetched again because this runs
                                                          // later, from the load screen's callback.
                                                          if (auto a = game::context()) a->gotoView("views.vTitle");
                                                      });
                                                  if (auto s = weak.lock(); s && s->openerRestart.isFunction())
                                                      s->openerRestart.call({x.empty() ? Value() : x[0]});
                                                  return true;
                                              })}})}})}});
    auto popup = popups::create(D::layout(kLayout), pass);
    if (!popup) return nullptr;
    // Must be set before the first animate call below, which returns without scheduling anything
    // when it finds no popup.
    state->popup = popup;
    popup->userData().set("backgrounddownload", Value(std::static_pointer_cast<platform::Object>(state)));
    D::wrapClose(popup, [weak] {
        auto s = weak.lock();
        if (!s || s->closed) return;
        // The flag is set and the callback taken out before it is called, so a callback that
        // closes the popup again does not run a second time.
        s->closed = true;
        Value cb = s->onClosed;
        s->onClosed = Value();
        if (cb.isFunction()) cb.call({});
    });
    state->bar = comps::progressbar::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(popup))},
                                                 {"background", "art/menus/loading/meter_update_base.png"},
                                                 {"mask", "art/menus/loading/mask_update_meter.png"},
                                                 {"fillImage", "art/menus/loading/meter_update_fill.png"}}));
    D::showBytes(state->bar.get(), 0, 0);
    if (auto c = popup->childNamed("cancel"); c && state->bar) {
        const double w = state->bar->ui->contentWidth();
        // Puts the bar to the left of the cancel button with a gap of 20, both being centred on
        // their x. With the button at 300 and 60 wide and a bar 200 wide, x is 300 - 30 - 20 - 100
        // = 150, so the bar ends at 250 and the button begins at 270.
        state->bar->ui->setPosition(c->x() - c->contentWidth() / 2 - 20 - w / 2, c->y());
    }
    show(popup, "completeButtons", false);
    state->animate();
    return popup;
}

// Null for a null popup and for one that was not made by create here, since the user data then
// holds no State.
std::shared_ptr<State> stateOf(const PopupPtr& popup) {
    return popup ? std::dynamic_pointer_cast<State>(popup->userData()["backgrounddownload"].object()) : nullptr;
}

}  // namespace popups::backgrounddownload
