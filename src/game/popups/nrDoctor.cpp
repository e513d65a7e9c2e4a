/*
 * Builds a popup that pages through the listed eggs, showing meter times, growth, preferences and
 * advice, and sells a vaccine for the egg shown. create() collects the eggs, wires the template's
 * buttons, opens it and fills a shared Doctor state whose lists run parallel to the eggs. From
 * then on the tabs, the arrows and showPage() go through updatePageForEgg(), which redraws the
 * page and sets currentTab. The popup's user data owns the state, the callbacks and the
 * module-level pointer hold it weakly, and onClose runs cleanup().
 */
#include "game/popups/nrDoctor.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/sickLooks.h"
#include "game/data/store/storeBuy.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/sicknessData.h"
#include "game/data/stats/statengine.h"
#include "game/data/store/storedata.h"
#include "game/widgets/popups/layout.h"
#include "game/popups/nestaraCommon.h"
#include "game/widgets/popups/toolkit.h"
#include "game/art/sheets.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/widgets/infobubble.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace popups::nrDoctor {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

const platform::Color kNormal{0.4, 0.39, 0.35, 1}, kRed{0.8, 0.2, 0.2, 1};
// Stands in for a missing or infinite meter time. It formats as 2777 hours and 46 minutes and
// raises no warning as long as kWarnSeconds is lower.
constexpr double kMaxSeconds = 10000000;

// One open doctor: its eggs, their meter times, photos and the page shown.
struct Doctor {
    // eggs, times, actors and photos share one index: page number minus 1. An egg without a usable
    // actor still gets a null entry, so the lists stay aligned.
    std::vector<EggPtr> eggs;
    std::vector<Value> times;
    std::vector<std::shared_ptr<comps::zaririactor>> actors;
    std::vector<platform::GroupPtr> photos;
    // Counts from 1; 0 means that no page has been drawn yet.
    int currentTab = 0;
    // The y each tab had in the template, indexed from 0. layoutTabs() works from it so that
    // repeated calls don't push the tabs further down.
    double tabBaseY[kTabs] = {};
    // Weak because the popup's user data owns this Doctor; a strong pointer would form a cycle and
    // neither would be freed.
    std::weak_ptr<Popup> popup;
    platform::GroupPtr growth, growthFill;
    platform::DisplayObjectPtr growthSurface;
    double growthFillHeight = 0;
    std::shared_ptr<widgets::InfoBubble> bubble;
    platform::ListenerId frame = 0;
    // The caller's own callbacks, taken out of the arguments so that the handlers made in create()
    // can call them.
    Value onComplete, callerCancel, callerVaccinate;
    bool closed = false;

    PopupPtr p() const { return popup.lock(); }
    // Looks among the popup's own children first, then in its "buttons" row. Returns null when the
    // popup is gone or has no such child, and the helpers below accept that null.
    platform::DisplayObjectPtr get(const std::string& name) const {
        auto pp = p();
        if (!pp) return nullptr;
        if (auto d = pp->childNamed(name)) return d;
        auto row = pp->childNamed("buttons");
        return row ? popups::child(*row, name) : nullptr;
    }
    void cleanup() {
        // Makes a second call harmless. closed also makes current() and showPage() treat the
        // doctor as gone even while the state still exists.
        if (closed) return;
        closed = true;
        // The listener goes first, since it updates the actors that are destroyed next.
        if (frame) platform::runtime().removeEventListener(frame);
        frame = 0;
        for (auto& a : actors)
            if (a && !a->destroyed()) a->destroy();
        actors.clear();
        if (bubble && !bubble->removed()) bubble->removeSelf();
        bubble = nullptr;
    }
};
using DoctorPtr = std::shared_ptr<Doctor>;

// Points to the doctor opened last, without keeping it alive. The module functions that take no
// popup argument find their state through it.
std::weak_ptr<Doctor>& currentDoctor() {
    static std::weak_ptr<Doctor> d;
    return d;
}

void show(const platform::DisplayObjectPtr& d, bool on) {
    if (d) d->setVisible(on);
}

void setText(const DoctorPtr& d, const std::string& name, const std::string& text) {
    if (auto t = d->get(name)) kit::setText(*t, text);
}

