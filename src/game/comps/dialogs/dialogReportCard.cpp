/*
 * Draws an egg's report card, a drop-down panel with need bars, and the adoption view with its
 * price, as dialogs over the shared base. Each init stores what its createBody needs and then runs
 * the base's init. The report card is laid out by measuring what is really drawn and fitting that
 * to the screen. The need bars live in eggMeter, which the drop-down panel owns, updates and
 * destroys; the meter holds its egg weakly and repaints only rows whose fraction changed.
 */
#include "game/comps/dialogs/dialogReportCard.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/comps/meters/CareMeter.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/comps/meters/gaugeSupport.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// Room kept free above and below the report card's header and frame.
constexpr double kScreenMargin = 8;

// The care scene's icon of a need: "art/menus/iconMood.png" for "mood".
std::string iconOf(const std::string& stat) {
    // Only the first letter is raised, and an empty name is left alone. The cast to unsigned char
    // is needed because toupper is undefined for negative char values.
    std::string s = stat;
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return "art/menus/icon" + s + ".png";
}

// What is drawn of an object: its visible parts only (the shared card's tooltip waits hidden,
// faded out, above the partner's avatar).
void addVisible(const platform::DisplayObjectPtr& o, platform::Bounds& b) {
    // A hidden or fully faded group ends the walk here, so its children don't count even when they
    // are visible themselves.
    if (!o || !o->isVisible() || o->alpha() <= 0) return;
    // A group adds nothing of its own, only its visible leaves. Its plain content bounds could
    // include hidden children.
    if (auto g = std::dynamic_pointer_cast<platform::Group>(o)) {
        for (const auto& c : g->children()) addVisible(c, b);
        return;
    }
    auto c = o->contentBounds();
    if (c.empty()) return;
    b.add(c.xMin, c.yMin);
    b.add(c.xMax, c.yMax);
}

// The height of a display object as drawn in its parent.
double drawnHeight(const platform::DisplayObjectPtr& o) { return o ? o->height() * o->yScale() : 0; }
double drawnWidth(const platform::DisplayObjectPtr& o) { return o ? o->width() * o->xScale() : 0; }

}  // namespace

// ---- dialogReportCard ----

platform::Bounds dialogReportCard::drawnBounds(const platform::DisplayObjectPtr& o) {
    // The result is in content coordinates, not in the object's own, and stays empty when nothing
    // under the object is visible.
    platform::Bounds b;
    addVisible(o, b);
    return b;
}

void dialogReportCard::init(const Value& options) {
    name = "DialogReportCard";
    // createBody ignores its options and reads this member, so the egg has to be set before the
    // base's init goes on.
    egg = options["egg"].as<data::models::modelEgg>();
    dialogBase::init(options);
}

