/*
 * Builds a price button from three pictures, of which one shows at a time, and moves it between
 * the states "closed", "open" and "red". create() picks the first state from the purse; a tap on
 * the closed picture leads to setState(), a tap on the open one to purchase(). While the button is
 * open, a stage-wide scrim feeds touches to scrimTouch(). State, visible picture and the scrim's
 * hit testing have to change together.
 */
#include "game/comps/hud/charmButton.h"

#include "framework/Lumarind/lmLog.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

const charmButton::Art* charmButton::artFor(const std::string& t) {
    static const Art standard{"btn_charm_red.png", "btn_charm.png", "btn_charm_open.png"};
    static const Art cont{"btn_charm_red.png", "btn_charm_continue.png", "btn_charm_continue_open.png"};
    static const Art skip{"btn_skip_red.png", "btn_charm_skip.png", "btn_charm_skip_open.png"};
    if (t == "standard") return &standard;
    if (t == "continue") return &cont;
    if (t == "skip") return &skip;
    return nullptr;
}

namespace {
double userCharms() {
    auto u = data::models::sessionUser();
    // Without a user the purse counts as empty, so only a price of 0 or less is affordable then.
    return u ? u->getCharms() : 0;
}
}  // namespace

// An exact match is enough: 10 charms held pay a price of 10. This tests price, while purchase()
// tests charms, which setCharms() can change on its own.
bool charmButton::affordable() const { return userCharms() >= price; }

std::shared_ptr<charmButton> charmButton::create(const Value& options) {
    const std::string type = options["buttonType"].toString("standard");
    const Art* art = artFor(type);
    if (!art) {
        Log::fatal("charmButton: unknown buttonType \"{}\"", type);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it; the object still has to
    // belong to a shared_ptr because purchase() calls shared_from_this().
    std::shared_ptr<charmButton> b(new charmButton());
    auto parent = std::dynamic_pointer_cast<platform::Group>(options["parent"].object());
    b->group = disp::newGroup(parent);
    b->group->name = "charmButton";
    b->price = options["charms"].toNumber(0);
    b->charms = b->price;
    b->onOpen_ = options["onOpen"];
    b->onClose_ = options["onClose"];
    b->onPurchase_ = options["onPurchase"];
    // The callbacks below hang on objects that the button itself holds, so a strong pointer in
    // them would form a cycle and keep it alive.
    std::weak_ptr<charmButton> weak = b;
    auto make = [&](const char* file, const char* nm, std::function<void()> act, bool label) {
        Value o = tbl({{"defaultFile", std::string(kArtDir) + file},
                       {"parent", Value(std::static_pointer_cast<platform::Object>(b->group))},
                       {"onRelease", platform::fn([act](const platform::Args&) -> Value {
                            act();
                            return true;
                        })}});
        if (label) {
            // The label is cut to a whole number, 12.9 showing as 12, and setCharms() does not
            // rewrite it.
            o.set("label", std::to_string(static_cast<long long>(b->price)));
            o.set("font", popups::kit::fontAndesExtraBold());
            o.set("fontSize", 25);
            o.set("labelColor", tbl({{"default", platform::arr({0.192, 0.184, 0.459, 1})},
                                     {"over", platform::arr({0.192, 0.184, 0.459, 1})}}));
            o.set("labelXOffset", -10);
            o.set("labelYOffset", -2);
        }
        auto btn = widgets::Button::create(o);
        if (btn) {
            btn->name = nm;
            btn->setVisible(false);
        }
        return btn;
    };
    b->btnRed = make(art->red, "btnRed", [] { hud::gotoCharmStore(); }, false);
    b->btnClosed = make(art->closed, "btnClosed",
                        [weak] {
                            if (auto s = weak.lock()) s->setState("open");
                        },
                        true);
    b->btnOpen = make(art->open, "btnOpen", [weak] {
        if (auto s = weak.lock()) s->purchase();
    }, false);
    if (b->btnOpen) b->btnOpen->setPosition(0, -25);
    // The scrim lies on the stage, over everything, while the button is open.
    auto rect = disp::newRect(nullptr, 0, 0, 1, 1);
    rect->setPosition(0, 0);
    rect->setWidth(1e5);
    rect->setHeight(1e5);
    rect->setVisible(false);
    rect->setHitTestable(false);
    rect->name = "charmScrim";
    rect->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->scrimTouch(e) : Value(false);
    });
    b->scrim = rect;
    // Removing the group removes the scrim too.
    std::weak_ptr<platform::DisplayObject> weakScrim = rect;
    b->group->addEventListener("finalize", [weakScrim](const Value&) -> Value {
        if (auto r = weakScrim.lock()) r->removeSelf();
        return {};
    });
    b->state = "";
    // The first state is set by hand, not through setState(), so onClose does not fire for a
    // button that has never been open.
    if (b->affordable()) {
        b->state = "closed";
        if (b->btnClosed) b->btnClosed->setVisible(true);
    } else {
        b->state = "red";
        if (b->btnRed) b->btnRed->setVisible(true);
    }
    return b;
}