Value stageOf(const data::models::modelEgg& egg) {
    // An egg without a growthStage counts as being in stage 1.
    const int stage = static_cast<int>(egg.data["growthStage"].toNumber(1));
    return egg.bodydata["stages"][stage];
}

// --- the page ---

void layoutTabs(const DoctorPtr& d, int number) {
    for (int i = 1; i <= kTabs; ++i) {
        auto tab = d->get("tab" + std::to_string(i));
        if (!tab) continue;
        const bool marked = i == number;
        tab->setFillColor(marked ? 1.0 : nestara::darkening());
        // The marked tab sits at its template height and the others 8 further along y: with a base
        // of 40 they stand at 40 and 48.
        tab->setY(d->tabBaseY[i - 1] + (marked ? 0 : 8));
    }
}

void setArrows(const DoctorPtr& d, int number) {
    const int n = static_cast<int>(d->eggs.size());
    // On page 1 of 3 only the right arrow is on; with a single egg both are off.
    nestara::setActive(d->get("arrowLeft"), number > 1);
    nestara::setActive(d->get("arrowRight"), number < n);
}

void setIconColor(const DoctorPtr& d, const std::string& meter, bool red) {
    show(d->get("egg" + meter + "IconGreen"), !red);
    show(d->get("egg" + meter + "IconRed"), red);
}

void setVaccinateButton(const DoctorPtr& d, int number) {
    // Also covers page 0, which onFinishOpen passes if it arrives before the first page is drawn.
    if (number < 1 || number > static_cast<int>(d->eggs.size())) return;
    const auto& egg = d->eggs[number - 1];
    const bool vaccinated = egg->data["vaccinated"].truthy();
    show(d->get("eggVaccinated"), vaccinated);
    for (const char* n : {"vaccinatePriceBack", "vaccinatePriceText"}) show(d->get(n), !vaccinated);
    auto coin = d->get("vaccinateButton"), red = d->get("vaccinateButtonRed");
    // A vaccinated egg shows neither button and no price, so the balance doesn't matter.
    if (vaccinated) {
        show(coin, false);
        show(red, false);
        return;
    }
    // The plain and the red button are alternatives, and just one is shown. A balance equal to the
    // price is enough for the plain one.
    const bool poor = comps::storeBuy::balance(false) < vaccinePrice();
    show(coin, !poor);
    show(red, poor);
    // The button shown is darkened and loses its touch when the egg belongs to another owner;
    // onVaccinate() checks the owner again.
    nestara::setActive(poor ? red : coin, egg->isCurrentOwner());
}

void updateGrowthIndicator(const DoctorPtr& d, const data::models::modelEgg& egg) {
    if (!d->growthFill) return;
    const double f = growthFraction(egg);
    // The fill group slides down by the empty share of the meter: with a height of 96 and a
    // fraction of 0.25 it moves 72, and at 1 it moves 0.
    const double down = std::floor(d->growthFillHeight * (1 - f));
    d->growthFill->setY(down);
    // Places the surface half a height from the origin of the fill group, at the edge of the
    // coloured rectangle, so it travels with the level.
    if (d->growthSurface) d->growthSurface->setY(-d->growthFillHeight / 2);
}

