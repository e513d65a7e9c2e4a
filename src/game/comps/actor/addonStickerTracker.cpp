/*
 * Runs an egg sticker from its drop in the care scene to its flight into the book icon, and counts
 * food, books and rooms for the session's egg. Runtime events drive it: three handlers add to the
 * egg's counters, while an opened view may drop a sticker as a physics body. A touch takes the
 * bodies away and hands the sticker to the collecting flight, which runs on tweens alone.
 * Callbacks hold weak pointers and the finalize listeners clear the shared fields, so a group
 * removed early leaves no running tween or stale pointer behind. The sticker state kept by the
 * user decides whether a drop happens at all.
 */
#include "game/comps/actor/addonStickerTracker.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/careScene.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/effects/Sticker.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/core/engine.h"
#include "game/util/random.h"
#include "platform/widgets/button.h"
#include "game/widgets/button.h"

namespace addons {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace physics = platform::physics;

namespace {

std::shared_ptr<addonStickerTracker>& slot() {
    static std::shared_ptr<addonStickerTracker> t;
    return t;
}

void play(const char* name) {
    if (auto& audio = addonAudio::service()) audio->play(name);
}

std::shared_ptr<data::models::modelEgg> sessionEgg() {
    auto app = game::context();
    return app ? app->session["egg"].as<data::models::modelEgg>() : nullptr;
}

platform::TweenablePtr tw(const platform::DisplayObjectPtr& o) { return o; }

}  // namespace

std::shared_ptr<addonStickerTracker> addonStickerTracker::instance() { return slot(); }

void addonStickerTracker::setInstance(std::shared_ptr<addonStickerTracker> tracker) {
    slot() = std::move(tracker);
    // The hook reads the slot at each call rather than capturing this tracker, so it follows a
    // later setInstance without being set again.
    data::stickerCountHook() = [] { return std::static_pointer_cast<data::StickerCount>(slot()); };
}

void addonStickerTracker::registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        auto tracker = create(options);
        setInstance(tracker);
        auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app);
        if (!base) return;
        if (!base->addons.isTable()) base->addons = platform::tbl();
        Value key = options["key"];
        // A key that is not a string, or is an empty one, falls back to the default key.
        base->addons.set(key.isString() && !key.str().empty() ? key : Value(kDefaultKey), Value(tracker));
    });
}

bool addonStickerTracker::isCountedRoom(const std::string& room) {
    for (const char* r : {"eggbalance", "rorarizariz", "rirevide", "dovovazadev", "vuvirezu", "dozodaderidav"})
        if (room == r) return true;
    return false;
}

void addonStickerTracker::init(const Value& options) {
    qvClassBase::init(options);
    auto user = data::models::sessionUser();
    unstuck = user ? static_cast<double>(user->numUnstuckStickers()) : 0;
    auto& rt = platform::runtime();
    // The runtime stores the listeners; a strong pointer in them would keep the tracker alive for
    // as long as they are registered.
    std::weak_ptr<addonStickerTracker> weak =
        std::static_pointer_cast<addonStickerTracker>(shared_from_this());
    // Each counter acts on the session's egg, not on one the event carries.
    listeners_.push_back(rt.addEventListener("evtEggFeedingSuccess", [](const Value& e) -> Value {
        const std::string id = comps::itemIdOf(e["item"]);
        // An event whose item gives no id, or that arrives without a session egg, counts nothing.
        if (auto egg = sessionEgg(); egg && !id.empty()) egg->incrementFood(id);
        return {};
    }));
    listeners_.push_back(rt.addEventListener("evtEggReadingSuccess", [](const Value& e) -> Value {
        const std::string id = comps::itemIdOf(e["item"]);
        if (auto egg = sessionEgg(); egg && !id.empty()) egg->incrementBook(id);
        return {};
    }));
    listeners_.push_back(rt.addEventListener("evtRoomOpened", [](const Value& e) -> Value {
        const std::string room = e["room"].toString();
        if (!isCountedRoom(room)) return {};
        if (auto egg = sessionEgg()) egg->incrementGame(room);
        return {};
    }));
    listeners_.push_back(rt.addEventListener("evtViewOpened", [weak](const Value&) -> Value {
        if (auto t = weak.lock()) t->onViewOpened();
        return {};
    }));
}

