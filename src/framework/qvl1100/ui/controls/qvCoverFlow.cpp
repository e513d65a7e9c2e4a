/*
 * Lays out a row of items by their distance from snapcenter and moves it by touch or by a damped
 * spring. nx is the shared position: onTouch writes it during a drag, step moves it between drags,
 * and both hand over to onMove, which derives sidx from it and places the items. Until
 * loadingComplete, step stands still and the item events are held back. Listeners may destroy the
 * list, so onMove and onTouch check destroyed() again after calling out.
 */
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "platform/display/touch.h"

namespace qvl1100 {

using platform::Value;
namespace focus = utils::InputFocusManager;
namespace opt = qvl1000::opt;

void qvCoverFlow::init(const Value& options) {
    qvSpriteBase::init(options);
    list.clear();
    sheight = AS().height;
    swidth = AS().width;
    opt::number(options, "height", sheight);
    opt::number(options, "width", swidth);
    if (!opt::number(options, "snapon", snapon) || !(snapon > 0) || !std::isfinite(snapon)) {
        // Every position divides by the item spacing: without one the list could not lay out.
        Log::error("qvCoverFlow: snapon must be a distance above 0, not {}; using 30% of the width",
                   options.get("snapon"));
        snapon = swidth > 0 ? swidth * 0.3 : 1;
    }
    opt::number(options, "snapat", snapat);

    auto g = group();
    tmask = platform::display::newRect(g, swidth / 2, sheight / 2, swidth, sheight);
    tmask->name = "tmask";
    if (opt::isTrue(options, "debug")) {
        tmask->setFillColor(1, 1, 1, 0.59);
    } else {
        tmask->setVisible(false);
    }
    // Keeps the rectangle touchable while it is invisible, so a drag can also start in the gaps
    // between items.
    tmask->setHitTestable(true);

    itemui = options.get("itemui");
    if (itemui.isNil()) itemui = Value(ui);
    insertItem = [this](const Item& item) {
        auto obj = item.display();
        if (!obj) return;
        if (auto target = itemui.as<platform::Group>()) {
            target->insert(obj);
        } else if (auto layer = itemui.as<qvl1000::qv2DLayer>()) {
            if (item.sprite) layer->insert(item.sprite);
            else layer->insert(obj);
        } else if (itemui.isTable() && itemui.get("insert").isFunction()) {
            itemui.get("insert").call({itemui, item.value()});
        } else {
            Log::error("qvCoverFlow: itemui is a {}, not a group or layer to insert items into", itemui.typeName());
        }
    };
    sharewith = options.get("sharewith");
    auto self = std::static_pointer_cast<qvCoverFlow>(shared_from_this());
    touchListener_ = qvl1000::controls::listenTouch(ui, self, &qvCoverFlow::onTouch);
    // An item that takes its own touches (a button on a card) keeps a short one; a drag is the row's.
    platform::display::input().setDragTaker(ui, true, kDragThreshold);
    // A strong pointer here would form a cycle, since the list owns focusWatch_ and with it the
    // callback.
    std::weak_ptr<qvCoverFlow> weak = self;
    focusWatch_.start(self, [weak] {
        auto s = weak.lock();
        if (s && s->hasfocus) s->endDrag(false);  // someone else has the focus now
    });

    snapcenter = swidth * snapat;
    opt::number(options, "yf", yf);
    opt::number(options, "yd", yd);
    opt::number(options, "xf", xf);
    opt::number(options, "sf", sf);
    opt::number(options, "sd", sd);
    // The default depends on snapcenter, so this has to follow the snapat calculation above.
    xd = snapcenter;
    opt::number(options, "xd", xd);
    opt::number(options, "bounce", bounce);
    opt::boolean(options, "updateitems", updateitems);

    // Starts 2 points short of the rest position of item 1, which leaves the spring a small move
    // to make after loading.
    nx = snapcenter - 2;
    waitForLoading = true;
    onMove();
}

Value qvCoverFlow::addItem(const Value& item, bool noInsert) {
    Item entry;
    if (auto sprite = item.as<qvl1000::qvSpriteCommon>()) entry.sprite = sprite;
    else if (auto obj = item.as<platform::DisplayObject>()) entry.object = obj;
    if (!entry.display()) return {};
    if (!noInsert && insertItem) insertItem(entry);
    // Read after the insertion, so a y that insertItem gives the object counts as its rest height.
    entry.oy = entry.display()->y();
    list.push_back(std::move(entry));
    // The offset of nx from snapcenter at which the last item is centred: three items with snapon
    // 100 give -200.
    maxr = -snapon * static_cast<double>(list.size() - 1);
    // Uses the position of the last onMove. sidx is not touched here; the next onMove brings it up
    // to date.
    placeItem(list.back(), static_cast<int>(list.size()), sdx, false);
    return item;
}

void qvCoverFlow::scale(Item& item, double factor) {
    auto obj = item.display();
    if (!obj) return;
    // Remembered once, so repeated calls do not compound: an object that came with scale 0.5 gets
    // 0.4 for factor 0.8, however often it is placed.
    if (!item._oscale) item._oscale = obj->xScale();
    obj->setScale(factor * *item._oscale, factor * *item._oscale);
}

void qvCoverFlow::placeItem(Item& item, int position, double p, bool events) {
    auto obj = item.display();
    if (!obj) return;
    // Signed distance from the snap point in items. With the default factors and xd 160, the item
    // one step to the right (e = 1) lands about 105 points right of snapcenter, 40 points higher,
    // at scale 0.7; at three steps the scale is about 0.43, below kHideScale.
    double e = position - 1 - p;
    double a = std::fabs(e);
    double side = e < 0 ? 1 : -1;
    obj->setPosition(snapcenter - (1 - std::pow(xf, -a)) * xd * side, item.oy - (1 - std::pow(yf, -a)) * yd);
    double s = std::pow(sf, -a) * sd + (1 - sd);
    scale(item, s);
    // The events come last and nothing below reads item: a listener that adds items can reallocate
    // the list and leave the reference dangling.
    if (!events) return;
    if (s < kHideScale) {
        // Setting alpha does not change isVisible, so an object that does not hide itself gets
        // this event again on the next layout.
        if (obj->isVisible()) obj->dispatchEvent(platform::tbl({{"name", HIDE_EVENT}, {"target", Value(obj)}}));
        obj->setAlpha(0);
    } else {
        if (!obj->isVisible()) obj->dispatchEvent(platform::tbl({{"name", SHOW_EVENT}, {"target", Value(obj)}}));
        obj->setAlpha(std::clamp((s - 0.5) / 0.1, 0.0, 1.0));
    }
}

void qvCoverFlow::onMove() {
    if (destroyed()) return;
    auto keep = shared_from_this();  // a "snapped" listener may let the list go
    // Fractional position, 0 for item 1. With snapon 100 and nx 240 below snapcenter, p is 2.4 and
    // raw is 3; from p = 2.5 on, raw is 4.
    double p = (snapcenter - nx) / snapon;
    int n = static_cast<int>(list.size());
    double raw = std::floor(p + 0.5) + 1;
    int index = 0;  // an empty list has no item at the snap point
    if (n > 0) index = raw <= 0 ? 1 : (raw > n ? n : static_cast<int>(raw));
    sdx = p;
    if (index != sidx) {
        // Both indices are stored before the event, so a listener that calls onMove again does not
        // report the same change twice.
        oldidx = sidx;
        sidx = index;
        onSnapped();
        if (destroyed()) return;
    }
    bool events = !waitForLoading;
    // By position: an item event may add items behind the ones being placed.
    for (size_t i = 0; i < list.size(); ++i) {
        placeItem(list[i], static_cast<int>(i + 1), p, events);
        if (destroyed()) return;
    }
}

void qvCoverFlow::onSnapped() {
    ui->dispatchEvent(platform::tbl({{"name", SNAPPED_EVENT}, {"idx", sidx}, {"oldidx", oldidx}}));
}

void qvCoverFlow::update() { step(qvl1000::controls::appFrameSeconds()); }

void qvCoverFlow::step(double frameSeconds) {
    if (destroyed() || waitForLoading) return;
    if (hasfocus) {
        // Recorded even while the finger rests, so holding still before letting go brings the
        // release speed towards 0.
        qvl1000::controls::pushRecent(lastx, nx);
        return;
    }
    // Positive offsets lie before the first item and offsets below maxr lie past the last one. The
    // row is put back on the edge and keeps a small reversed part of its speed.
    if (nx - snapcenter > 0) {
        nx = snapcenter;
        vx = -vx * bounce;
    } else if (nx - snapcenter < maxr) {
        nx = snapcenter + maxr;
        vx = -vx * bounce;
    }
    double target = restFor(sidx);
    double h = std::min(std::max(frameSeconds, 0.0), kMaxFrameSeconds) * t;
    // fx still holds the pull from the end of the previous step; damping is taken off it before it
    // drives vx. At 60 frames a second h is about 0.083, so a row resting 40 points from its
    // target has fx 28, gains a speed of about 2.3 and moves about 0.2 points in the next step.
    fx = fx - vx * d;
    vx = vx + fx * h;
    nx = nx + vx * h;
    fx = (target - nx) * k;
    onMove();
}

void qvCoverFlow::endDrag(bool release) {
    bool held = hasfocus;
    // Cleared before the focus call, so a focus callback during it finds no drag left to end.
    hasfocus = false;
    sx.reset();
    if (release && held) focus::clearFocus(Value(shared_from_this()), FOCUS_NAME);
}

Value qvCoverFlow::onTouch(const Value& event) {
    if (destroyed()) return {};
    // A disabled list still reports the touch as handled but does not pass it to sharewith.
    if (!senabled) return Value(true);
    auto keep = shared_from_this();
    if (auto other = sharewith.as<qvTouchSharer>()) {
        // The identity check stops a list that shares with itself from calling itself endlessly.
        // The sharer's result is ignored.
        if (other.get() != this) other->onTouch(event);
    } else if (sharewith.isFunction()) {
        sharewith.call({event});
    }
    if (destroyed()) return {};

    std::string phase = event.get("phase").str();
    if (phase == "began") {
        sx = event.get("xStart").toNumber(event.get("x").toNumber());
        ox = nx;
        lastx = {nx};
        vx = 0;
    } else if (phase == "cancelled") {
        bool dragging = hasfocus;
        endDrag(true);
        // Without a drag the touch is reported as not handled, as it is for a plain tap in the
        // branch below.
        if (!dragging) return {};
    } else if (phase == "ended") {
        if (!hasfocus) {
            sx.reset();
            return {};
        }
        // With nx at 300 and recorded positions 300, 290 and 280, the mean is 290 and the release
        // speed is 20.
        vx = (nx - qvl1000::controls::mean(lastx)) * kReleaseFactor;
        endDrag(true);
    } else if (phase == "moved") {
        if (!sx) return {};
        double x = event.get("x").toNumber();
        if (!hasfocus) {
            if (std::fabs(x - *sx) < kDragThreshold) return {};
            hasfocus = true;
            auto target = event.get("target").as<platform::DisplayObject>();
            focus::setFocus(target ? target : ui, std::nullopt, Value(keep), FOCUS_NAME);
            ui->dispatchEvent(platform::tbl({{"name", MOVING_EVENT}}));
            if (destroyed() || !hasfocus || !sx) return Value(true);  // a listener ended the drag
        }
        nx = (x - *sx) * kDragFactor + ox;
        // With three items and snapon 100, a drag keeps nx between 10 points above snapcenter and
        // 210 below it.
        if (nx - snapcenter > kOverDrag) nx = snapcenter + kOverDrag;
        else if (nx - snapcenter < maxr - kOverDrag) nx = snapcenter + maxr - kOverDrag;
        onMove();
    }
    return Value(true);
}

void qvCoverFlow::loadingComplete() {
    waitForLoading = false;
    // The first layout with events on, so items already too small get their hide event now.
    onMove();
}

void qvCoverFlow::unlockForLoading() {
    // Returns to the waiting state: step pauses and the layout sends no item events until
    // loadingComplete.
    waitForLoading = true;
    onMove();
}

void qvCoverFlow::layout() {
    // Sets x alone; height, scale and alpha stay, and the next onMove overwrites the positions.
    for (size_t i = 0; i < list.size(); ++i)
        if (auto obj = list[i].display()) obj->setX(snapon * static_cast<double>(i));
}

void qvCoverFlow::teardown() {
    // Stopped first, so giving up the focus in endDrag does not call back into the list.
    focusWatch_.stop();
    endDrag(true);
    if (ui && touchListener_) ui->removeEventListener(touchListener_);
    touchListener_ = 0;
    // The default function captures a bare this pointer.
    insertItem = nullptr;
    itemui = Value();
    sharewith = Value();
    qvSpriteBase::teardown();
    // Cleared after the base teardown, so the items stay alive while the display tree is taken
    // down.
    list.clear();
}

}  // namespace qvl1100