void updatePageForEgg(const DoctorPtr& d, int number) {
    // Numbers outside the range are ignored, and the arrow handlers rely on this when they pass
    // currentTab - 1 or currentTab + 1. Inside the range, times must already have an entry for the
    // egg, as it is indexed without a further check.
    if (number < 1 || number > static_cast<int>(d->eggs.size())) return;
    const auto& egg = d->eggs[number - 1];
    for (size_t i = 0; i < d->photos.size(); ++i) show(d->photos[i], static_cast<int>(i) + 1 == number);
    layoutTabs(d, number);
    setArrows(d, number);
    setText(d, "eggName", egg->data["name"].toString(""));
    // The translation key is the egg type plus a suffix: "normal" looks up "normalEggType".
    setText(d, "eggType", L(egg->data["eggtype"].toString("normal") + "EggType"));
    bool anyWarn = false;
    const Value& times = d->times[number - 1];
    // Pairs the key in the times table with the part used in child names; they differ for "food",
    // whose children are named "Hunger".
    for (auto [meter, icon] : {std::pair{"energy", "Energy"}, std::pair{"mood", "Mood"}, std::pair{"food", "Hunger"}}) {
        MeterText m = formatAndGetColor(*egg, times, meter);
        const std::string textName = std::string("egg") + icon;
        setText(d, textName, m.text);
        if (auto t = d->get(textName)) t->setFillColor(m.color);
        setIconColor(d, icon, m.warn);
        // One meter in the warning range is enough to show the warning icon.
        anyWarn = anyWarn || m.warn;
    }
    show(d->get("eggWarningIcon"), anyWarn);
    // The egg's preferences are sets of categories: the model names the one to show.
    setText(d, "eggLike", egg->getLike());
    setText(d, "eggDislike", egg->getDislike());
    // An egg without preferences shows no thumbs beside empty lines.
    show(d->get("eggLikeIcon"), !egg->getLike().empty());
    show(d->get("eggDislikeIcon"), !egg->getDislike().empty());
    setText(d, "eggGrowth", std::to_string(growthPercent(*egg)) + "%");
    updateGrowthIndicator(d, *egg);
    setVaccinateButton(d, number);
    // The tip is picked at random, so it is drawn again only when the page changes; redrawing the
    // same page keeps the text. currentTab must therefore be updated after this test.
    if (number != d->currentTab) setText(d, "eggRandomTip", getRandomQuip(egg));
    d->currentTab = number;
}

// --- photos and the growth meter ---

void makePhotos(const DoctorPtr& d) {
    auto p = d->p();
    auto holder = d->get("eggHolder");
    if (!p || !holder) return;
    // eggHolder only marks a place: its x is the centre of the photos and its y their lower
    // reference.
    const double cx = holder->x(), bottom = holder->y();
    for (const auto& egg : d->eggs) {
        auto photo = display::newGroup(p);
        photo->setPosition(cx, bottom - 90);
        d->photos.push_back(photo);
        auto actor = egg->getActor(true);
        // Pushed even when null, to keep the index in step with eggs and photos.
        d->actors.push_back(actor && actor->ui ? actor : nullptr);
        if (actor && actor->ui) {
            actor->busy = true;
            photo->insert(actor->ui);
            // Fitted by the body: the actor's group also holds its wider effect layers.
            platform::DisplayObjectPtr body = actor->bodybgui ? platform::DisplayObjectPtr(actor->bodybgui) : actor->ui;
            const auto b = body->contentBounds();
            const double w = b.xMax - b.xMin, h = b.yMax - b.yMin, s = actor->ui->xScale();
            if (w > 0 && h > 0) {
                // The bounds include the current scale, so dividing by s gives the natural size,
                // and the longer side is then fitted to 160. Bounds of 200 by 100 at scale 0.5
                // mean 400 by 200, so fit is min(0.4, 0.8) = 0.4 and the body becomes 160 by 80.
                const double fit = std::min(160 / (w / s), 160 / (h / s));
                actor->ui->setScale(fit, fit);
            }
            // The actor's own coordinates and the position of its group are set to the same spot
            // so that they agree.
            actor->x = 0;
            actor->y = 80;
            actor->z = 0;
            actor->ui->setPosition(0, 80);
            // An egg of another owner is shown as a picture of a stand; its real actor stays in
            // the photo group but hidden.
            if (!egg->isCurrentOwner()) {
                actor->prepForCutOut();
                actor->ui->setVisible(false);
                if (auto stand = display::newImage(photo, "art/menus/multiplayer/cutout_standin.png")) {
                    util::displayHelpers::scaleToSize(*stand, 140, 140, true, false);
                    stand->setPosition(0, 10);
                }
            }
        }
        if (auto mask = display::newMask("art/books/scrapbook/bg_hatched_mask.png")) {
            photo->setMask(mask);
            photo->tweenSet("maskScaleX", 1.1);
            photo->tweenSet("maskScaleY", 1.25);
            photo->tweenSet("maskRotation", -5);
        }
        // Every photo starts hidden; updatePageForEgg() shows the one for its page.
        photo->setVisible(false);
    }
    // Added to the popup after the photos, so the clip is drawn over them. One clip serves all
    // pages, and frame 1 is used if the named frame isn't found.
    if (auto clip = display::newImage(p, art::newSheet(nestara::kCommonSheet),
                                      art::getFrameIndex(art::loadTable(nestara::kCommonSheet), "doctor_photo_clip").value_or(1)))
        clip->setPosition(cx - 70, bottom - 190);
}