void charmButton::setState(const std::string& s) {
    if (s != "closed" && s != "open" && s != "red") {
        Log::debug("Invalid state passed to charmButton:setState()!");
        return;
    }
    state = s;
    if (btnRed) btnRed->setVisible(s == "red");
    if (btnClosed) btnClosed->setVisible(s == "closed");
    if (btnOpen) btnOpen->setVisible(s == "open");
    if (scrim) {
        scrim->setHitTestable(s == "open");
        // Coming to the front puts the scrim above the confirm button as well, which is why
        // scrimTouch() lets touches inside that button through.
        if (s == "open") scrim->toFront();
    }
    const Value& cb = s == "open" ? onOpen_ : s == "closed" ? onClose_ : Value();
    if (cb.isFunction()) cb.call({});
}

void charmButton::purchase() {
    if (state != "open") return;
    auto user = data::models::sessionUser();
    if (scrim) scrim->setHitTestable(false);
    if (btnOpen) btnOpen->setVisible(false);
    // The purse is read again now: it may have changed since the button opened.
    if (!user || user->getCharms() < charms) {
        Log::info("charmButton: {} charms needed, {} held; nothing is taken", charms, user ? user->getCharms() : 0);
        state = "red";
        if (btnRed) btnRed->setVisible(true);
        if (btnClosed) btnClosed->setVisible(false);
        popups::kit::playSound("invalid_action");
        return;
    }
    // onPurchase may drop the last outside pointer to this button; the local one keeps the members
    // usable until the method ends.
    auto keep = shared_from_this();
    // The goods are delivered before the save, so the charms never leave the saved game alone.
    if (charms > 0) user->adjustCharms(tbl({{"charms", -charms}}));
    if (onPurchase_.isFunction()) onPurchase_.call({});
    // A price of 0 changes no balance, so there is nothing to save, though the goods are still
    // delivered.
    if (charms > 0) hud::saveUserNow();
    // The callback may have removed the group, and the scrim goes with it; then there is no
    // picture left to switch.
    if (group && group->isRemoved()) return;
    state = affordable() ? "closed" : "red";
    if (btnClosed) btnClosed->setVisible(state == "closed");
    if (btnRed) btnRed->setVisible(state == "red");
}

Value charmButton::scrimTouch(const Value& event) {
    const std::string phase = event["phase"].toString("");
    // A touch without an id counts as 1; the -1 in closingTouch_ means that no closing touch is in
    // progress.
    const int64_t id = static_cast<int64_t>(event["id"].toNumber(1));
    if (closingTouch_ >= 0) {
        // The rest of the touch that closed the button reaches nothing below either.
        if (id != closingTouch_) return false;
        if (phase == "ended" || phase == "cancelled") {
            closingTouch_ = -1;
            // If the button was opened again before the finger lifted, the scrim has to stay live.
            if (scrim && state != "open") scrim->setHitTestable(false);
        }
        return true;
    }
    if (state != "open" || !btnOpen) return false;
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    auto b = btnOpen->contentBounds();
    if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) return false;  // through to the button
    if (phase == "began") {
        setState("closed");
        // setState() has just switched the scrim's hit testing off; it goes on again so that the
        // moves and the lift of this same touch still end here.
        closingTouch_ = id;
        if (scrim) scrim->setHitTestable(true);
    }
    return true;
}

}  // namespace comps
