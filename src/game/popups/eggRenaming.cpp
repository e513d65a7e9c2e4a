/*
 * Runs the two popups in which the player types a name for an egg, with a dice for random names.
 * Field text goes through `judgeName`, which cuts it, measures it and looks for characters that
 * cannot be drawn; it runs shortly after an edit and again on a tap, since a tap can come before
 * the delayed judgement. EggRenaming serves an adoption, where the caller's accept button ends it,
 * and a paid rename, where a first tap arms the confirm button and `payAndRename` takes the
 * charms. EggNaming writes the name to the egg itself. The callbacks hold these objects weakly, so
 * whoever called `create` must keep the pointer while the popup is in use.
 */
#include "game/popups/eggRenaming.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/randomNames.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/services/namedPopups.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "game/widgets/offLook.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/text/fonts.h"
#include "platform/text/utf8.h"
#include "game/addons/addonAudio.h"
#include "platform/widgets/button.h"

namespace popups {

using platform::tbl;
using platform::Value;

namespace {

// An edit is judged this many milliseconds later, and a new edit cancels the judgement still
// pending, so a quick burst is judged once, on its final text.
constexpr double kJudgeDelayMs = 10;

// Both limits are compared with UTF-8 bytes, not characters: a maximum of 16 holds sixteen plain
// letters but only eight of two bytes each.
double minName() { return data::models::tuning("minEggNameLength", 2); }
double maxName() { return data::models::tuning("maxEggNameLength", 16); }
double renameCost() { return data::models::tuning("RENAME_CHARM_COST", 5); }

void show(const platform::DisplayObjectPtr& d, bool on) {
    if (d) d->setVisible(on);
}

// The refusal line under the field names the reason: too short, or characters that cannot show.
void tellWhy(const platform::DisplayObjectPtr& d, const NameJudgement& j) {
    // The text is set only when it differs, so repeated refusals for one reason leave the line
    // alone. A valid name changes nothing here; the callers hide the line.
    if (d && !j.valid && !j.problem.empty() && kit::textOf(*d) != L(j.problem)) kit::setText(*d, L(j.problem));
}

// A button's look: off while the name may not stand. It still takes the tap, whose handler
// refuses the name with the reason under the field (an empty name refused without a word).
void enableButton(const platform::DisplayObjectPtr& d, bool on) {
    auto b = std::dynamic_pointer_cast<platform::widgets::Button>(d);
    // A missing part, or one that is not a button, is passed over, so the callers may name buttons
    // that this popup does not have.
    if (!b) return;
    popups::setStartDisabled(*b, false);
    b->setEnabled(true);
    widgets::showOff(*b, !on);
}

// The entry field: Andes 30, centred, the size of the input box's picture, inside the box.
platform::native::TextFieldPtr makeField(const PopupPtr& popup, double fontSize) {
    auto box = std::dynamic_pointer_cast<platform::Group>(popup ? popup->childNamed("inputBox") : nullptr);
    if (!box) return nullptr;
    platform::DisplayObjectPtr bg = popups::child(*box, "bg");
    // Without a picture in the box, 400 by 100 is used. The field is 20 narrower than the picture,
    // which leaves 10 free on either side.
    const double w = bg ? bg->contentWidth() : 400, h = bg ? bg->contentHeight() : 100;
    auto app = game::context();
    auto field = app ? app->newTextField(0, 0, w - 20, h, box) : platform::native::newTextField(0, 0, w - 20, h, box);
    if (!field) return nullptr;
    if (bg) field->setPosition(bg->x(), bg->y());
    field->setHasBackground(false);
    field->setFont(kit::fontAndes(), fontSize);
    field->setAlign("center");
    // Has to follow setFont, as the height is taken from the font then in use.
    field->resizeHeightToFitFont();
    field->name = "field";
    field->setVisible(false);  // shown once the popup has opened
    return field;
}

// Half the screen-origin offset + 180, kept low enough that the whole popup (420 high) shows on a
// landscape screen without a keyboard.
double defaultY() { return std::max(platform::display::content().screenOriginY() / 2 + 180, 220.0); }

void hideField(const platform::native::TextFieldPtr& field) {
    if (!field) return;
    field->setVisible(false);
    field->setAlpha(0);
    // Giving up the focus as well ends the typing; hiding the field alone would leave the focus on
    // something the player cannot see.
    platform::native::setKeyboardFocus(nullptr);
}

}  // namespace

// A character passes only if both fonts have a glyph for it, glyph 0 being the one fonts keep for
// "missing". Control characters are refused before the fonts are asked, and the plain space passes
// without asking. The fonts are resolved once, on the first call that gets that far.
bool nameFontsDraw(uint32_t cp) {
    if (cp == ' ') return true;
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return false;
    static const platform::text::FontId fonts[] = {platform::text::resolveFont("BangoPro"),
                                                   platform::text::resolveFont("AndesExtraBold")};
    for (platform::text::FontId f : fonts)
        if (platform::text::glyphFor(f, cp).glyph == 0) return false;
    return true;
}

namespace {

// The blanks a name may not consist of: ASCII white space, no-break and ideographic spaces.
size_t blankAt(const std::string& s, size_t i) {
    // Returns the length in bytes of the blank at `i`, or 0 for anything else. `i` must lie inside
    // the string; near the end `compare` looks at the bytes that are left, so a blank cut short
    // does not match.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 1;
    if (s.compare(i, 2, "\xC2\xA0") == 0) return 2;
    if (s.compare(i, 3, "\xE3\x80\x80") == 0) return 3;
    return 0;
}

// Measures from the first non-blank byte to the last, blanks in between included: "  Bo b " gives
// 6 - 2 = 4, and a text of blanks gives 0. Stepping by single bytes works because the longer
// blanks begin with bytes that never occur inside another UTF-8 character.
size_t trimmedBytes(const std::string& s) {
    size_t first = std::string::npos, lastEnd = 0;
    for (size_t i = 0; i < s.size();) {
        if (size_t n = blankAt(s, i)) {
            i += n;
            continue;
        }
        if (first == std::string::npos) first = i;
        lastEnd = ++i;
    }
    return first == std::string::npos ? 0 : lastEnd - first;
}

}  // namespace

// The order matters: the text is cut to the maximum first, then the minimum is tested on what
// remains, then the characters. `text` comes back as the field should show it, and `cut` tells the
// caller to write it back.
NameJudgement judgeName(const std::string& text, double minBytes, double maxBytes, const DrawableFn& drawable) {
    NameJudgement j;
    j.text = text;
    // A negative maximum means no limit. With 16, fifteen plain letters and a two-byte one make 17
    // bytes; the cut drops that last letter whole and leaves 15.
    if (maxBytes >= 0 && static_cast<double>(text.size()) > maxBytes) {
        j.text = util::textHelpers::cutUtf8(text, static_cast<size_t>(maxBytes));
        j.cut = true;
    }
    // A cut on a character boundary may leave fewer bytes than the minimum.
    j.valid = static_cast<double>(trimmedBytes(j.text)) >= minBytes;
    if (!j.valid) {
        j.problem = "nameTooShort";
        return j;
    }
    // The caller may bring its own test for drawable characters; otherwise the name fonts decide.
    // The reference keeps the chosen function alive to the end of this call.
    const DrawableFn& draws = drawable ? drawable : DrawableFn(nameFontsDraw);
    std::string drawn;
    for (uint32_t cp : platform::text::decodeUtf8(j.text)) {
        if (draws(cp)) platform::text::appendUtf8(drawn, cp);
        else j.problem = "nameUnsupportedCharacters";
    }
    // The name is refused even if the rest would do: "Bob" followed by a character that cannot
    // show comes back as "Bob", not valid and marked as cut. The player sees the reason, and the
    // next judgement of the cleaned text can pass.
    if (!j.problem.empty()) {
        // The field keeps only what can show, so the box never stays in it.
        j.valid = false;
        j.text = drawn;
        j.cut = true;
    }
    return j;
}

// ---- eggRenaming ----

void EggRenaming::registerNamed() {
    // The banner's hooks travel in the options ("onRenamed" with the new name, "allowInput").
    util::namedPopups::add("eggRenaming", [](const Value& args) -> Value {
        auto r = create(args);
        if (!r) return {};
        // The hooks are attached after the popup is built. That works because the handlers test
        // them when they run, not when they are made.
        if (Value f = args["onRenamed"]; f.isFunction()) r->onRenamed = [f](const std::string& name) { f.call({Value(name)}); };
        if (Value f = args["allowInput"]; f.isFunction()) r->allowInput = [f] { f.call({}); };
        return Value(r);
    });
}

std::shared_ptr<EggRenaming> EggRenaming::create(const Value& args) {
    // The object must belong to a shared_ptr before `build` runs, since `build` calls
    // shared_from_this. If the template does not open, the caller gets null.
    auto r = std::make_shared<EggRenaming>();
    r->build(args.isTable() ? args : tbl());
    return r->popup ? r : nullptr;
}

// Looks among the popup's children first and then in its button row, so callers need not know
// where the template keeps a part.
platform::DisplayObjectPtr EggRenaming::part(const std::string& name) const {
    if (!popup) return nullptr;
    if (auto d = popup->childNamed(name)) return d;
    return popup->button(name);
}

void EggRenaming::build(const Value& args) {
    auto app = game::context();
    if (app && app->audio) app->audio->loadSound("naming_dice_roll");
    adoption = args["adoption"].truthy();
    egg = args["egg"].as<data::models::modelEgg>();
    actor = args["actor"].as<comps::zaririactor>();
    auto& as = AS();
    // Remembered because typing moves the popup to the default height, and it returns here
    // afterwards. As for that default, a screen origin of 0 gives 180, which is raised to 220.
    openY_ = args["y"].isNumber() ? args["y"].toNumber() : defaultY();
    std::weak_ptr<EggRenaming> weak = std::static_pointer_cast<EggRenaming>(shared_from_this());
    // Dimmed like the other popups: undimmed, the pen's info bubble showed cut off under it.
    Value call = tbl({{"y", openY_},
                      {"x", as.w50},
                      {"transition", args["transitionType"].isString() ? args["transitionType"] : Value("fadeIn")}});
    // Passed on only when the caller gave a yes or no, so the template's own setting stands
    // otherwise.
    if (args["closeOnOutsideTap"].isBool()) call.set("closeOnOutsideTap", args["closeOnOutsideTap"]);
    if (args["title"].isTable()) call.set("title", args["title"]);
    if (adoption && args["accept"].isTable()) call.set("buttons", tbl({{"accept", args["accept"]}}));
    Value closeCallback = args["closeCallback"];
    // The field stays hidden while the popup opens and appears here, once the popup is in place.
    call.set("onFinishOpen", platform::fn([weak](const platform::Args&) -> Value {
        if (auto r = weak.lock(); r && r->field) {
            r->field->setPlaceholder(L("RENAME_EGG_PLACEHOLDER"));
            r->field->setVisible(true);
        }
        return {};
    }));
    call.set("onClose", platform::fn([weak, closeCallback](const platform::Args&) -> Value {
        auto r = weak.lock();
        if (!r) return {};
        // Stops a judgement still waiting from an edit made just before the close.
        platform::engine().timers.cancel(r->judgeTimer_);
        hideField(r->field);
        r->stopTracking();
        if (r->allowInput) r->allowInput();
        if (closeCallback.isFunction()) closeCallback.call({});
        // The charm balance is shown only for a paid rename, further down, so only that case hides
        // it again.
        if (!r->adoption)
            if (auto a = game::context(); a && a->coind) a->coind->hideBank();
        return {};
    }));
    // A tap beside the popup ends the typing and frees the actor's gaze, whether or not the popup
    // then closes.
    call.set("scrimTapCallback", platform::fn([weak](const platform::Args&) -> Value {
        auto r = weak.lock();
        if (!r) return {};
        r->stopTracking();
        platform::native::setKeyboardFocus(nullptr);
        if (r->allowInput) r->allowInput();
        // A tap beside the popup folds an armed charm button back.
        if (auto c = r->part("charmConfirm"); c && c->isVisible()) {
            show(c, false);
            show(r->part("charmNext"), true);
        }
        return {};
    }));
    popup = openTemplate("Rename", call);
    if (!popup) return;

    auto user = data::models::sessionUser();
    // This is the balance at opening, used to choose and update the buttons. payAndRename asks the
    // user again before it takes anything.
    balance = user ? user->getCharms() : 0;
    if (auto a = actor.lock()) a->trackTarget2D(as.w50, platform::display::content().screenOriginY());
    // All five parts are hidden first and then one button is brought back. At a cost of 5, a
    // player with 4 charms sees buyCharms and one with 5 sees charmNext. The name buttons start in
    // their off look, because nothing has been typed yet.
    for (const char* n : {"buyCharms", "charmConfirm", "charmNext", "accept", "tooShort"}) show(part(n), false);
    if (adoption) {
        show(part("accept"), true);
        enableButton(part("accept"), false);
    } else if (balance < renameCost()) {
        show(part("buyCharms"), true);
    } else {
        show(part("charmNext"), true);
        enableButton(part("charmNext"), false);
    }
    // The buttons' own actions (the template's close after each runs afterwards).
    Value buttons = popup->args["buttons"];
    // A button the template does not describe gets an empty table of its own, so the handlers
    // below can be set without testing for it.
    auto desc = [buttons](const std::string& name) {
        Value d = buttons[name];
        return d.isTable() ? d : Value(platform::Table::make());
    };
    if (!adoption) {
        desc("buyCharms").set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            auto r = weak.lock();
            if (!r) return {};
            r->stopTracking();
            platform::native::setKeyboardFocus(nullptr);
            auto a = game::context();
            if (!a) return {};
            if (a->coind) a->coind->hideBank();
            // The store opens from the load screen's callback, which may run later, so the game
            // context is asked for again there.
            a->showLoad([] {
                if (auto b = game::context()) b->gotoView("views.vMrZaruStore", tbl({{"category", "ccharms"}}));
            });
            return {};
        }));
        // The first of two taps: with a good name it swaps itself for charmConfirm, and nothing is
        // paid yet. With a bad one it runs the judgement, which shows the reason.
        desc("charmNext").set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            if (auto r = weak.lock(); r && !judgeName(r->text(), minName(), maxName()).valid) {
                r->judge();
            } else if (r) {
                show(r->part("charmNext"), false);
                show(r->part("charmConfirm"), true);
            }
            return Value(false);  // the popup stays open
        }));
        desc("charmConfirm").set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            if (auto r = weak.lock()) r->payAndRename();
            return {};
        }));
        if (app && app->coind) app->coind->showBank(false);
    }
    if (adoption) {
        // The caller's handler is read before it is replaced, or the new one would end up calling
        // itself. For a good name its answer is passed back, so the caller still decides whether
        // the popup closes.
        Value accept = desc("accept"), given = accept["onRelease"];
        accept.set("onRelease", platform::fn([weak, given](const platform::Args& a) -> Value {
            auto r = weak.lock();
            if (r && !judgeName(r->text(), minName(), maxName()).valid) {
                r->judge();
                return Value(false);  // refused with the reason; the popup stays open
            }
            return given.isFunction() ? given.call(a) : Value();
        }));
    }
    // The dice is a top-level child: its description is the template's own.
    if (popup->args["randomName"].isTable())
        popup->args["randomName"].set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            if (auto r = weak.lock()) r->rollDice();
            return Value(false);
        }));

    // Made only now, because it goes into the input box that the opened template brings.
    field = makeField(popup, 30);
    if (field) {
        field->addEventListener("userInput", [weak](const Value& e) -> Value {
            auto r = weak.lock();
            if (!r || !r->popup) return {};
            const std::string phase = e["phase"].toString("");
            auto& as2 = AS();
            // The popup goes to the default height while the player types and back to its opening
            // height when the typing ends.
            if (phase == "began") r->popup->setPosition(as2.w50, defaultY());
            else if (phase == "ended" || phase == "submitted") r->popup->setPosition(as2.w50, r->openY_);
            else if (phase == "editing") {
                platform::engine().timers.cancel(r->judgeTimer_);
                std::weak_ptr<EggRenaming> w2 = r;
                r->judgeTimer_ = platform::engine().timers.performWithDelay(kJudgeDelayMs, [w2](const Value&) {
                    if (auto r2 = w2.lock()) r2->judge();
                });
            }
            return {};
        });
    }
}