void makeGrowthMeter(const DoctorPtr& d) {
    auto p = d->p();
    auto holder = d->get("growthHolder");
    if (!p || !holder) return;
    auto g = display::newGroup(p);
    g->setPosition(holder->x(), holder->y());
    g->setScale(0.9, 0.9);
    auto back = display::newImage(g, "art/menus/meters/meter_hatch_back.png");
    // If the back picture can't be loaded, a size of 76 by 96 keeps the fill and its travel
    // usable.
    const double w = back ? back->width() : 76, h = back ? back->height() : 96;
    auto masked = display::newGroup(g);
    // Two nested groups: the mask sits on the outer one and stays still, while only the inner one
    // moves. With the mask on the moving group, the outline would slide along with the level.
    auto fill = display::newGroup(masked);
    auto rect = display::newRect(fill, 0, 0, w, h);
    rect->setFillColor(0.47, 1, 0.74);
    d->growthSurface = display::newImage(fill, "art/menus/meters/meter_hatch_surface.png");
    if (auto mask = display::newMask("art/menus/meters/mask_meter_hatch.png")) masked->setMask(mask);
    // Created last so that it covers the fill; the order back, fill, front is the drawing order.
    display::newImage(g, "art/menus/meters/meter_hatch_front.png");
    d->growth = g;
    d->growthFill = fill;
    d->growthFillHeight = h;
}

void makeBubble(const DoctorPtr& d) {
    auto p = d->p();
    auto info = d->get("infoButton");
    if (!p || !info) return;
    // Created hidden and offset from the info button: a button at 400, 500 puts the bubble at 280,
    // 370. The button's onRelease fades it in.
    d->bubble = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(
                                                                 std::static_pointer_cast<platform::Group>(p)))},
                                                 {"target", Value(std::static_pointer_cast<platform::Object>(info))},
                                                 {"x", info->x() - 120},
                                                 {"y", info->y() - 130},
                                                 {"hidden", true},
                                                 {"tooltip", true}}));
    if (!d->bubble) return;
    d->bubble->setText(tbl({{"text", L("NESTARA_DR_VACCINATE_INFO")},
                            {"fonts", tbl({{"regular", kit::fontAndes()}, {"bold", kit::fontAndesExtraBold()}})},
                            {"fontSize", 20},
                            {"width", 320}}));
}

// --- actions ---

Value onVaccinate(const DoctorPtr& d, const Value& ev) {
    // The caller's handler runs first, even if the purchase is then refused. The result is nil
    // only when the player is sent to the store; the other paths return false.
    if (d->callerVaccinate.isFunction()) d->callerVaccinate.call({ev});
    const int number = d->currentTab;
    if (number < 1 || number > static_cast<int>(d->eggs.size())) return false;
    auto egg = d->eggs[number - 1];
    if (!egg->isCurrentOwner()) return false;
    std::shared_ptr<comps::zaririactor> actor =
        static_cast<size_t>(number) <= d->actors.size() ? d->actors[number - 1] : nullptr;
    // The balance is read now: it may have changed since the page was shown.
    comps::storeBuy::Price price;
    price.amount = vaccinePrice();
    // The callback applies the service and reports whether it could; it returns false when the egg
    // no longer has a data table. It holds the egg and actor strongly, so both last as long as the
    // callback does.
    auto outcome = comps::storeBuy::buyService("vaccine", price, [egg, actor] {
        if (!egg->data.isTable()) return false;
        egg->data.set("vaccinated", true);
        egg->data.set("sicknessNotif", Value());
        // Vaccinating a sick egg also cures it, and the actor's looks are refreshed so the photo
        // matches.
        if (egg->getStatus() == "sick") {
            egg->removeSickness();
            if (actor && actor->sickLooks) actor->sickLooks->update();
        }
        // Marked dirty before the save, and the event follows the save so that listeners see an
        // egg that is already stored.
        egg->dirty = true;
        egg->save(true);
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggVaccinated"}, {"egg", Value(egg)}}));
        return true;
    });
    if (outcome.result == comps::storeBuy::Result::Bought) {
        // The egg now counts as vaccinated, so this hides both buttons and the price.
        setVaccinateButton(d, number);
        return false;
    }
    if (outcome.result == comps::storeBuy::Result::TooPoor) {
        if (auto app = game::context())
            app->showLoad([] {
                // The context is fetched again because this callback may run later than the check
                // above.
                if (auto a = game::context()) a->gotoView("views.vMrZaruStore", tbl({{"category", comps::coinDisplay::kCategoryCoins}}));
            });
        return {};
    }
    return false;
}