// Takes the runtime listeners off by the ids gathered in init and stops the hop timer, which
// otherwise repeats on its own.
void addonStickerTracker::teardown() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    if (impulseTimer) platform::engine().timers.cancel(impulseTimer);
}

void addonStickerTracker::clearSceneFields() {
    auto app = game::context();
    auto scene = app ? std::dynamic_pointer_cast<game::CareScene>(app->currentView) : nullptr;
    if (!scene) return;
    scene->setFoundSticker(nullptr, nullptr);
}

// Drops the sticker only in the player's own care scene, and only when the view, egg, front group
// and user all exist. The user's state is written at the very end, so an early return leaves it as
// it was and the next opening tries again.
void addonStickerTracker::onViewOpened() {
    auto app = game::context();
    if (!app || app->isVisiting()) return;
    auto scene = std::dynamic_pointer_cast<game::CareScene>(app->currentView);
    auto egg = scene ? scene->careEgg() : nullptr;
    auto front = scene ? scene->careFront() : nullptr;
    if (!scene || app->currentView->name != "vGame" || !egg || !front) return;
    auto user = data::models::sessionUser();
    if (!user) return;
    const std::string type = egg->getEggtype();
    const Value which = tbl({{"eggtype", type}, {"personality", "egg"}});
    const Value state = user->getStickerState(which);
    // States 2 and 3 end the matter for this egg type. Nil (never dropped) and 1 (dropped but not
    // yet touched) go on, so an ignored sticker lies there again at the next opening.
    if (state == Value(2) || state == Value(3)) return;

    auto s = comps::Sticker::create(tbl({{"eggtype", type}, {"found", true}, {"scaleTo", 100}}));
    if (!s || !s->group) return;
    front->insert(s->group);
    play("gift_pop");

    auto& as = AS();
    auto actor = scene->careActor();
    const double actorX = actor && actor->ui ? actor->ui->x() : as.content.centerX;
    const double actorY = actor && actor->ui ? actor->ui->y() : as.content.centerY;
    // The floor is a one-unit-high line at the actor's height across the whole screen; it is
    // hidden because only its static body matters.
    auto floor = display::newRect(front, as.content.centerX, actorY, as.screen.width, 1);
    floor->setVisible(false);
    auto& world = physics::world();
    if (!world.isRunning()) world.start();
    physics::BodyOptions fo;
    fo.type = physics::BodyType::Static;
    physics::Shape fs;
    fs.friction = 1;
    fs.bounce = 0;
    fo.shapes.push_back(fs);
    groundBody = world.addBody(floor, fo);

    const double w = s->group->contentWidth();
    // A first drop starts at the actor's x, halfway down the content area, and is thrown. A
    // repeated one is laid at a quarter of the width, resting on the floor: with actorY 700 and a
    // sticker 80 high its centre is at 660 and its lower edge at 700.
    const bool first = state.isNil();
    if (first) s->group->setPosition(actorX, as.content.height / 2);
    else s->group->setPosition(as.content.width / 4, actorY - s->group->contentHeight() / 2);
    physics::BodyOptions so;
    so.type = physics::BodyType::Dynamic;
    so.linearDamping = 1;
    // Such strong angular damping keeps the sticker practically upright while it bounces.
    so.angularDamping = 1000;
    so.gravityScale = 2;
    physics::Shape ss = physics::Shape::circle(w / 2);
    ss.density = 1;
    ss.friction = 0.7;
    ss.bounce = 0.3;
    so.shapes.push_back(ss);
    stickerBody = world.addBody(s->group, so);
    // The force acts at the sticker's own position, and negative values push left and up. The body
    // may be null, hence the test.
    if (first && stickerBody) stickerBody->applyForce(kThrowX, kThrowY, s->group->x(), s->group->y());

    // The timer of an earlier drop must go first, since the field holds one handle and overwriting
    // it would lose the means to cancel the old one.
    if (impulseTimer) platform::engine().timers.cancel(impulseTimer);
    std::weak_ptr<physics::Body> wb = stickerBody;
    std::weak_ptr<platform::Group> wg = s->group;
    // The repeating timer holds only weak pointers, so it neither keeps a removed sticker alive
    // nor pushes a body that is no longer valid.
    impulseTimer = platform::engine().timers.performWithDelay(kHopPeriod, [wb, wg](const Value&) {
        auto b = wb.lock();
        auto g = wg.lock();
        if (b && g && b->isValid()) b->applyForce(0, kHopY, g->x(), g->y());
    }, 0);

    std::weak_ptr<addonStickerTracker> weak = std::static_pointer_cast<addonStickerTracker>(shared_from_this());
    std::weak_ptr<comps::Sticker> ws = s;
    Value ud = s->group->userData();
    ud.set("iamasticker", true);
    ud.set("impulseTimer", true);
    s->group->addEventListener("touch", [weak](const Value& e) -> Value {
        auto t = weak.lock();
        return t ? Value(t->onStickerTouch(e)) : Value(true);
    });
    // Leaving the scene removes the sticker: its hop and its bodies go with it.
    platform::TimerHandle hop = impulseTimer;
    // The listener has its own copy of the handle, because impulseTimer may already belong to
    // another sticker when this one is finalized.
    s->group->addEventListener("finalize", [weak, hop, ws](const Value&) -> Value {
        platform::engine().timers.cancel(hop);
        auto t = weak.lock();
        if (!t) return {};
        // After a touch `dropped` is empty and onStickerTouch has already removed the bodies and
        // the floor, so for a sticker that is still alive this block is skipped when its flight
        // ends.
        if (t->dropped == ws.lock() || ws.expired()) {
            if (t->stickerBody) physics::world().removeBody(t->stickerBody);
            if (t->groundBody) physics::world().removeBody(t->groundBody);
            if (t->ground) t->ground->removeSelf();
            t->stickerBody = nullptr;
            t->groundBody = nullptr;
            t->ground = nullptr;
            t->dropped = nullptr;
        }
        return {};
    });
    touched = false;
    dropped = s;
    ground = floor;
    scene->setFoundSticker(s->group, floor);
    user->setStickerState(which, 1);
}