void EggRenaming::setButton(const std::string& name, bool enabled) { enableButton(part(name), enabled); }

void EggRenaming::judge() {
    if (!field || !popup || popup->destroyed) return;
    NameJudgement j = judgeName(field->text(), minName(), maxName());
    // Written back only when the judgement changed the text, so ordinary typing is not disturbed.
    if (j.cut) field->setText(j.text);
    tellWhy(part("tooShort"), j);
    if (j.valid) {
        show(part("tooShort"), false);
        setButton("charmNext", true);
        setButton("accept", true);
        return;
    }
    show(part("tooShort"), true);
    // With too few charms buyCharms stands in this place, so the two charm buttons are left alone.
    // Otherwise a confirm button that was already armed turns back into charmNext, and the bad
    // name cannot be confirmed.
    if (balance >= renameCost()) {
        if (auto c = part("charmConfirm"); c && c->isVisible()) {
            show(c, false);
            show(part("charmNext"), true);
        }
        setButton("charmNext", false);
    }
    setButton("accept", false);
}

// The drawn name is not judged here, and the buttons come on at once. The button handlers judge
// the field again before they use it.
void EggRenaming::rollDice() {
    if (!field) return;
    field->setText(data::randomNames::getName());
    show(part("tooShort"), false);
    setButton("charmNext", true);
    setButton("accept", true);
}