bool dialogReportCard::createBody(const Value&) {
    // Without an egg there is neither a name for the title nor anything to put on the card, so the
    // build stops before drawing.
    if (!egg) {
        Log::error("dialogReportCard: no egg");
        return false;
    }
    auto& as = AS();
    cardBody = disp::newGroup(gui);
    cardBody->name = "body";
    header = disp::newGroup(cardBody);
    header->name = "header";
    auto sheet = art::newSheet(ReportCard::kSheet);
    auto frame = art::getFrameIndex(art::loadTable(ReportCard::kSheet), "frame_title");
    if (sheet && frame) {
        titleFrame = disp::newImage(header, sheet, *frame);
        titleFrame->name = "frame_title";
        titleFrame->setPosition(0, 0);
    }
    title = disp::newText(header, egg->data["name"].toString(""), 0, 0, popups::kit::fontBangoPro(), 35);
    title->name = "title";
    title->setFillColor(0.376, 0.373, 0.459);
    // The close button's callback must not own the dialog that owns the button, hence the weak
    // pointer and the test for a dialog already destroyed.
    std::weak_ptr<dialogReportCard> weak = std::static_pointer_cast<dialogReportCard>(shared_from_this());
    CloseButton = popups::kit::GameButton::create(tbl({
        {"id", "close"},
        {"defaultFile", kCloseImage},
        {"overFile", kCloseImage},
        {"scale", 1},
        {"parent", obj(header)},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto d = weak.lock(); d && !d->destroyed()) d->close();
             return {};
         })},
    }));
    if (CloseButton) {
        CloseButton->name = "CloseButton";
        CloseButton->setEnabled(true);
        // The title frame is centred on 0, so the button stands 40 beyond its right edge: a frame
        // 400 wide and a button 60 wide give 200 + 30 + 40 = 270. Without a frame the first term
        // is 0.
        CloseButton->setPosition(drawnWidth(titleFrame) / 2 + drawnWidth(CloseButton) / 2 + 40, 0);
    }
    card = ReportCard::create(tbl({{"egg", Value(egg)}, {"parent", obj(cardBody)}}));
    if (!card || !card->group) return false;
    card->group->setPosition(0, 0);
    // The header above the card's frame. The frame's own height, not the group's bounds: the
    // avatars stand out above the frame's top edge and would push the header off the screen.
    const double cardH = card->frame ? drawnHeight(card->frame) : card->group->contentBounds().height();
    const double headerH = titleFrame ? drawnHeight(titleFrame) : header->contentBounds().height();
    // The card is centred on the body's origin. With a frame 600 high and a header 80 high, the
    // header goes to -340 and its lower edge meets the frame's top at -300.
    header->setY(-cardH / 2 - headerH / 2);
    // Header and frame fit the screen. The avatars stand out above the frame and ran under the
    // close button, so the header goes up by what is drawn above the frame; when header and card
    // are then taller than the screen the body shrinks evenly to its height less a margin, and
    // it is moved back onto the screen. (The body is still at the origin here.)
    const double overhang = std::max(0.0, -cardH / 2 - drawnBounds(card->group).yMin);
    header->setY(header->y() - overhang);
    cardBody->setPosition(as.w50, as.h50 + 50);
    auto& content = disp::content();
    // The screen can extend past the content area by the same amount above and below: content 768
    // high with an origin of -20 covers -20 to 788.
    const double screenTop = content.screenOriginY(), screenBottom = content.contentHeight() - content.screenOriginY();
    auto bb = drawnBounds(cardBody);
    // Edges relative to the body's origin, measured before scaling. Scaling works around that
    // origin, so each edge times fit is its offset afterwards.
    const double localTop = bb.yMin - cardBody->y(), localBottom = bb.yMax - cardBody->y();
    const double avail = screenBottom - screenTop - 2 * kScreenMargin;
    // From -20 to 788 less two margins of 8 leaves 792; a body 900 high gets 792 / 900 = 0.88. A
    // body that fits keeps scale 1 and is never enlarged.
    fit = bb.height() > avail && bb.height() > 0 ? avail / bb.height() : 1;
    cardBody->setScale(fit, fit);
    double y = cardBody->y();
    // After the scaling the body is no higher than the free space, so moving it for one edge
    // cannot push the other off the screen.
    if (y + localTop * fit < screenTop + kScreenMargin) y = screenTop + kScreenMargin - localTop * fit;
    if (y + localBottom * fit > screenBottom - kScreenMargin) y = screenBottom - kScreenMargin - localBottom * fit;
    cardBody->setY(y);
    // Touches on the card and its header stop here and do nothing.
    const double w = bb.width(), h = bb.height();
    // Position and size are the unscaled local ones: the rectangle becomes a child of the scaled
    // body and shrinks with it. The body stands at w50, so that is taken off the content x.
    const double cx = (bb.xMin + bb.xMax) / 2 - as.w50, cy = (localTop + localBottom) / 2;
    touchEater = disp::newRect(nullptr, cx, cy, w, h);
    touchEater->name = "touchEater";
    touchEater->setVisible(false);
    // An invisible object gets no touches unless it is made hit-testable explicitly.
    touchEater->setHitTestable(true);
    touchEater->addEventListener("touch", [](const Value&) -> Value { return true; });
    touchEater->addEventListener("tap", [](const Value&) -> Value { return true; });
    // Index 1 is the back of the group. The close button and the card's own parts stay in front
    // and get their touches first; the rectangle takes what they leave.
    cardBody->insert(1, touchEater);
    return true;
}

