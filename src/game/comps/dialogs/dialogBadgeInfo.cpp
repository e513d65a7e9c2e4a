/*
 * Builds a card that shows one badge as either earned or still in progress, a choice made once in
 * init. The base's init calls createBody, which lays the card out piece by piece. The background
 * step measures the artwork and sets left, right, top and bottom, and the later pieces are placed
 * by offsets from those edges. The medal step also leaves bandLeft_, the left limit of the text
 * band beside it. The close button ends in click, and teardown destroys the child components
 * before handing over to the base.
 */
#include "game/comps/dialogs/dialogBadgeInfo.h"

#include <cmath>
#include <ctime>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonProgression.h"
#include "game/comps/hud/dynamicbadge.h"
#include "game/comps/hud/progressbar.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/util/l10n.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kFolder = "art/menus/achievements/";
constexpr double kPi = 3.14159265358979323846;

// Null when there is no app context, so callers bring a fallback: init then takes the badge as
// incomplete, and the progress bar shows 0 of 0.
std::shared_ptr<addons::addonAchievementTracker> tracker() {
    auto app = game::context();
    return app ? app->achievements : nullptr;
}

// The card's own frame: its top-left corner is (left, top) of the background art.
double heightOf(const platform::DisplayObjectPtr& o) { return o ? o->height() * o->yScale() : 0; }
double widthOf(const platform::DisplayObjectPtr& o) { return o ? o->width() * o->xScale() : 0; }

}  // namespace

// The cast drops fractions of a second, and the layout of the date follows the C locale in force.
// strftime returns 0 when the text does not fit the buffer and leaves its contents unspecified, so
// that case yields an empty string.
std::string dialogBadgeInfo::dateText(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    return std::strftime(buf, sizeof buf, "%x", &tm) ? std::string(buf) : std::string();
}

// The name, the badge and its state must be set before the base's init runs, because that call
// names the group and builds the whole body from them.
void dialogBadgeInfo::init(const Value& options) {
    name = "dialogBadgeInfo";
    badgeName = options["badge"].toString("");
    suppressClose_ = options["suppressClose"].truthy();
    auto t = tracker();
    complete = t && t->isBadgeComplete(badgeName);
    dialogBase::init(options);
}

void dialogBadgeInfo::createBackground() {
    auto& content = disp::content();
    // Replaces the gx and gy position the base gave the group: the origin of gui becomes the
    // centre of the card.
    gui->setPosition(AS().w50, content.screenOriginY() + content.contentHeight() / 2);
    // The artwork lives in a sibling of gui, not inside it, so teardown has to remove this group
    // by itself.
    bgGroup = disp::newGroup(nullptr);
    bgGroup->name = "bgGroup";
    if (auto parent = gui->parent()) {
        parent->insert(bgGroup);
        parent->insert(gui);  // the content group stands right above the background group
    }
    // Both groups share position and scale, so a point such as (left, top) means the same place in
    // either.
    bgGroup->setPosition(gui->x(), gui->y());
    bgGroup->setScale(gui->xScale(), gui->yScale());
    dbg = disp::newImage(bgGroup, std::string(kFolder) + (complete ? "popup_bdg_description_completed.png"
                                                                    : "popup_bdg_description.png"));
    dbg->name = "dbg";
    dw = dbg->width();
    dh = dbg->height();
    // The edges are relative to the centre: art 900 wide gives left -450 and right 450.
    left = -dw / 2;
    right = dw / 2;
    top = -dh / 2;
    bottom = dh / 2;
    if (complete) {
        glow = disp::newImage(bgGroup, std::string(kFolder) + "popup_bdg_description_completed_glow.png");
        glow->name = "glow";
    }
}

void dialogBadgeInfo::createBadge() {
    badge = dynamicbadge::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                      {"badge", badgeName},
                                      {"width", BADGE_RESOLUTION},
                                      {"scale", 0.85},
                                      {"ignoreProgress", true}}));
    // Without a medal bandLeft_ stays 0, the card's centre line, and the texts are laid out from
    // there.
    if (!badge || !badge->ui) return;
    // The bounds include the scaling, so the shift puts the visible left edge at left + 53 and the
    // visible bottom edge at top + 242, whatever size the medal came out.
    auto b = badge->ui->boundsInParent();
    badge->ui->translate(left + BADGE_OFFSET_LEFT - b.xMin, top + BADGE_OFFSET_BOTTOM - b.yMax);
    bandLeft_ = badge->ui->boundsInParent().xMax;
}

