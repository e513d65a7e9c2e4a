/*
 * Draws a number as one picture per character, kept in nlist by position from the left, inside the
 * group ng. setNumber checks the value and passes it to swapNumbers, which compares each position
 * with the new text, replaces what differs and then shifts ng so that the right edge stays on the
 * origin. Replaced pictures move from ng to the control's own group, where they fade out apart
 * from the slots. num holds the last number shown and gives the next change its direction.
 */
#include "framework/qvl1000/ui/controls/qvPngNumbers.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvMath.h"

namespace qvl1000 {

using platform::Value;

void qvPngNumbers::init(const Value& options) {
    qvSpriteBase::init(options);
    fnt = options.get("font").as<qvPngFont>();
    opt::number(options, "fadeD", fadeD);
    opt::number(options, "fadeTime", fadeTime);
    ng = platform::display::newGroup(group());
    ng->name = "ng";
}

std::string qvPngNumbers::digitsOf(double number) { return platform::numberToString(qvMath::round(number)); }

bool qvPngNumbers::setNumber(const Value& number, const Value& instant) {
    if (!number.isNumber()) {
        Log::error("qvNumberText can only accept numbers!");
        return false;
    }
    // swapNumbers compares the new number with num to choose the slide direction, so num is
    // updated after it, and only when it succeeded.
    if (!swapNumbers(number.toNumber(), instant.isBool() && instant.toBool())) return false;
    num = number.toNumber();
    return true;
}

bool qvPngNumbers::swapNumbers(double number, bool instant) {
    if (destroyed()) return false;
    std::string text = digitsOf(number);
    // Every glyph first, so a number the font cannot draw leaves the old one whole.
    for (char c : text) {
        std::string ch(1, c);
        if (!fnt || !fnt->has(ch)) {
            Log::error("qvNumberText: Can't find font img for \"{}\"!", ch);
            return false;
        }
    }
    // From 7 to 8, d is -1: with fadeD 100 the new digit starts at y -100 and the old one leaves
    // towards y 100. Counting down reverses both.
    double d = num < number ? -1 : 1;
    auto& tr = platform::engine().transitions;
    int length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
        std::string ch(1, text[static_cast<size_t>(i)]);
        auto it = nlist.find(i);
        // Positions count from the left: 19 to 190 keeps slots 0 and 1 and adds slot 2, whereas 99
        // to 100 replaces both nines. A kept digit also keeps any fade-in still running.
        if (it != nlist.end() && it->second.ch == ch && it->second.img) continue;
        removeRow(i, d, instant);
        auto img = fnt->getImg(ch);
        if (!img) return false;
        ng->insert(img);
        img->setAnchorX(0);  // the formula below centres the picture in its cell from its left edge
        double left = i * fnt->charw;
        // With charw 60, a picture 100 wide at scale 0.5 covers 50 points, which leaves a margin
        // of 5; in slot 2 it stands at x 125.
        img->setPosition(left + (fnt->charw - img->width() * img->xScale()) / 2, 0);
        Slot& slot = nlist[i];
        slot.ch = ch;
        slot.img = img;
        slot.fade.reset();
        if (!instant) {
            img->setAlpha(0);
            img->setY(d * fadeD);
            platform::TransitionOptions o;
            o.time = fadeTime;
            slot.fade = tr.to(img, {{"alpha", 1}, {"y", 0}}, o);
        }
    }
    // Digits beyond the new length leave.
    for (auto it = nlist.begin(); it != nlist.end();) {
        if (it->first < length) {
            ++it;
            continue;
        }
        // removeRow blanks the slot but leaves it in the map, so the iterator is still valid for
        // the erase that follows.
        removeRow(it->first, d, instant);
        it = nlist.erase(it);
    }
    // Moved last because removeRow adds ng's x to each departing digit and must see the offset it
    // was drawn with. Three digits of 60 points put ng at -180.
    ng->setX(-(length * fnt->charw));
    return true;
}

void qvPngNumbers::removeRow(int slotIndex, double direction, bool instant) {
    auto it = nlist.find(slotIndex);
    if (it == nlist.end()) return;
    Slot& slot = it->second;
    auto& tr = platform::engine().transitions;
    // Otherwise the fade-in and the fade-out would both drive the alpha and y of the same picture.
    if (slot.fade) tr.cancel(slot.fade);
    slot.fade.reset();
    // The picture is taken out of its slot first, so the caller can refill or erase the slot while
    // the old digit is still fading.
    auto img = slot.img;
    slot.img.reset();
    slot.ch.clear();
    if (!img) return;
    if (instant || destroyed() || !group()) {
        img->removeSelf();
        return;
    }
    // Changing the parent from ng to the control's group changes the coordinates. Only x needs
    // converting, as this code moves ng sideways only.
    double x = img->x() + ng->x();
    group()->insert(img);  // keeps its place on the screen while it leaves
    img->setX(x);
    platform::TransitionOptions o;
    o.time = fadeTime;
    // Held weakly, so the callback does nothing if the picture has gone before the fade ends.
    o.onComplete = [weak = std::weak_ptr<platform::ImageObject>(img)](const platform::TweenablePtr&) {
        if (auto i = weak.lock()) i->removeSelf();
    };
    tr.to(img, {{"alpha", 0}, {"y", -direction * fadeD}}, o);
}

void qvPngNumbers::teardown() {
    auto& tr = platform::engine().transitions;
    // Running fade-ins are cancelled before the slots that hold their handles are dropped.
    for (auto& [i, slot] : nlist)
        if (slot.fade) tr.cancel(slot.fade);
    nlist.clear();
    qvSpriteBase::teardown();
    Log::console("destroying png numbers");
}

}  // namespace qvl1000