// Closing goes through addonDialog by id, not through close() as the close button does. Every
// phase returns true, so the moves and the release after the first contact don't reach the scene
// either.
bool dialogReportCard::touch(const Value& event) {
    // The first contact beside the card closes it; the rest of that touch is swallowed.
    if (event["phase"].toString("") == "began" && !destroyed()) {
        addons::addonDialog::closeDialog(Value(id));
    }
    return true;
}

void dialogReportCard::teardown() {
    card = nullptr;
    CloseButton = nullptr;
    egg = nullptr;
    dialogBase::teardown();
}

// ---- eggMeter ----

const std::vector<std::string>& eggMeter::stats() {
    static const std::vector<std::string> s{"mood", "food", "energy"};
    return s;
}

double eggMeter::fractionOf(double value, double max) {
    // Written as !(max > 0) so that NaN is caught along with zero and negative maxima. Otherwise
    // 30 of 120 gives 0.25, 130 of 120 gives 1 and a negative value gives 0.
    if (!(max > 0) || !std::isfinite(max) || !std::isfinite(value)) return 0;
    return std::clamp(value / max, 0.0, 1.0);
}

// Builds the bars without values; they keep their full width until setEgg or update is called. The
// rows follow the order of stats(), and each row's stat name is the key update uses to read the
// egg.
std::shared_ptr<eggMeter> eggMeter::create(const Value& options) {
    auto m = std::make_shared<eggMeter>();
    m->ui = disp::newGroup(std::dynamic_pointer_cast<platform::Group>(options["parent"].object()));
    m->ui->name = "eggMeter";
    m->ui->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    // A plate under the bars, so the meter reads on any scene.
    const double rowsH = kRowGap * static_cast<double>(stats().size() - 1);
    m->plate = disp::newRoundedRect(m->ui, -20, rowsH / 2, kBarWidth + 90, rowsH + 56, 18);
    m->plate->setFillColor(1, 0.965, 0.894);
    m->plate->setStrokeColor(art::kInk);
    m->plate->setStrokeWidth(4);
    double y = 0;
    for (const std::string& stat : stats()) {
        Row r;
        r.stat = stat;
        r.icon = disp::newImage(m->ui, iconOf(stat));
        if (r.icon) {
            const double side = std::max(r.icon->width(), r.icon->height());
            // Brings the longer side to 36 and keeps the proportions: an icon 72 by 60 gets 0.5
            // and becomes 36 by 30.
            if (side > 0) r.icon->setScale(36 / side, 36 / side);
            r.icon->setPosition(-kBarWidth / 2 - 30, y);
        }
        // Six larger each way, which leaves a border of 3 around the fill.
        r.back = disp::newRect(m->ui, 0, y, kBarWidth + 6, kBarHeight + 6);
        r.back->setFillColor(0.2, 0.17, 0.3, 0.85);
        r.fill = disp::newRect(m->ui, -kBarWidth / 2, y, kBarWidth, kBarHeight);
        // Anchored at the left end, so the horizontal scale set in update empties the bar from the
        // right.
        r.fill->setAnchorX(0);
        r.fill->name = stat;
        m->rows.push_back(r);
        y += kRowGap;
    }
    return m;
}

void eggMeter::setEgg(const std::shared_ptr<data::models::modelEgg>& egg) {
    egg_ = egg;
    // fractionOf never returns -1, so the update that follows repaints every row, even if the new
    // egg has the same values as the last.
    for (auto& r : rows) r.fraction = -1;
    update();
}