void dialogBadgeInfo::createTitleText() {
    const Value def = addons::addonAchievementTracker::badges()[badgeName];
    const std::string text = def["title"].toString("");
    // Middle of the band between the medal's right edge and left + 796; the title and the
    // description are both centred on it.
    const double bandCentre = (bandLeft_ + left + TITLE_OFFSET_RIGHT) / 2;
    auto make = [&](double r, double g, double b) {
        auto t = disp::newText(gui, text, 0, 0, "native.systemFontBold", 34);
        t->setFillColor(r, g, b);
        t->setPosition(bandCentre, top + TITLE_OFFSET_TOP + t->height() / 2);
        return t;
    };
    // The shadow is created first so that the white title is drawn over it. Its shift is 3 units
    // long, split by sine and cosine of 30 degrees into 1.5 right and about 2.6 down.
    titleShadow = make(0, 0, 0);
    titleShadow->translate(SHADOW_OFFSET * std::sin(kPi / 6), SHADOW_OFFSET * std::cos(kPi / 6));
    title = make(1, 1, 1);
    title->name = "title";
}

void dialogBadgeInfo::createDescriptionText(const Value& def) {
    // Records carry no description: the complete or incomplete text stands in for it.
    std::string text = def["description"].toString("");
    if (text.empty()) text = def[complete ? "complete" : "incomplete"].toString("");
    platform::TextOptions to;
    to.text = text;
    to.font = "native.systemFontBold";
    to.fontSize = 26;
    to.align = "center";
    // The band's width wraps the text; the floor of 1 keeps the width positive when the medal
    // leaves no room.
    to.width = std::max(1.0, left + TITLE_OFFSET_RIGHT - bandLeft_);
    description = disp::newText(gui, to);
    description->name = "description";
    description->setFillColor(0.2, 0.2, 0.2);
    // The text is centred between the title's lower edge plus SPACING and the medal's bottom line.
    // With a title 42 high, that edge is top + 90, the space starts at top + 100 and the centre is
    // top + 171.
    const double spaceTop = title ? title->y() + heightOf(title) / 2 + SPACING : top + TITLE_OFFSET_TOP;
    description->setPosition((bandLeft_ + left + TITLE_OFFSET_RIGHT) / 2, (spaceTop + top + BADGE_OFFSET_BOTTOM) / 2);
}

// Lays the icons from right to left, with their lower edges on one line at top + 402. With boxes
// 60 wide, the first is centred at left + 761, rightRef moves to left + 726, and the second is
// centred at left + 696.
void dialogBadgeInfo::createRewards(const Value& def) {
    const Value list = def["rewards"];
    double rightRef = left + REWARDS_RIGHT;
    const double baseline = top + PROGRESS_BAR_BOTTOM + SPACING;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        const Value r = list[static_cast<int>(i)];
        auto icon = rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                            {"item", r["item"]},
                                            {"quantity", r["quantity"].toNumber(1)},
                                            {"desaturate", complete}}));
        // An icon that could not be built takes no space, since rightRef has not moved yet.
        if (!icon || !icon->ui) continue;
        // Placed by the box's size before its scaling.
        const double bw = icon->box ? icon->box->width() : widthOf(icon->ui);
        const double bh = icon->box ? icon->box->height() : heightOf(icon->ui);
        icon->ui->setPosition(rightRef - bw / 2, baseline - bh / 2);
        rightRef -= bw + REWARDS_SPACING;
        rewards.push_back(icon);
    }
}

void dialogBadgeInfo::createRibbon() {
    ribbon = disp::newImage(gui, std::string(kFolder) + "progress_ribbon_completed.png");
    ribbon->name = "ribbon";
    // Images are placed by their centre, so half the size is added to bring the top-left corner to
    // the offsets.
    ribbon->setPosition(left + RIBBON_LEFT + ribbon->width() / 2, top + RIBBON_TOP + ribbon->height() / 2);
}

void dialogBadgeInfo::createCompletedOnText() {
    const double cy = top + (RIBBON_TEXT_TOP + RIBBON_TEXT_BOTTOM) / 2;
    completedOn = disp::newText(gui, L("BADGEINFO_COMPLETED_ON"), 0, 0, "native.systemFontBold", COMPLETED_ON_FONTSIZE);
    completedOn->name = "completedOn";
    completedOn->setFillColor(0.2, 0.2, 0.2);
    completedOn->setPosition(left + RIBBON_TEXT_LEFT + widthOf(completedOn) / 2, cy);
    auto t = tracker();
    const std::string when = dateText(t ? t->getCompletionDateForBadge(badgeName) : 0);
    const double x = completedOn->x() + widthOf(completedOn) / 2 + SPACING;
    const double s = DATE_STROKE_WIDTH;
    // Eight black copies around the final position form the outline. They are created before the
    // white text, which therefore covers their middle.
    const double offsets[8][2] = {{s, s}, {s, -s}, {-s, -s}, {-s, s}, {s, 0}, {-s, 0}, {0, s}, {0, -s}};
    for (const auto& o : offsets) {
        auto copy = disp::newText(gui, when, 0, 0, "native.systemFontBold", COMPLETED_DATE_FONTSIZE);
        copy->setFillColor(0, 0, 0);
        copy->setPosition(x + widthOf(copy) / 2 + o[0], cy + o[1]);
        dateOutline.push_back(copy);
    }
    date = disp::newText(gui, when, 0, 0, "native.systemFontBold", COMPLETED_DATE_FONTSIZE);
    date->name = "date";
    date->setFillColor(1, 1, 1);
    date->setPosition(x + widthOf(date) / 2, cy);
}