Value handler(std::function<Value(const Value&)> f) {
    // Adapts a function of one value to the platform's argument list; a call without arguments
    // passes nil.
    return platform::fn([f](const platform::Args& x) -> Value { return f(x.empty() ? Value() : x[0]); });
}

}  // namespace

// ---- module operations ----

std::vector<EggPtr> listEggs() {
    std::vector<EggPtr> out;
    auto app = game::context();
    // Without a context or manager the list is empty, and create() then opens nothing.
    if (!app || !app->manager) return out;
    for (const auto& [id, egg] : app->manager->eggs) {
        if (!egg || !egg->data.isTable()) continue;
        const std::string s = egg->getStatus();
        if (s == "dead" || s == "hatched" || s == "buried" || s == "feral") continue;
        if (egg->data["isReferral"].truthy() || egg->data["inLimbo"].truthy()) continue;
        out.push_back(egg);
    }
    // Oldest adoption first, with a missing date counting as 0 and so leading. The stable sort
    // keeps equal dates in the manager's order, which also fixes the page numbers.
    std::stable_sort(out.begin(), out.end(), [](const EggPtr& a, const EggPtr& b) {
        return a->data["adopted"].toNumber(0) < b->data["adopted"].toNumber(0);
    });
    return out;
}

MeterText formatAndGetColor(const data::models::modelEgg& egg, const Value& times, const std::string& meter) {
    MeterText m;
    m.color = kNormal;
    // A sleeping egg shows a word instead of a time and never warns, whatever its energy time is.
    if (meter == "energy" && egg.getStatus() == "sleeping") {
        m.text = L("NESTARA_DR_SLEEPING");
        return m;
    }
    double t = times[meter].toNumber(kMaxSeconds);
    // Infinity and NaN must be replaced before the cast to long below, which is undefined for
    // them. Negative times then become 0.
    if (!std::isfinite(t)) t = kMaxSeconds;
    t = std::max(0.0, t);
    if (t <= kWarnSeconds) {
        m.color = kRed;
        m.warn = true;
    }
    // Seconds are cut off, not rounded: 3725 s is 62 minutes, shown as 1 hour and 2 minutes, while
    // 59 s shows 0 minutes. The hour part is left out when it is 0.
    long minutes = static_cast<long>(std::floor(t / 60));
    const long hours = minutes / 60;
    minutes -= 60 * hours;
    const std::string hs = L("NESTARA_DR_HOUR_SUFFIX"), ms = L("NESTARA_DR_MINUTE_SUFFIX");
    m.text = hours > 0 ? std::to_string(hours) + hs + " " + std::to_string(minutes) + ms : std::to_string(minutes) + ms;
    return m;
}

double growthFraction(const data::models::modelEgg& egg) {
    const double need = stageOf(egg)["growth"].toNumber(0);
    // Written as a negation so that NaN is caught too. A stage that needs no growth counts as
    // full.
    if (!(need > 0)) return 1;
    return std::clamp(egg.data["growthLevel"].toNumber(0) / need, 0.0, 1.0);
}