void eggMeter::update() {
    auto egg = egg_.lock();
    if (!ui) return;
    // The egg may be null here, when none was set or it has since been freed. The stats are then
    // not read, and value and max stay 0, which empties the bars.
    const auto ge = gauges::GaugeEgg::of(egg);
    for (auto& r : rows) {
        double value = 0, max = 0, red = 0;
        if (egg) {
            value = ge.stat(r.stat);
            max = CareMeter::getMaxValue(r.stat, ge);
            red = CareMeter::getRedThreshold(r.stat, ge);
        }
        const double f = fractionOf(value, max);
        // Lets update be called often at little cost. The colour is chosen past this point too, so
        // it is looked at only when the fraction has changed.
        if (f == r.fraction) continue;
        r.fraction = f;
        // An empty bar is hidden instead of being scaled to 0, so the fill only ever gets a
        // positive scale.
        r.fill->setVisible(f > 0);
        if (f > 0) r.fill->setScale(f, 1);
        // The comparison is strict: a value exactly at the threshold is drawn red.
        if (egg && value > red) r.fill->setFillColor(0.2, 0.75, 0.25);
        else r.fill->setFillColor(0.85, 0.2, 0.15);
    }
}

// A later update returns at once because ui is null, and a second destroy has nothing left to do.
void eggMeter::destroy() {
    if (ui) ui->removeSelf();
    ui = nullptr;
    rows.clear();
}

// ---- dialogEggSelect ----

void dialogEggSelect::init(const Value& options) {
    name = "buyEggSelect";
    dialogBase::init(options);
}

void dialogEggSelect::createTitle(const std::string& text) {
    if (text.empty()) return;
    auto& content = disp::content();
    const double ch = content.contentHeight();
    auto make = [&](double r, double g, double b) {
        auto t = disp::newText(gui, text, 0, 0, popups::kit::fontBangoPro(), 50);
        t->setFillColor(r, g, b);
        return t;
    };
    // The shadow is made first because later children are drawn in front of earlier ones.
    titleShadow = make(0.263, 0.286, 0.471);
    titleShadow->name = "titleShadow";
    titleText = make(1, 1, 1);
    titleText->name = "title";
    double s = 0.8;
    // Compares the unscaled width. On a panel 800 wide the limit is 520: a title of 400 keeps
    // scale 0.8, and one of 1040 gets 0.5 and fills the limit exactly.
    if (titleText->width() > 0.65 * dw && titleText->width() > 0) s = 0.65 * dw / titleText->width();
    titleText->setScale(s, s);
    titleShadow->setScale(s, s);
    // Placed by their top-left corners, as the base's titles are.
    titleText->setAnchor(0, 0);
    titleShadow->setAnchor(0, 0);
    titleText->setPosition(left + 40 + 0.35 * dw, 0.65 * ch + 20);
    titleShadow->setPosition(titleText->x() + 4, titleText->y() + 4);
}

bool dialogEggSelect::createBody(const Value& options) {
    auto& content = disp::content();
    const double ch = content.contentHeight(), cw = content.contentWidth();
    // The group starts one content height above and slides down until only its part from 0.65 of
    // the height shows at the top. With a height of 768 it stops at -499.2, so the title placed at
    // 519.2 ends up 20 below the content's top.
    gui->setPosition(0, -ch);
    platform::TransitionOptions o;
    o.time = SLIDE_IN_TIME;
    platform::engine().transitions.to(gui, {{"y", -0.65 * ch}}, std::move(o));
    // With the backdrop hidden and out of hit testing, it neither dims the scene nor takes its
    // touches.
    bg->setVisible(false);
    bg->setHitTestable(false);
    // The base gets a copy, so emptying the buttons and the title below does not change the
    // caller's table.
    Value opts = Value(options.isTable() ? options.table()->shallowCopy() : tbl({}));
    opts.set("buttons", platform::arr({}));
    // The ribbon would stand off the screen's top: the panel's own two-text title shows instead.
    const std::string titleText_ = opts["title"].toString("");
    opts.set("title", Value());
    dialogBase::createBody(opts);
    buttons.clear();
    if (dbg) {
        dbg->setScale(dbg->xScale() * 0.6, dbg->yScale());
        // The panel has just been narrowed, and createTitle below works from left and dw, so they
        // must be measured again first. The panel is then hidden and serves only as a measure.
        calcBGDimensions();
        dbg->setVisible(false);
    }
    if (bui) bui->setPosition(dw / 2 + 0.35 * cw - 50, bui->y() + 6);
    createTitle(titleText_);
    auto holder = disp::newGroup(gui);
    holder->name = "meterGroup";
    holder->setPosition(0.2 * cw, 0.7 * ch + 15);
    auto meter = eggMeter::create(tbl({{"parent", obj(holder)}, {"x", 300}, {"y", 100}}));
    meter->ui->setScale(0.75, 0.75);
    // With no egg in the options the meter shows empty bars.
    meter->setEgg(options["egg"].as<data::models::modelEgg>());
    meters.push_back(meter);
    return true;
}