void dialogBadgeInfo::createCheckmark() {
    checkmark = disp::newImage(gui, std::string(kFolder) + "popup_checkmark.png");
    checkmark->name = "checkmark";
    // Sets the centre about two thirds across the 64 to 113 span, at left + 96.34, with the lower
    // edge on top + 329.
    checkmark->setPosition(left + CHECKMARK_LEFT + 0.66 * (CHECKMARK_RIGHT - CHECKMARK_LEFT),
                           top + CHECKMARK_BOTTOM - checkmark->height() / 2);
}

void dialogBadgeInfo::createProgressBar() {
    auto t = tracker();
    auto [current, total] = t ? t->status(badgeName) : std::pair<double, double>{0, 0};
    bar = progressbar::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                   {"value", current},
                                   {"max", total}}));
    if (!bar || !bar->ui) return;
    // Moves the bar by its measured bounds, so its top-left corner lands on the offsets wherever
    // its own origin lies.
    auto b = bar->ui->boundsInParent();
    bar->ui->translate(left + PROGRESS_BAR_LEFT - b.xMin, top + PROGRESS_BAR_TOP - b.yMin);
}

// Replaces the base's body entirely. The order matters: the background sets the edges, the medal
// sets bandLeft_ for both texts, and the description reads the title's position.
bool dialogBadgeInfo::createBody(const Value&) {
    const Value def = addons::addonAchievementTracker::badges()[badgeName];
    createBackground();
    if (!suppressClose_) {
        // The button belongs to the dialog and holds this callback, so a strong pointer here would
        // form a cycle and keep both alive.
        std::weak_ptr<dialogBadgeInfo> weak = std::static_pointer_cast<dialogBadgeInfo>(shared_from_this());
        closeButton = qvl1000::qvImageButton::create(tbl({
            {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
            {"img", "art/menus/bcancel.png"},
            {"scale", 0.8},
            {"endclick", true},
            {"clickFunc", platform::fn([weak](const platform::Args& a) -> Value {
                 if (auto d = weak.lock(); d && !d->destroyed())
                     d->click(tbl({{"key", "cancel"}, {"target", a.empty() ? Value() : a[0]}}));
                 return true;
             })},
        }));
        if (closeButton && closeButton->ui) {
            auto b = closeButton->ui->boundsInParent();
            closeButton->ui->translate(right - b.xMax, top - b.yMin);
        }
    }
    createBadge();
    createTitleText();
    createDescriptionText(def);
    createRewards(def);
    if (complete) {
        createRibbon();
        createCompletedOnText();
        createCheckmark();
    } else {
        createProgressBar();
    }
    return true;
}

// Takes the key from the event, whereas the base reads it from a GameButton target. A callback
// that returns false keeps the card open; returning nothing lets it close.
void dialogBadgeInfo::click(const Value& event) {
    // The achievements service keeps no queue of completion animations: nothing to play first.
    if (event["key"].toString("") != "cancel") {
        dialogBase::click(event);
        return;
    }
    // Keeps the object alive through the callback, which may close this very card; the destroyed()
    // test afterwards depends on that.
    auto self = std::static_pointer_cast<dialogBadgeInfo>(shared_from_this());
    Value r;
    if (fn.isFunction())
        r = fn.call({Value(id), Value("cancel"), Value(std::static_pointer_cast<platform::Object>(self)), event["target"]});
    if ((r.isBool() && !r.truthy()) || destroyed()) return;
    addons::addonDialog::closeDialog(Value(id));
}

// Each pointer is cleared once released, so a repeated run finds nothing left to destroy here.
void dialogBadgeInfo::teardown() {
    if (badge) badge->destroy();
    badge = nullptr;
    if (bar) bar->destroy();
    bar = nullptr;
    for (auto& r : rewards)
        if (r) r->destroy();
    rewards.clear();
    if (bgGroup) bgGroup->removeSelf();
    bgGroup = nullptr;
    dialogBase::teardown();
}

void registerBadgeInfoDialog() {
    auto& reg = qvl1000::classes();
    // The check makes repeated calls register the class just once.
    if (!reg.has(dialogBadgeInfo::kModulePath)) reg.add<dialogBadgeInfo>(dialogBadgeInfo::kModulePath);
}

namespace {
const DialogKind kKind(registerBadgeInfoDialog);
}  // namespace

}  // namespace comps