void EggRenaming::stopTracking() {
    // The actor is held weakly, so it may have left the scene before the popup closes; an empty
    // target ends the tracking.
    if (auto a = actor.lock()) a->trackTarget(Value());
}

void EggRenaming::payAndRename() {
    auto user = data::models::sessionUser();
    // An adoption does not pay here: its name goes through the caller's accept handler.
    if (!user || !egg || adoption) return;
    const std::string newName = text();
    // A tap before the edit was judged: a name that may not stand pays nothing.
    if (!judgeName(newName, minName(), maxName()).valid) {
        judge();
        return;
    }
    const double cost = renameCost();
    // The button only shows with enough charms; a balance spent elsewhere meanwhile pays nothing.
    if (user->getCharms() < cost) {
        Log::warn("eggRenaming: {} charms no longer cover the rename ({}); nothing paid", user->getCharms(), cost);
        return;
    }
    // Every refusal lies above this line. The charge is saved before the egg is touched, and the
    // purchase event below therefore reports the balance after paying.
    user->adjustCharms(tbl({{"charms", -cost}}));
    user->save(true);
    auto app = game::context();
    if (app)
        app->AT("purchase", tbl({{"item", "rename"},
                                 {"cost", cost},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    // The old name is read before the egg is changed, since both the list of past names and the
    // activity feed need it. An unchanged name adds nothing to either and sends no event.
    const std::string oldName = egg->data["name"].toString("");
    if (newName != oldName) {
        egg->addPastName(oldName);
        egg->addToActivityFeed(Value(data::models::tuning("MP_ACTIVITY_RENAME", 9)), platform::arr({oldName, newName}));
        egg->data.set("name", newName);
        egg->dirty = true;
        egg->save();
        if (app) app->AT("renameegg", tbl({{"multiplayer", egg->data["isMultiplayer"].truthy() ? 1 : 0}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggRenamed"}, {"egg", Value(egg)}}));
    }
    // Called last, so the listener finds the egg already saved under its new name.
    if (onRenamed) onRenamed(newName);
}

// ---- eggNaming ----

std::shared_ptr<EggNaming> EggNaming::create(const Value& args) {
    auto n = std::make_shared<EggNaming>();
    n->egg = args["egg"].as<data::models::modelEgg>();
    n->actor = args["actor"].as<comps::zaririactor>();
    std::weak_ptr<EggNaming> weak = n;
    auto& as = AS();
    // Dimmed like the other popups: undimmed, the pen's info bubble showed cut off under it.
    Value call = tbl({{"x", as.w50}, {"y", as.content.height / 4}, {"closeOnOutsideTap", false}});
    call.set("onFinishOpen", platform::fn([weak](const platform::Args&) -> Value {
        if (auto r = weak.lock(); r && r->field) {
            r->field->setPlaceholder(L("RENAME_EGG_PLACEHOLDER"));
            r->field->setVisible(true);
        }
        return {};
    }));
    call.set("onClose", platform::fn([weak](const platform::Args&) -> Value {
        if (auto r = weak.lock()) {
            platform::engine().timers.cancel(r->judgeTimer_);
            hideField(r->field);
        }
        return {};
    }));
    n->popup = openTemplate("Name", call);
    if (!n->popup) return nullptr;
    // The button starts in its off look because the field is empty; the first good name or a roll
    // of the dice turns it on.
    enableButton(n->popup->button("continue"), false);
    n->popup->args["buttons"]["continue"].set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
        auto r = weak.lock();
        if (!r) return {};
        // A name that may not stand keeps the popup open and shows why. Without an egg or a field
        // there is nothing to write, and the popup simply closes.
        if (r->egg && r->field) {
            if (!judgeName(r->field->text(), minName(), maxName()).valid) {
                r->judge();
                return Value(false);  // refused with the reason; the popup stays open
            }
            // The egg is marked as changed but not saved here, unlike in payAndRename.
            r->egg->data.set("name", r->field->text());
            r->egg->dirty = true;
        }
        if (auto a = r->actor.lock()) a->trackTarget(Value());
        platform::native::setKeyboardFocus(nullptr);
        return {};
    }));
    if (n->popup->args["randomName"].isTable())
        n->popup->args["randomName"].set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            if (auto r = weak.lock()) r->rollDice();
            return Value(false);
        }));
    n->field = makeField(n->popup, 30);
    if (n->field)
        n->field->addEventListener("userInput", [weak](const Value& e) -> Value {
            auto r = weak.lock();
            // Only edits matter here; this popup does not move when typing begins or ends.
            if (!r || e["phase"].toString("") != "editing") return {};
            platform::engine().timers.cancel(r->judgeTimer_);
            std::weak_ptr<EggNaming> w2 = r;
            r->judgeTimer_ = platform::engine().timers.performWithDelay(kJudgeDelayMs, [w2](const Value&) {
                if (auto r2 = w2.lock()) r2->judge();
            });
            return {};
        });
    return n;
}

void EggNaming::judge() {
    if (!field || !popup || popup->destroyed) return;
    NameJudgement j = judgeName(field->text(), minName(), maxName());
    if (j.cut) field->setText(j.text);
    tellWhy(popup->childNamed("tooShort"), j);
    // With a single button and no charms involved, the verdict goes straight to the refusal line
    // and the button.
    show(popup->childNamed("tooShort"), !j.valid);
    enableButton(popup->button("continue"), j.valid);
}

void EggNaming::rollDice() {
    if (!field) return;
    // As in the rename popup, the drawn name is judged when continue is tapped.
    field->setText(data::randomNames::getName());
    show(popup->childNamed("tooShort"), false);
    enableButton(popup->button("continue"), true);
}

}  // namespace popups