// Turns the first touch into a collection. Later phases and repeated touches are consumed without
// effect, because `touched` is set and `dropped` cleared before the flight begins.
bool addonStickerTracker::onStickerTouch(const Value& event) {
    if (event["phase"].toString() != "began" || touched || !dropped) return true;
    touched = true;
    if (impulseTimer) platform::engine().timers.cancel(impulseTimer);
    impulseTimer = nullptr;
    // The local pointer keeps the sticker alive once `dropped` is cleared below.
    auto s = dropped;
    if (ground) {
        // The bodies must go before the flight: a dynamic body would go on moving the group under
        // gravity while the tweens set the same x and y.
        if (stickerBody) physics::world().removeBody(stickerBody);
        if (groundBody) physics::world().removeBody(groundBody);
        ground->removeSelf();
        stickerBody = nullptr;
        groundBody = nullptr;
        ground = nullptr;
    }
    dropped = nullptr;
    // Flying, it lies over the icon: it must let the icon's taps through.
    if (s && s->group) s->group->removeEventListener("touch");
    collectSticker(s);
    return true;
}

void addonStickerTracker::setDroppedActive(bool on) {
    if (stickerBody) stickerBody->setActive(on);
    if (groundBody) groundBody->setActive(on);
}

// Plays the flight in the care scene's front group, or in the current view's group when there is
// no such scene. Without a target it returns before the state is stored, so nothing counts as
// collected. An icon still on screen is reused, which lets a second sticker interrupt the first
// flight.
void addonStickerTracker::collectSticker(const std::shared_ptr<comps::Sticker>& s, const platform::GroupPtr& source) {
    if (!s || !s->group) return;
    auto app = game::context();
    auto view = app ? app->currentView : nullptr;
    platform::GroupPtr target;
    if (auto scene = std::dynamic_pointer_cast<game::CareScene>(view); scene && scene->careFront()) target = scene->careFront();
    else if (view) target = view->group();
    if (!target) return;
    play("gift_collected");
    auto user = data::models::sessionUser();
    if (user) user->setStickerState(tbl({{"eggtype", s->eggtype}, {"personality", s->personality}}), 2);

    auto& as = AS();
    const double T = data::balancing::number("BOOK_ICON_SLIDE_IN_TIME", 300);
    const double P = data::balancing::number("BOOK_ICON_PERSIST_TIME", 1500);
    const double edge = data::balancing::number("edgeBuffer", 8);
    auto& tr = platform::engine().transitions;
    std::weak_ptr<addonStickerTracker> weak = std::static_pointer_cast<addonStickerTracker>(shared_from_this());

    if (!book || book->isRemoved()) {
        book = display::newImage(target, kBookIcon);
        if (!book) return;
        book->setX(as.screen.left + book->contentWidth() / 2 + edge);
        // Hidden means just below the screen: with the bottom at 1000 and an icon 100 high the
        // centre goes to 1050, so its upper edge touches the screen's edge.
        bookHiddenY = as.screen.bottom + book->contentHeight() / 2;
        book->setY(bookHiddenY);
        book->toFront();
        if (user && user->sess("tutAll") == Value("done")) {
            const std::string type = s->eggtype;
            widgets::MakeSimpleButton(book, tbl({{"sound", "none"}, {"onRelease", platform::fn([type](const platform::Args&) -> Value {
                                                      auto a = game::context();
                                                      if (!a) return true;
                                                      // The load callback runs later, so it holds the
                                                      // context weakly and goes nowhere if the context has
                                                      // ended by then.
                                                      std::weak_ptr<game::Context> wa = a;
                                                      a->showLoad([wa, type]() {
                                                          if (auto b = wa.lock())
                                                              b->gotoView("views.vStickerbook", tbl({{"eggtype", type}}), Value(), true);
                                                      });
                                                      return true;
                                                  })}}));
        }
        std::weak_ptr<platform::ImageObject> wbook = book;
        book->addEventListener("finalize", [weak, wbook](const Value&) -> Value {
            auto t = weak.lock();
            if (!t) return {};
            for (auto& h : t->bookTweens) platform::engine().transitions.cancel(h);
            t->bookTweens.clear();
            if (t->book == wbook.lock() || wbook.expired()) t->book = nullptr;
            return {};
        });
    } else {
        // The reused icon keeps its current position; its old tweens, including the one that would
        // remove it, are cancelled so that it rises again from there.
        for (auto& h : bookTweens) tr.cancel(h);
        bookTweens.clear();
        if (sticker && sticker != s) {
            for (auto& h : stickerTweens) tr.cancel(h);
            stickerTweens.clear();
            auto old = sticker;
            // Cleared before the group is removed, so that the old sticker's finalize listener
            // finds no match and leaves the fields to the new flight.
            sticker = nullptr;
            if (old->group) old->group->removeSelf();
        }
    }

    sticker = s;
    if (source) {
        // The position is converted before the insert, because afterwards the sticker's x and y
        // count in the target's coordinates.
        const auto p = source->localToContent(s->group->x(), s->group->y());
        target->insert(s->group);
        s->group->setPosition(p.x, p.y);
    } else if (s->group->parent() != target) {
        const auto p = s->group->parent() ? s->group->parent()->localToContent(s->group->x(), s->group->y())
                                          : platform::Point{s->group->x(), s->group->y()};
        target->insert(s->group);
        s->group->setPosition(p.x, p.y);
    }
    s->group->setRotation(0);
    // Raising sticker, icon and sticker again puts both above everything else in the target, with
    // the sticker on top of the icon.
    s->group->toFront();
    book->toFront();
    s->group->toFront();

    // The resting place leaves the edge margin free: with the bottom at 1000, an icon 100 high and
    // a margin of 8 the centre stops at 942.
    const double restY = as.screen.bottom - book->contentHeight() / 2 - edge;
    // The sticker lands a quarter of the icon's width left or right of its middle, chosen at
    // random: 30 units for an icon 120 wide.
    const double side = book->contentWidth() / 4 * (util::random() < 0.5 ? -1 : 1);
    const double iconW = book->contentWidth();
    // The flight first brings the sticker to the icon's width, then to a quarter of it. For a
    // sticker 240 wide and an icon 120 wide the scales are 0.5 and 0.125. A width of zero would
    // divide by zero, so fixed scales stand in.
    const double k = s->group->width() > 0 ? iconW / s->group->width() : 1;
    const double small = s->group->width() > 0 ? iconW / 4 / s->group->width() : 0.25;

    auto opt = [](double time, double delay, const char* easing = "linear") {
        platform::TransitionOptions o;
        o.time = time;
        o.delay = delay;
        o.easing = easing;
        return o;
    };
    // With T = 300 and P = 1500, icon and sticker reach their places at 300 ms, the sticker
    // shrinks from 400 to 500, and both slide down from 1800 to 2100. The overlapping tweens are
    // kept in two lists so that each object's finalize listener can cancel its own.
    bookTweens.push_back(tr.to(tw(book), {{"y", restY}}, opt(T, 0)));
    stickerTweens.push_back(tr.to(tw(s->group), {{"x", book->x() + side}, {"y", restY}, {"xScale", k}, {"yScale", k}}, opt(T, 0)));
    stickerTweens.push_back(tr.to(tw(s->group), {{"xScale", small}, {"yScale", small}}, opt(100, T + 100, "outQuad")));
    stickerTweens.push_back(tr.to(tw(s->group), {{"y", bookHiddenY}}, opt(T, T + P)));
    auto out = opt(T, T + P);
    std::weak_ptr<comps::Sticker> ws = s;
    out.onComplete = [weak, ws](const platform::TweenablePtr&) {
        auto t = weak.lock();
        if (!t) return;
        t->touched = false;
        // Local copies are needed: removing the icon or the sticker runs its finalize listener,
        // which clears the tracker's field.
        auto b = t->book;
        auto st = ws.lock();
        if (b) b->removeSelf();
        if (st && st->group) st->group->removeSelf();
        platform::runtime().dispatchEvent(tbl({{"name", "evtBookIconEnded"}}));
    };
    bookTweens.push_back(tr.to(tw(book), {{"y", bookHiddenY}}, out));

    s->group->addEventListener("finalize", [weak, ws](const Value&) -> Value {
        auto t = weak.lock();
        if (!t) return {};
        // Only the sticker now in flight may cancel the tweens; one that was replaced must not
        // stop its successor.
        if (t->sticker && t->sticker == ws.lock()) {
            for (auto& h : t->stickerTweens) platform::engine().transitions.cancel(h);
            t->stickerTweens.clear();
            t->sticker = nullptr;
        } else if (ws.expired()) {
            t->sticker = nullptr;
        }
        return {};
    });
    platform::runtime().dispatchEvent(tbl({{"name", "evtBookIconStarted"}}));
    // The scene gives up its pointers to the sticker and floor, since the sticker is now on its
    // way out.
    clearSceneFields();
}

}  // namespace addons