void dialogEggSelect::update() {
    dialogBase::update();
    for (auto& m : meters)
        if (m) m->update();
}

void dialogEggSelect::hide() {
    // The flag stops a second call from starting another slide and closing the dialog twice.
    if (hiding || destroyed()) return;
    hiding = true;
    std::weak_ptr<dialogEggSelect> weak = std::static_pointer_cast<dialogEggSelect>(shared_from_this());
    platform::TransitionOptions o;
    o.time = SLIDE_OUT_TIME;
    // The dialog can be torn down while it slides, so the callback holds it weakly and closes it
    // only if it is still there.
    o.onComplete = [weak](const platform::TweenablePtr&) {
        auto d = weak.lock();
        if (d && !d->destroyed()) addons::addonDialog::closeDialog(Value(d->id));
    };
    platform::engine().transitions.to(gui, {{"y", -disp::content().contentHeight()}}, std::move(o));
}

void dialogEggSelect::teardown() {
    // The meters take their groups off the stage before the base tears down the rest.
    for (auto& m : meters)
        if (m) m->destroy();
    meters.clear();
    dialogBase::teardown();
}

// ---- dialogAdoptView ----

void dialogAdoptView::init(const Value& options) {
    name = "CritterInfo";
    cost = options["cost"].toNumber(0);
    // A cost that is NaN or infinite becomes 0 before createBody formats it for display.
    if (!std::isfinite(cost)) cost = 0;
    dialogBase::init(options);
}