int growthPercent(const data::models::modelEgg& egg) {
    const double need = stageOf(egg)["growth"].toNumber(0);
    if (!(need > 0)) return 100;
    // Rounded up, so any progress shows at least 1%: 1 of 300 gives 1. Likewise 299 of 300 already
    // reads 100 while growthFraction(), which isn't rounded, leaves the meter just short of full.
    const double p = std::ceil(100 * egg.data["growthLevel"].toNumber(0) / need);
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

std::string getRandomQuip(const EggPtr& egg) {
    const std::string name = egg && egg->data.isTable() ? egg->data["name"].toString("") : "";
    const std::string sickness = egg && egg->data.isTable() ? egg->data["sickness"].toString("none") : "none";
    // A sick egg gets the advice that names its illness and cure. If the sickness has no data
    // record, the code falls through to an ordinary tip.
    if (sickness != data::sicknessData::kNone) {
        Value rec = data::sicknessData::getData(sickness);
        if (rec.isTable())
            return nestara::fillPlaces(L("NESTARA_DR_SICKNESS"),
                                       {name, rec["name"].toString(sickness), L("itm_" + rec["cure"].toString(""))});
    }
    const int n = static_cast<int>(util::random(15));
    // The number is padded to two digits: 7 looks up "NESTARA_DR_TIP_07".
    return nestara::fillPlaces(L(util::formatv("NESTARA_DR_TIP_%02d", n)), {name});
}

// Falls back to 1000 when the store data has no price. The button state and the purchase each ask
// again, while the price label is set once in create().
double vaccinePrice() { return data::storedata::cost("NESTARA_DR_VACCINE_PRICE").value_or(1000); }

PopupPtr current() {
    auto d = currentDoctor().lock();
    return d && !d->closed ? d->p() : nullptr;
}

int currentTab() {
    auto d = currentDoctor().lock();
    // Unlike current(), this doesn't test closed, so it still reports the last page while the
    // state exists.
    return d ? d->currentTab : 0;
}

int pageCount() {
    auto d = currentDoctor().lock();
    return d ? static_cast<int>(d->eggs.size()) : 0;
}

bool showPage(int number) {
    auto d = currentDoctor().lock();
    if (!d || d->closed || number < 1 || number > static_cast<int>(d->eggs.size())) return false;
    updatePageForEgg(d, number);
    return true;
}

std::string childText(const std::string& name) {
    auto d = currentDoctor().lock();
    auto t = d ? d->get(name) : nullptr;
    return t ? kit::textOf(*t) : "";
}

std::string adviceText() { return childText("eggRandomTip"); }

PopupPtr create(const Value& a) {
    auto d = std::make_shared<Doctor>();
    d->eggs = listEggs();
    if (d->eggs.empty()) {
        Log::warn("nrDoctor: no egg to show");
        return nullptr;
    }
    // A shallow copy, because the entries set below would otherwise change the caller's table.
    Value args = a.isTable() ? Value(a.table()->shallowCopy()) : tbl({});
    if (args["id"].isNil()) args.set("id", kId);
    d->onComplete = args["onComplete"];
    d->callerCancel = args["cancel"]["onRelease"];
    d->callerVaccinate = args["vaccinateButton"]["onRelease"];
    // Cleared so that the template gets no onComplete; the cancel handler below is what calls the
    // saved one.
    args.set("onComplete", Value());
    args.set("host", Value());
    std::weak_ptr<Doctor> wd = d;

    // The pictures of the common sheet.
    args.set("background", nestara::commonFrame("bx_patient_file"));
    args.set("vaccinatePriceBack", nestara::commonFrame("bx_vaccine_price"));
    for (int i = 1; i <= kTabs; ++i) args.set("tab" + std::to_string(i), nestara::commonFrame("tab_patient_" + std::to_string(i)));
    args.set("vaccinatePriceText", tbl({{"text", N(Value(vaccinePrice()))}}));

    args.set("buttons", tbl({{"cancel", tbl({{"onRelease", handler([wd](const Value& ev) -> Value {
                                                    auto s = wd.lock();
                                                    if (!s) return {};
                                                    if (s->callerCancel.isFunction()) s->callerCancel.call({ev});
                                                    if (s->onComplete.isFunction()) s->onComplete.call({tbl({{"state", "cancelled"}})});
                                                    return {};
                                                })}})}}));
    auto vaccinate = handler([wd](const Value& ev) -> Value {
        auto s = wd.lock();
        return s ? onVaccinate(s, ev) : Value(false);
    });
    // Both buttons share one handler; buyService() decides from the current balance whether the
    // sale goes through, not the colour that was pressed.
    args.set("vaccinateButton", tbl({{"onRelease", vaccinate}}));
    args.set("vaccinateButtonRed", tbl({{"onRelease", vaccinate}}));
    args.set("arrowLeft", tbl({{"onRelease", handler([wd](const Value&) -> Value {
                                    if (auto s = wd.lock()) updatePageForEgg(s, s->currentTab - 1);
                                    return false;
                                })}}));
    args.set("arrowRight", tbl({{"onRelease", handler([wd](const Value&) -> Value {
                                     if (auto s = wd.lock()) updatePageForEgg(s, s->currentTab + 1);
                                     return false;
                                 })}}));
    args.set("infoButton", tbl({{"onRelease", handler([wd](const Value&) -> Value {
                                     auto s = wd.lock();
                                     if (s && s->bubble) {
                                         s->bubble->fadeIn();
                                         if (s->bubble->ui()) s->bubble->ui()->toFront();
                                     }
                                     return false;
                                 })}}));
    args.set("onFinishOpen", handler([wd](const Value&) -> Value {
                 if (auto s = wd.lock()) {
                     // Sets the on and off states again once opening is done. If this arrives
                     // while the template is still opening, d->popup is unset and currentTab is 0,
                     // so both calls change nothing.
                     setArrows(s, s->currentTab);
                     setVaccinateButton(s, s->currentTab);
                 }
                 return {};
             }));
    Value callerClose = args["onClose"];
    args.set("onClose", platform::fn([wd, callerClose](const platform::Args& x) -> Value {
                 // The caller's onClose runs before cleanup(), while the actors and the bubble
                 // still exist.
                 if (callerClose.isFunction()) callerClose.call(x);
                 if (auto s = wd.lock()) s->cleanup();
                 return {};
             }));

    auto p = openTemplate(kTemplate, args);
    if (!p) return nullptr;
    d->popup = p;
    // Wraps the state as a platform object so that it can be stored in the popup's user data. That
    // entry is the lasting owner once create() returns; without it the weak pointers would expire
    // at once.
    struct Holder : platform::Object {
        DoctorPtr d;
        const char* typeName() const override { return "nrDoctorState"; }
    };
    auto holder = std::make_shared<Holder>();
    holder->d = d;
    p->userData().set("_doctor", Value(std::static_pointer_cast<platform::Object>(holder)));
    currentDoctor() = d;

    // Meter times, once.
    auto engine = data::stats::eggtimer();
    for (const auto& egg : d->eggs) {
        Value t = tbl({});
        // Without an engine the table stays empty, and formatAndGetColor() then falls back to
        // kMaxSeconds for each meter.
        if (engine) engine->simToRed(*egg, t);
        d->times.push_back(t);
    }
    makeBubble(d);
    const int n = static_cast<int>(d->eggs.size());
    for (int i = 1; i <= kTabs; ++i) {
        auto tab = d->get("tab" + std::to_string(i));
        if (!tab) continue;
        // Must be read before the first updatePageForEgg(), which moves the tabs. Tabs beyond the
        // number of eggs are hidden; eggs beyond kTabs are reached with the arrows.
        d->tabBaseY[i - 1] = tab->y();
        tab->setVisible(i <= n);
        const int number = i;
        tab->addEventListener("touch", [wd, number](const Value& e) -> Value {
            auto s = wd.lock();
            // Acts on the end of the touch, and a touch on the tab already shown neither redraws
            // nor plays the sound.
            if (s && e["phase"].toString() == "ended" && number <= static_cast<int>(s->eggs.size()) && number != s->currentTab) {
                updatePageForEgg(s, number);
                kit::playSound("uibeep");
            }
            return true;
        });
    }
    makeGrowthMeter(d);
    // The holders only lend their positions, which can still be read while they are hidden.
    show(d->get("growthHolder"), false);
    show(d->get("eggHolder"), false);
    makePhotos(d);
    // Comes last because it needs the times, tab positions, photos and growth meter made above.
    updatePageForEgg(d, 1);
    // The shown photo's egg keeps its face alive.
    d->frame = platform::runtime().addEventListener("enterFrame", [wd](const Value&) -> Value {
        auto s = wd.lock();
        if (!s || s->closed) return {};
        const int i = s->currentTab - 1;
        // Only the actor on the current page is updated; the others stand still until their page
        // is shown.
        if (i >= 0 && i < static_cast<int>(s->actors.size()) && s->actors[i] && !s->actors[i]->destroyed()) s->actors[i]->update();
        return {};
    });
    data::models::analytics("viewdoctor");
    return p;
}

}  // namespace popups::nrDoctor
