/*
 * Builds two dialogs around one creature: a panel at the top of the screen whose creature picture
 * is the thing to touch, and a card that asks for a yes or no under the creature's name. Both
 * fetch the creature from the options before the base init, because that init calls createBody,
 * which needs it. Without a creature createBody answers false and the dialog counts as not built.
 * Layout then runs in a fixed order: panel, calcBGDimensions, then the parts placed by the edges
 * it measured.
 */
#include "game/comps/dialogs/dialogCritterRelease.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/critter.h"
#include "game/services/hudCommon.h"
#include "game/util/koreanParticles.h"
#include "game/util/l10n.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// Moves an object so that the middle of its drawn bounds lies at (x, y) of its parent.
void centreAt(const platform::DisplayObjectPtr& o, double x, double y) {
    // Shifts by the distance between the drawn middle and the goal, so it works wherever the
    // object's own origin lies: bounds from 10 to 50 have their middle at 30, and a goal of 100
    // moves the object by 70.
    auto b = o->boundsInParent();
    o->translate(x - (b.xMin + b.xMax) / 2, y - (b.yMin + b.yMax) / 2);
}

// Null when the option is absent or holds another kind of object; createBody turns that into a
// dialog that is not built.
std::shared_ptr<critter> critterOf(const Value& options) {
    auto c = std::dynamic_pointer_cast<critter>(options["critter"].object());
    if (!c) Log::error("dialogCritterRelease: no creature to show");
    return c;
}

}  // namespace

// ---- dialogCritterRelease ----

void dialogCritterRelease::init(const Value& options) {
    name = "dialogCritterRelease";
    crit = critterOf(options);
    dialogBase::init(options);
}

// Builds nothing, so this dialog has no button row even if a caller asks for one.
dialogBase& dialogCritterRelease::createButtons(const Value&, double, double) { return *this; }

bool dialogCritterRelease::createBody(const Value&) {
    if (!crit) return false;
    // The base init has already made the scrim. Removing it lets touches beside the panel through,
    // and clearing the pointer keeps later code off a removed object.
    if (bg) bg->removeSelf();
    bg = nullptr;
    auto& content = disp::content();
    const double cw = content.contentWidth(), screenTop = content.screenOriginY();
    dbg = disp::newImage(gui, "art/menus/bgmsg.png");
    dbg->name = "dbg";
    // Spans 90 % of the content width: an image 500 wide on a content width of 1000 gets 1.8
    // across and 1.62 down. An image without width keeps a scale of 1.
    const double s = dbg->width() > 0 ? 0.9 * cw / dbg->width() : 1;
    dbg->setScale(s, 0.9 * s);
    // Puts the panel's top edge 10 units above the visible screen.
    dbg->setPosition(cw / 2, screenTop - 10 + dbg->height() * 0.9 * s / 2);
    calcBGDimensions();
    platform::TextOptions to;
    to.text = L("releaseCritterBody");
    to.font = "native.systemFont";
    to.fontSize = 34;
    to.width = 0.6 * dw;
    to.height = 0.9 * dh;
    text = disp::newText(gui, to);
    text->name = "text";
    text->setFillColor(0.243, 0.192, 0.467);
    text->setPosition(left + 60 + text->width() / 2, screenTop + 40 + text->height() / 2);
    picture = crit->getImage(gui);
    if (picture) {
        picture->name = "critter";
        const double h = picture->height();
        // Makes the creature 40 % of the panel's height: with dh at 400, a picture 320 high is
        // scaled by 0.5 to 160.
        if (h > 0) picture->setScale(0.4 * dh / h, 0.4 * dh / h);
        centreAt(picture, left + 0.8 * dw, top + dh / 2);
        // The picture belongs to the dialog and holds this listener, so a strong pointer here
        // would keep both alive for good.
        std::weak_ptr<dialogCritterRelease> weak = std::static_pointer_cast<dialogCritterRelease>(shared_from_this());
        picture->addEventListener("touch", [weak](const Value& e) -> Value {
            // The locked pointer also holds the dialog while the callback runs, in case that
            // closes it. Nothing here closes the dialog; that is left to the callback.
            auto d = weak.lock();
            if (d && !d->destroyed() && e["phase"].toString("") == "began" && d->fn.isFunction())
                d->fn.call({Value(d->id), Value("newcritter"), Value(std::static_pointer_cast<platform::Object>(d))});
            return true;
        });
    }
    return true;
}

void dialogCritterRelease::teardown() {
    crit = nullptr;
    picture = nullptr;
    dialogBase::teardown();
}