// Builds its own panel and doesn't call the base's createBody, so the panel's touch listener and
// measurements are set up here.
bool dialogAdoptView::createBody(const Value& options) {
    auto& as = AS();
    const platform::Color grey{0.227, 0.227, 0.227, 1}, blue{0.169, 0.169, 0.38, 1}, yellow{1, 1, 0.337, 1};
    dbg = disp::newImage(gui, "art/menus/adoption/bgdialog.png");
    dbg->name = "dbg";
    dbg->setScale(PANEL_SCALE_ADOPT, PANEL_SCALE_ADOPT);
    dbg->setPosition(as.w50, as.h50);
    dbg->setHitTestable(true);
    std::weak_ptr<dialogAdoptView> weak = std::static_pointer_cast<dialogAdoptView>(shared_from_this());
    // Sends touches on the panel to touch(), which swallows them because their target isn't bg.
    // Once the dialog is gone they are still swallowed.
    dbg->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        return d ? Value(d->touch(e)) : Value(true);
    });
    // Needs dbg in its final scale and position; the texts below are placed from left, top, dw and
    // dh.
    calcBGDimensions();
    // The egg.
    Value eggObj = options["egg"];
    eggObject = eggObj;
    eggGroup = disp::newGroup(gui);
    eggGroup->name = "egg";
    eggGroup->setPosition(330, -80);
    if (auto e = std::dynamic_pointer_cast<qvl1000::qvSpriteCommon>(eggObj.object())) {
        // Moves the sprite's existing ui into this dialog's group instead of drawing a second egg.
        if (e->ui) eggGroup->insert(e->ui);
        e->update();
    }
    auto actor = std::dynamic_pointer_cast<adoptionactor>(eggObj.object());
    // The actor's own type wins over the option. The type is the first part of the text keys
    // below: "red" would look up "redEggType" and "redEggDesc".
    eggtype = actor ? actor->eggtype : options["eggtype"].toString("");
    // makeTitleText returns a shadow and the text; this view keeps only the text, here and for the
    // cost label.
    auto [shadow, main] = makeTitleText(L("adoptEggTypeTitle"), left + 60, top + 54, dw / 2, 40.0, grey);
    shadow->removeSelf();
    titleText = main;
    titleText->name = "title";
    double y = top + 54 + 45;
    typeText = disp::newText(gui, L(eggtype + "EggType"), 0, 0, popups::kit::fontBangoPro(), 40);
    typeText->name = "eggtype";
    typeText->setFillColor(blue);
    typeText->setAnchorX(1);
    typeText->setPosition(0.6 * dw, y + typeText->height() / 2);
    y += 60;
    description = makeBodyText(Value(L(eggtype + "EggDesc")), left + 60, y, 0.45 * dw, 260, 26);
    description->name = "description";
    description->setFillColor(blue);
    const double costY = 0.65 * dh + 55;
    auto [cshadow, cmain] = makeTitleText(L("Cost:"), left + 60, costY, dw / 2, 40.0, grey);
    cshadow->removeSelf();
    costLabel = cmain;
    costLabel->name = "costLabel";
    const std::string p = N(Value(cost));
    auto priceText = [&](double dx, double dy, const platform::Color& c) {
        auto t = disp::newText(gui, p, 0, 0, popups::kit::fontBangoPro(), 40);
        t->setFillColor(c);
        t->setAnchorX(1);
        t->setPosition(0.6 * dw - 2 + dx, costLabel->y() + dy);
        return t;
    };
    const platform::Color black{0, 0, 0, 1};
    // Three black copies shifted sideways and down form the outline. The yellow price is made
    // after them and so lies in front.
    priceShadows.push_back(priceText(2, 0, black));
    priceShadows.push_back(priceText(-2, 0, black));
    priceShadows.push_back(priceText(-2, 4, black));
    price = priceText(0, 0, yellow);
    price->name = "price";
    tag = disp::newImage(gui, "art/menus/icontag.png");
    tag->name = "tag";
    auto lowest = priceShadows.back();
    // The texts are anchored at their right end, so the left end is x less the width. With x 596
    // and width 80 that is 516; a tag 50 wide is centred at 486 and ends at 511, 5 short of the
    // price.
    const double lowestLeft = lowest->x() - lowest->width();
    tag->setPosition(lowestLeft - 0.6 * tag->width(), lowest->y());
    createButtons(platform::arr({"cancel", "buy"}));
    return true;
}

bool dialogAdoptView::touch(const Value& event) {
    // Only a touch that begins on the backdrop cancels; one that begins on the panel and slides
    // off it does not. All touches are reported as handled.
    if (event["target"].object() == std::static_pointer_cast<platform::Object>(bg) &&
        event["phase"].toString("") == "began" && !destroyed())
        close("cancel");
    return true;
}

void dialogAdoptView::teardown() {
    dialogBase::teardown();
    // Let go only after the base's teardown, so this dialog still holds the sprite while the group
    // with its ui is being taken down.
    eggObject = Value();
}

void registerCardDialogs() {
    auto& reg = qvl1000::classes();
    // Each class is tested on its own, so a call that finds some of them registered still adds the
    // others.
    if (!reg.has(dialogReportCard::kModulePath)) reg.add<dialogReportCard>(dialogReportCard::kModulePath);
    if (!reg.has(dialogEggSelect::kModulePath)) reg.add<dialogEggSelect>(dialogEggSelect::kModulePath);
    if (!reg.has(dialogAdoptView::kModulePath)) reg.add<dialogAdoptView>(dialogAdoptView::kModulePath);
}

namespace {
const DialogKind kKind(registerCardDialogs);
}  // namespace

}  // namespace comps