// ---- dialogCritterReleasing ----

std::string dialogCritterReleasing::sentenceFor(const Value& record, const Value& def) {
    auto given = hud::plainName(record["name"], 128);
    // A creature without a usable name goes by its kind's title: an id of "fox" looks up
    // "critTitle_fox".
    const std::string name = given && !given->empty() ? *given : L("critTitle_" + def["id"].toString(""));
    // Particles are attached after joining, since the form of a Korean particle depends on the
    // word before it, here the inserted name.
    return util::attachParticles(L("releaseFinalA") + " " + name + " " + L("releaseFinalB"));
}

void dialogCritterReleasing::init(const Value& options) {
    name = "dialogCritterReleasing";
    crit = critterOf(options);
    dialogBase::init(options);
}

// Ignores the list it is given: the answers are fixed to "no" and "yes".
dialogBase& dialogCritterReleasing::createButtons(const Value&, double spacing, double lift) {
    return dialogBase::createButtons(platform::arr({"no", "yes"}), spacing, lift);
}

bool dialogCritterReleasing::createBody(const Value&) {
    if (!crit) return false;
    auto& content = disp::content();
    const double cw = content.contentWidth(), ch = content.contentHeight();
    dbg = disp::newImage(gui, "art/menus/bgdialog.png");
    dbg->name = "dbg";
    dbg->setScale(CARD_SCALE_X, CARD_SCALE_Y);
    dbg->setPosition(cw / 2, ch / 2 + content.screenOriginY() / 2);
    calcBGDimensions();
    art = disp::newImage(gui, "art/menus/backyard/bgrelease.png");
    art->name = "art";
    art->setPosition(cw / 2 + 13, (top + bottom) / 2);
    const std::string line = sentenceFor(crit->data, crit->def);
    sentence = disp::newText(gui, line, 0, 0, "native.systemFont", 40);
    if (sentence->width() > 0.8 * dw) {
        // Too wide for one line: wrapped at 80 % of the card and shrunk evenly to the room above
        // the release art (on one line the shipped sentence would shrink to a 14-point text).
        sentence->removeSelf();
        platform::TextOptions to;
        to.text = line;
        to.font = "native.systemFont";
        to.fontSize = 40;
        to.width = 0.8 * dw;
        to.align = "center";
        sentence = disp::newText(gui, to);
        // Height between the text's top line and 10 units above the art. With the art's top at 300
        // and the card's at 50 the room is 170, so a text 340 high is halved.
        const double room = art->y() - art->height() / 2 - 10 - (top + 70);
        if (sentence->height() > room && room > 0) sentence->setScale(room / sentence->height(), room / sentence->height());
    }
    sentence->name = "sentence";
    sentence->setFillColor(0, 0, 0);
    // Catches a text that is still too wide after wrapping. The new factor is below the current
    // scale whenever this test holds, so the text can only shrink further.
    if (sentence->width() * sentence->xScale() > 0.8 * dw) {
        const double f = 0.8 * dw / sentence->width();
        sentence->setScale(f, f);
    }
    // Uses the scaled height, so the text's top edge stays 70 below the card's top at any size.
    sentence->setPosition(cw / 2, top + 70 + sentence->height() * sentence->yScale() / 2);
    picture = crit->getImage(gui);
    if (picture) {
        picture->name = "critter";
        picture->setScale(1, 1);
        const Value def = crit->def;
        auto b = picture->boundsInParent();
        const double x = art->x() + def["dx"].toNumber(0);
        // Stands the creature on a ground line at 73 % of the card, adjusted by its kind's dx and
        // dy. With top at 100, dh at 600 and dy at 10, the lower edge of its bounds lands at 548,
        // whatever its height.
        const double bottomY = top + 0.73 * dh + def["dy"].toNumber(0);
        picture->translate(x - (b.xMin + b.xMax) / 2, bottomY - b.yMax);
    }
    createButtons();
    return true;
}

void dialogCritterReleasing::teardown() {
    crit = nullptr;
    picture = nullptr;
    dialogBase::teardown();
}

// Each kind is checked by itself, so a repeated call adds nothing twice.
void registerCritterReleaseDialogs() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogCritterRelease::kModulePath))
        reg.add<dialogCritterRelease>(dialogCritterRelease::kModulePath);
    if (!reg.has(dialogCritterReleasing::kModulePath))
        reg.add<dialogCritterReleasing>(dialogCritterReleasing::kModulePath);
}

namespace {
const DialogKind kKind(registerCritterReleaseDialogs);
}  // namespace

}  // namespace comps
