/*
 * Builds and runs the form where a player picks a user name, an email address, a birthday, an
 * avatar and marketing consent. The body is laid out once from the session's kept answers and the
 * user's data, and after that listeners holding weak pointers drive it. Keyboard events slide the
 * whole form and swap placeholders, and the birthday picker writes its choice back only when it
 * closes. Each button press passes through the dialog's own handler, which validates on OK before
 * calling the caller's function. Leaving for the avatar list stores the answers in the session so
 * that the next form built can take them up again.
 */
#include "game/comps/dialogs/dialogSocialRegistration.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/data/icons.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/profanityfilter.h"
#include "game/util/textHelpers.h"
#include "game/widgets/pickerSheet.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/native/textfield.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

const platform::Color kFieldColor{49 / 255.0, 47 / 255.0, 117 / 255.0, 1};
const platform::Color kErrorColor{228 / 255.0, 32 / 255.0, 32 / 255.0, 1};
const platform::Color kTitleColor{99 / 255.0, 74 / 255.0, 52 / 255.0, 1};
// The height, in the form's coordinates, towards which a field being edited is lifted.
constexpr double kSlideLine = 110;
// Matched anywhere inside the lower-cased name, so entries here must be lower case themselves:
// "MyVtg7" becomes "myvtg7" and is refused because of "vtg".
constexpr const char* kRestricted[] = {"nestara", "vantorel", "zariri", "vtg"};

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 text can give where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The fraction is dropped before the range is applied: with limits 1 and 12, 12.9 gives 12, 0
// gives 1 and 40 gives 12.
int clampInt(double v, int lo, int hi) { return std::max(lo, std::min(hi, static_cast<int>(v))); }

platform::TextObjectPtr label(const platform::GroupPtr& parent, const std::string& text, double size,
                              const platform::Color& color) {
    platform::TextOptions to;
    to.text = text;
    to.font = popups::kit::fontAndesExtraBold();
    to.fontSize = size;
    auto t = platform::display::newText(parent, to);
    t->setFillColor(color);
    return t;
}

// Writes the field's raw text, or an empty string when there is no field, into the caller's
// scratch value and returns a reference to it, so the result lasts only as long as scratch and
// changes with its next use.
Value& fieldText(const platform::native::TextFieldPtr& f, Value& scratch) {
    scratch = Value(f ? f->text() : std::string());
    return scratch;
}

}  // namespace

// Trims spaces at both ends and leaves inner ones: "  ab c " has its first letter at 2 and its
// last at 5, so four characters, "ab c", are kept. Tabs and other white space stay. Text made of
// spaces alone gives an empty string.
std::string dialogSocialRegistration::cleanTextInput(const std::string& text) {
    size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

// The month's short name in the game's language (the C library's would be English whatever it is).
std::string dialogSocialRegistration::monthLabel(int month) {
    // The number is clamped first, so the key built is always one of the twelve: 0 asks for month
    // 1 and 13 for month 12.
    return L("NESTARA_REG_MONTH_" + std::to_string(clampInt(month, 1, 12)));
}

// Returns the localisation key of the first rule broken, or an empty string when the name passes;
// the caller translates it. The placeholder flag comes first, since the field's text is then the
// prompt and not an answer. Length is counted in bytes, so the later test for letters and digits
// is what judges accented text.
std::string dialogSocialRegistration::userNameError(const std::string& name, bool placeholder) {
    if (placeholder || name.size() < 3) return "NESTARA_REG_ERROR_SHORT_NAME";
    if (util::profanityfilter::checkWord(lower(name))) return "NESTARA_REG_ERROR_PROFANITY";
    if (!util::textHelpers::isAlphaNumericOnly(name)) return "NESTARA_REG_ERROR_ALPHANUMERIC_ONLY";
    const std::string low = lower(name);
    for (const char* w : kRestricted)
        if (low.find(w) != std::string::npos) return "nrErrUsernameRestricted";
    return "";
}

// The getters trim at the moment of reading and leave the field's own text alone; a missing field
// reads as empty.
std::string dialogSocialRegistration::getUserName() const { return cleanTextInput(txtUsername ? txtUsername->text() : ""); }
std::string dialogSocialRegistration::getEmail() const { return cleanTextInput(txtEmail ? txtEmail->text() : ""); }
// A number rather than a boolean, because the kept answer is tested as a number when the form is
// rebuilt.
int dialogSocialRegistration::getMarketingOk() const { return marketingCheckBox && marketingCheckBox->isOn() ? 1 : 0; }

// Takes the answers as they stand, without checking them. The birthday is the last one committed,
// so a choice still turning in an open picker is not in it.
platform::Value dialogSocialRegistration::answers() const {
    return platform::tbl({{"userName", getUserName()},
                          {"email", getEmail()},
                          {"birthMonth", getBirthMonth()},
                          {"birthDay", getBirthDay()},
                          {"marketingOk", getMarketingOk()},
                          {"avatarIcon", getAvatarIcon()}});
}

void dialogSocialRegistration::showInput() {
    for (auto& f : {txtUsername, txtEmail})
        if (f) f->setVisible(true);
}

void dialogSocialRegistration::hideInput() {
    for (auto& f : {txtUsername, txtEmail})
        if (f) f->setVisible(false);
}

platform::widgets::SwitchPtr dialogSocialRegistration::createCheckbox(const Value& options) {
    auto sheet = platform::display::newImageSheet(
        "art/global_assets/buttons/btn_check.png",
        tbl({{"width", CHECK_WIDTH}, {"height", CHECK_HEIGHT}, {"numFrames", CHECK_FRAME_COUNT}}));
    Value o = tbl({{"style", "checkbox"},
                   {"parent", options["parent"]},
                   {"x", options["x"].toNumber(0)},
                   {"y", options["y"].toNumber(0)},
                   {"width", CHECK_WIDTH},
                   {"height", CHECK_HEIGHT},
                   {"frameOff", 1},
                   {"frameOn", 2},
                   {"initialSwitchState", options["initialSwitchState"].truthy()},
                   {"onRelease", options["onRelease"]}});
    // The sheet is passed on only if it loaded; otherwise the switch is made from the remaining
    // options.
    if (sheet) o.set("sheet", Value(sheet));
    return popups::kit::makeSwitch(o);
}

platform::native::TextFieldPtr dialogSocialRegistration::createTextInput(double x, double y, double width, double height,
                                                                         double fontSize, const platform::Color& color) {
    auto app = game::context();
    auto f = app ? app->newTextField(x, y, width, height, gui) : platform::native::newTextField(x, y, width, height, gui);
    f->setFont(popups::kit::fontAndesExtraBold(), fontSize);
    f->setTextColor(color);
    f->setHasBackground(true);
    f->setAlign("center");
    return f;
}

void dialogSocialRegistration::init(const Value& options) {
    name = "socialRegistrationDialog";
    userfn = options["fn"];
    avatarBackCallback = options["avatarBackCallback"];
    coppa = data::models::tuning("REGISTRATION_COPPA_CHECK", 0) != 0;
    // The handler holds the dialog weakly, so the callback neither keeps it alive nor touches it
    // after it is destroyed. Arguments not supplied reach buttonHandler as empty values.
    std::weak_ptr<dialogSocialRegistration> weak = std::static_pointer_cast<dialogSocialRegistration>(shared_from_this());
    // Every press goes through the handler first, the back key's press of Cancel included.
    Value handler = platform::fn([weak](const platform::Args& a) -> Value {
        auto d = weak.lock();
        if (!d || d->destroyed()) return {};
        auto at = [&](size_t i) { return i < a.size() ? a[i] : Value(); };
        return d->buttonHandler(at(0), at(1), at(2), at(3));
    });
    // The base gets our handler in place of the caller's function, which is called from
    // buttonHandler alone, after its checks.
    dialogBase::init(tbl({{"parent", options["parent"]}, {"fn", handler}}));
}

bool dialogSocialRegistration::createBody(const Value&) {
    auto& as = AS();
    auto& content = platform::display::content();
    const double oy = content.screenOriginY();
    auto user = data::models::sessionUser();
    Value reg = data::models::appSession()["profileReg"];
    std::weak_ptr<dialogSocialRegistration> weak = std::static_pointer_cast<dialogSocialRegistration>(shared_from_this());

    // 2. The wooden panel; it is larger than the screen, so the edges used below stay 20 inside it.
    panel = platform::display::newImage(gui, "art/global_assets/misc_panels/bg_wood.png");
    panel->name = "panel";
    panel->setPosition(as.w50, as.h50 + oy / 2);
    dbg = panel;
    calcBGDimensions(panel);
    // Edges of -38 and 1062 on a screen 1024 wide become 20 and 1004, which makes dw 984. The
    // birthday row starts from this left edge, so it must be narrowed before the rows are built.
    left = std::max(left, 20.0);
    right = std::min(right, as.width - 20);
    top = std::max(top, 20.0);
    bottom = std::min(bottom, as.height - 20);
    dw = right - left;
    dh = bottom - top;
    panel->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        return d ? Value(d->touch(e)) : Value(true);
    });

    // 1. The avatar: the player's, else the first icon of a creature hatched, else the first.
    Value nestara = user ? user->data["nestara"] : Value();
    // A user without this table gets an empty one, so that the avatar chosen below has somewhere
    // to be stored.
    if (user && !nestara.isTable()) {
        user->data.set("nestara", tbl({}));
        nestara = user->data["nestara"];
    }
    // Zero stands for no avatar chosen yet and starts the search below.
    avatarIcon = nestara.isTable() ? nestara["avatarIcon"].toNumber(0) : 0;
    if (avatarIcon == 0) {
        avatarIcon = 1;
        Value hatched = user ? user->data.path("encyc.hatchedeggs") : Value();
        // The first avatar, in the list's order, of a creature the player has hatched.
        int best = 0;
        if (hatched.isTable())
            hatched.table()->forEach([&](const Value& k, const Value&) {
                // Keys that are not strings, and creatures without an avatar, count as 0 and are
                // passed over. The smallest number wins whatever order the table is walked in:
                // avatars 7, 3 and 5 give 3.
                const int a = k.isString() ? data::icons::avatarForCreature(k.str()) : 0;
                if (a > 0 && (best == 0 || a < best)) best = a;
            });
        if (best > 0) avatarIcon = best;
        if (nestara.isTable()) nestara.set("avatarIcon", avatarIcon);
        if (user) user->dirty = true;
    }
    // The panel's top edge is off the screen: the title stands near the screen's top, the rows under it.
    const double blockTop = top + 90;
    avatarFrame = platform::display::newImage(gui, "art/nestara/btn_profile.png");
    avatarFrame->name = "avatarFrame";
    // Created without a parent only to learn the box's size, which the centring needs before the
    // real boxes exist, then removed.
    auto nameBoxProbe = platform::display::newImage(nullptr, "art/global_assets/misc_panels/bx_text_large.png");
    const double fw = avatarFrame->width(), fh = avatarFrame->height();
    const double boxW = nameBoxProbe->width(), boxH = nameBoxProbe->height();
    nameBoxProbe->removeSelf();
    // Frame, a gap of 32 and box are centred as one block. With a frame 160 wide, a box of 400 and
    // the screen's middle at 512, the block is 592 wide, starts at 216, and the box's centre falls
    // at 608.
    const double blockW = fw + 32 + boxW;
    const double blockLeft = as.w50 - blockW / 2;
    avatarFrame->setPosition(blockLeft + fw / 2, blockTop + fh / 2);
    Value info = data::icons::getAvatarInfo(Value(avatarIcon));
    std::string img = info["def"]["img"].toString("");
    auto pic = platform::display::newImage(gui, img.empty() ? std::string("art/missing.png") : img);
    pic->name = "avatar";
    const double pw = pic->width(), ph = pic->height();
    if (pw > 0 && ph > 0) {
        // The side with less room to spare sets the scale and then fills 0.8 of the frame. A
        // picture 80 by 50 in a frame 100 by 100 spares 20 across and 50 down, so the width
        // decides and the scale is 0.8 * 100 / 80 = 1. The test above keeps an empty picture from
        // dividing by zero.
        const double s = (fw - pw < fh - ph) ? 0.8 * fw / pw : 0.8 * fh / ph;
        pic->setScale(s, s);
    }
    pic->setPosition(avatarFrame->x(), avatarFrame->y());
    avatar = pic;

    // 3. Name and address boxes with their fields and error lines.
    const double boxX = blockLeft + fw + 32 + boxW / 2;
    // Builds one box with its field and hidden error line, storing the last two through the
    // references given. It captures the locals by reference, which holds because it is called only
    // within createBody; the listener inside outlives that and so captures weak pointers instead.
    auto makeRow = [&](double centreY, const char* placeholderKey, const Value& kept, platform::native::TextFieldPtr& field,
                       platform::TextObjectPtr& error, const char* fieldName) {
        auto box = platform::display::newImage(gui, "art/global_assets/misc_panels/bx_text_large.png");
        box->setPosition(boxX, centreY);
        field = createTextInput(boxX, centreY, boxW - 16, boxH - 16, 30, kFieldColor);
        field->setHasBackground(false);
        field->setAlign("left");
        field->name = fieldName;
        const std::string placeholder = L(placeholderKey);
        field->userData().set("defaultText", placeholder);
        // The answers kept by avatarTapped hold the field's raw text, which may be the placeholder
        // itself. Such text is recognised here and marked as default again, so that it is cleared
        // on the first edit and refused on OK.
        const bool useKept = kept.isString() && !kept.str().empty() && kept.str() != placeholder;
        field->setText(useKept ? kept.str() : placeholder);
        field->userData().set("hasDefaultText", !useKept);
        std::weak_ptr<platform::native::TextField> wf = field;
        field->addEventListener("userInput", [weak, wf](const Value& e) -> Value {
            auto d = weak.lock();
            auto f = wf.lock();
            if (d && f && !d->destroyed()) d->userInput(f, e);
            return true;
        });
        error = label(gui, "", 20, kErrorColor);
        error->setAnchorX(0);
        error->setPosition(boxX - boxW / 2, centreY + boxH / 2 + 12);
        error->setVisible(false);
    };
    // The first box lines up with the top of the avatar frame and the second with its bottom, so
    // the two rows span the frame's height.
    makeRow(blockTop + boxH / 2, "dlgSocialRegistrationDefUsername", reg["userName"], txtUsername, txtErrorUsername, "username");
    makeRow(blockTop + fh - boxH / 2, "dlgSocialRegistrationDefEMail", reg["email"], txtEmail, txtErrorEmail, "email");
    txtEmail->setInputType("email");
    // The address has a single message, set once here; the name's depends on the rule broken and
    // is set in buttonHandler.
    txtErrorEmail->setText(L("NESTARA_REG_ERROR_EMAIL"));

    // 5. Title and the buttons, Cancel left and OK right.
    createTitleText(Value(L("dlgSocialRegistrationTitle")), kTitleColor);
    moveTitle(std::nullopt, 44 + oy);
    createButtons(platform::arr({"cancel", "ok"}), 200, -25);
    // Must follow createButtons, because setOkEnabled works by searching the buttons already made.
    if (coppa) setOkEnabled(false);

    // 6. The birth date kept, clamped.
    birthMonth = reg["birthMonth"].isNumber() ? clampInt(reg["birthMonth"].toNumber(), 1, 12) : 1;
    birthDay = reg["birthDay"].isNumber() ? clampInt(reg["birthDay"].toNumber(), 1, daysInMonth[birthMonth - 1]) : 1;
    buildBirthdayRow(blockTop + fh + 32);

    // 8. Marketing, 16 under the birthday box.
    const double markY = birthdayBox->y() + birthdayBox->height() / 2 + 16 + CHECK_HEIGHT / 2.0;
    auto markLabel = label(gui, L("NESTARA_REG_MARKETING_EMAIL"), 30, kFieldColor);
    const double rowW = CHECK_WIDTH + 8 + markLabel->width();
    // Without a kept answer the box starts ticked; a kept 0 leaves it clear.
    const bool marketing = !reg["marketingOk"].isNumber() || reg["marketingOk"].toNumber() == 1;
    marketingCheckBox = createCheckbox(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                            {"x", as.w50 - rowW / 2 + CHECK_WIDTH / 2.0},
                                            {"y", markY},
                                            {"initialSwitchState", marketing}}));
    if (marketingCheckBox) marketingCheckBox->name = "marketing";
    markLabel->setAnchorX(0);
    markLabel->setPosition(as.w50 - rowW / 2 + CHECK_WIDTH + 8, markY);

    // 9. The age row, 32 right of the birthday box, never ticked at the start.
    if (coppa) {
        const double x = birthdayBox->x() + birthdayBox->width() / 2 + 32 + CHECK_WIDTH / 2.0;
        isOfAgeCheckBox = createCheckbox(
            tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                 {"x", x},
                 {"y", birthdayBox->y()},
                 {"initialSwitchState", false},
                 {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                      auto d = weak.lock();
                      if (!d || d->destroyed() || !d->isOfAgeCheckBox) return {};
                      // OK follows the box both ways: clearing it disables the button again. The
                      // age answer is not among those kept for the avatar list, so it has to be
                      // given again on return.
                      d->isOfAge = d->isOfAgeCheckBox->isOn();
                      d->setOkEnabled(d->isOfAge);
                      return {};
                  })}}));
        if (isOfAgeCheckBox) isOfAgeCheckBox->name = "isOfAge";
        auto ageLabel = label(gui, L("NESTARA_REG_13"), 30, kFieldColor);
        ageLabel->setAnchorX(0);
        ageLabel->setPosition(x + CHECK_WIDTH / 2.0 + 8, birthdayBox->y());
        // A tap on its words ticks the box too (the box stands wherever the birthday's words end).
        ageLabel->addEventListener("touch", [weak](const Value& e) -> Value {
            auto d = weak.lock();
            if (!d || d->destroyed() || !d->isOfAgeCheckBox) return false;
            if (e["phase"].toString("") == "ended") {
                d->isOfAgeCheckBox->setState(!d->isOfAgeCheckBox->isOn());
                d->isOfAge = d->isOfAgeCheckBox->isOn();
                d->setOkEnabled(d->isOfAge);
            }
            return true;
        });
    }

    // 10. A catcher over everything: a touch outside the open picker closes it first, then goes on.
    catcher = platform::display::newGroup(gui);
    catcher->name = "catcher";
    auto r = platform::display::newRect(catcher, as.w50, as.h50, content.actualContentWidth(), content.actualContentHeight());
    // The rectangle is fully transparent but marked hit-testable so that it still receives
    // touches. Its listener returns false on each path, letting the touch go on to whatever lies
    // beneath.
    r->setFillColor(0, 0, 0, 0);
    r->setHitTestable(true);
    r->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        if (!d || d->destroyed() || !d->pickerBirthday || !d->pickerBirthday->isVisible()) return false;
        if (e["phase"].toString("") != "began") return false;
        auto b = d->pickerBirthday->contentBounds();
        const double x = e["x"].toNumber(), y = e["y"].toNumber();
        if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) return false;
        d->closePickerBirthday();
        return false;
    });
    // The catcher was added last and so lies above the picker; raising the picker puts its wheels
    // on top again.
    if (pickerBirthday) pickerBirthday->toFront();

    // The avatar's tap.
    avatar->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        if (d && !d->destroyed() && e["phase"].toString("") == "ended") d->avatarTapped();
        return true;
    });
    // The kept answers serve one rebuild only. They are cleared after the last read of reg, so a
    // form opened later starts with none unless avatarTapped stores them anew.
    data::models::appSession().set("profileReg", Value());
    return true;
}

void dialogSocialRegistration::buildBirthdayRow(double boxTop) {
    auto probe = platform::display::newImage(nullptr, "art/global_assets/misc_panels/bx_text_small.png");
    const double bw = probe->width(), bh = probe->height();
    probe->removeSelf();
    const double y = boxTop + bh / 2;
    auto text = label(gui, L("NESTARA_REG_BIRTHDAY"), 30, kFieldColor);
    text->setAnchorX(0);
    text->setPosition(left + bw / 2, y);
    birthdayBox = platform::display::newImage(gui, "art/global_assets/misc_panels/bx_text_small.png");
    birthdayBox->name = "birthdayBox";
    birthdayBox->setPosition(left + bw / 2 + text->width() + 32 + bw / 2, y);
    birthdayText = label(gui, "", 30, kFieldColor);
    birthdayText->name = "birthdayText";
    birthdayText->setPosition(birthdayBox->x(), y);
    auto info = platform::display::newImage(gui, "art/menus/adoption/btn_more_info.png");
    // The button sits 10 inside the box's lower right corner; its left edge is the limit for the
    // date placed next.
    info->setPosition(birthdayBox->x() + bw / 2 - 10 - info->width() / 2, y + bh / 2 - 10 - info->height() / 2);
    // The date stands in the part of the box the info button leaves free, clear of the frame.
    birthdayText->setPosition((birthdayBox->x() - bw / 2 + info->x() - info->width() / 2) / 2, y);
    // With a box 200 wide centred at 300 and a button 40 wide, the button spans 350 to 390. The
    // date is centred at (200 + 350) / 2 = 275 and its room is 350 - 200 - 16 = 134, which leaves
    // 8 free on either side.
    dateRoom = info->x() - info->width() / 2 - (birthdayBox->x() - bw / 2) - 16;
    showBirthday();
    std::weak_ptr<dialogSocialRegistration> weak = std::static_pointer_cast<dialogSocialRegistration>(shared_from_this());
    birthdayBox->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        return d ? Value(d->touch(e)) : Value(true);
    });

    Value months = tbl({}), days = tbl({});
    for (int m = 1; m <= 12; ++m) months.set(m, monthLabel(m));
    // The day column offers 31 days whatever the month, and closePickerBirthday cuts a day the
    // month does not have.
    for (int dd = 1; dd <= 31; ++dd) days.set(dd, std::to_string(dd));
    Value o = tbl({{"columns", platform::arr({tbl({{"labels", months}, {"width", 140}, {"startIndex", birthMonth}, {"align", "center"}}),
                                              tbl({{"labels", days}, {"width", 140}, {"startIndex", birthDay}, {"align", "center"}})})},
                   {"font", popups::kit::fontAndesExtraBold()},
                   {"fontSize", 25},
                   {"fontColor", platform::arr({kFieldColor.r, kFieldColor.g, kFieldColor.b, 0.5})},
                   {"fontColorSelected", platform::arr({kFieldColor.r, kFieldColor.g, kFieldColor.b, 1})},
                   {"columnColor", platform::arr({0, 0, 0, 0})},
                   {"parent", Value(std::static_pointer_cast<platform::Object>(gui))}});
    widgets::setPickerWheelSheet(o, "art/nestara/online/bx_wheelpicker_date");
    pickerBirthday = platform::widgets::PickerWheel::create(o);
    if (pickerBirthday) {
        pickerBirthday->name = "pickerBirthday";
        pickerBirthday->setPosition(birthdayBox->x(), birthdayBox->y());
        pickerBirthday->setVisible(false);
    }
}

void dialogSocialRegistration::showBirthday() {
    // The language's order of month and day ("Jan 1", "1. Jan", "1月1日").
    if (!birthdayText) return;
    birthdayText->setText(util::formatv(L("NESTARA_REG_BIRTHDAY_DATE"), monthLabel(birthMonth), std::to_string(birthDay)));
    // A long date (Korean's "10월 28일") is set smaller to keep to its room.
    const double w = birthdayText->width(), s = dateRoom > 0 && w > dateRoom ? dateRoom / w : 1;
    birthdayText->setScale(s, s);
}

// The one place where the picker's choice becomes the birthday. A hidden picker returns at once,
// so callers need not check whether it is open.
void dialogSocialRegistration::closePickerBirthday() {
    if (!pickerBirthday || !pickerBirthday->isVisible()) return;
    pickerBirthday->setVisible(false);
    const int m = clampInt(pickerBirthday->selectedRow(1), 1, 12);
    const int d = std::max(1, pickerBirthday->selectedRow(2));
    birthMonth = m;
    // Column 1 is the month and column 2 the day. Day 31 with month 4 is lowered to the fourth
    // entry of daysInMonth; the wheel itself is not turned back.
    birthDay = std::min(d, daysInMonth[m - 1]);
    showBirthday();
}

// Shared by the panel and the birthday box. The picker opens only when a touch both began and
// ended on the box, so a finger that slid there from the panel does nothing. Returning true keeps
// touches from passing through the dialog.
bool dialogSocialRegistration::touch(const Value& event) {
    const std::string phase = event["phase"].toString("");
    auto target = event["target"].as<platform::DisplayObject>();
    if (phase == "began") {
        // Kept for comparison only and never dereferenced, so it does no harm if the object goes
        // away meanwhile.
        touchObj_ = target.get();
    } else if (phase == "ended") {
        if (target && target.get() == touchObj_ && target == birthdayBox && pickerBirthday) {
            pickerBirthday->setVisible(true);
            pickerBirthday->toFront();
            platform::native::setKeyboardFocus(nullptr);
        }
        touchObj_ = nullptr;
    }
    return true;
}

void dialogSocialRegistration::slideTo(double y, double delayMs) {
    // One slide at a time: a lift still waiting out its delay would otherwise start after a later
    // call had sent the form home.
    if (guiTrans_) platform::engine().transitions.cancel(guiTrans_);
    platform::TransitionOptions o;
    o.time = 300;
    o.delay = delayMs;
    guiTrans_ = platform::engine().transitions.to(gui, {{"y", y}}, o);
}

// How far the form can rise before its highest visible part reaches the screen's top. The group's
// own offset is taken out, so the answer is the same in mid-slide: a banner seen at 30 while the
// group is at -20 counts as 50. With nothing visible the minimum stays infinite and the result is
// 0.
double dialogSocialRegistration::formRoomAbove() const {
    double top = std::numeric_limits<double>::infinity();
    const std::initializer_list<platform::DisplayObjectPtr> parts{banner ? banner->ui : nullptr, avatarFrame, txtUsername};
    for (const auto& o : parts)
        if (o && o->isVisible()) top = std::min(top, o->contentBounds().yMin - gui->y());
    return std::isfinite(top) ? std::max(0.0, top - AS().screen.top) : 0;
}

// Handles the keyboard events of both fields. The hasDefaultText flag, not the text, says whether
// the prompt is showing, so it has to change together with the text at each swap.
void dialogSocialRegistration::userInput(const platform::native::TextFieldPtr& field, const Value& event) {
    const std::string phase = event["phase"].toString("");
    if (phase == "began") {
        closePickerBirthday();
        if (field->userData()["hasDefaultText"].truthy()) {
            field->setText("");
            field->userData().set("hasDefaultText", false);
        }
        // Up towards the line, but never further than the form's top stays on the screen: the
        // title and the name box stay in sight and every control under the finger where it is drawn.
        const double lift = std::min(field->y() - kSlideLine, formRoomAbove());
        if (field->y() + gui->y() >= kSlideLine && lift > 0) slideTo(-lift, 500);
    } else if (phase == "ended") {
        if (field->text().empty()) {
            field->setText(field->userData()["defaultText"].toString(""));
            field->userData().set("hasDefaultText", true);
        }
        slideTo(0, 0);
        // Only its own focus: a tap on the other field has given that one the focus already.
        if (platform::native::keyboardFocus() == field) platform::native::setKeyboardFocus(nullptr);
    } else if (phase == "submitted") {
        slideTo(0, 0);
        if (platform::native::keyboardFocus() == field) platform::native::setKeyboardFocus(nullptr);
    }
    // The field keeps at most its byte limit, cut between whole characters.
    const size_t limit = field == txtEmail ? maxEmailLength : maxUserNameLength;
    if (field->text().size() > limit) field->setText(util::textHelpers::cutUtf8(field->text(), limit));
}

void dialogSocialRegistration::setOkEnabled(bool on) {
    for (auto& b : buttons) {
        if (!b || b->key != "ok") continue;
        b->setEnabled(on);
        const double d = on ? 1 : popups::kit::tuning("BUTTON_PRESS_DARKENING");
        // The same factor on all three channels: full brightness when enabled, the tuned darkening
        // when not.
        b->setFillColor(d, d, d);
    }
}

// On OK both fields are checked before returning, so both messages can show at once. A failed
// check returns false and the caller's function is not called; any other key goes straight to it,
// and its result is passed back.
Value dialogSocialRegistration::buttonHandler(const Value& id, const Value& key, const Value& dialog, const Value& button) {
    const std::string k = key.toString("");
    bool nameFails = false, emailFails = false;
    if (k == "ok") {
        const std::string name = getUserName(), email = getEmail();
        // Messages from an earlier press are hidden first, so a field since corrected does not
        // keep its error.
        txtErrorUsername->setVisible(false);
        txtErrorEmail->setVisible(false);
        const std::string err = userNameError(name, txtUsername->userData()["hasDefaultText"].truthy());
        if (!err.empty()) {
            txtErrorUsername->setText(L(err));
            txtErrorUsername->setVisible(true);
            nameFails = true;
        }
        if (txtEmail->userData()["hasDefaultText"].truthy() || !util::textHelpers::isValidEmail(Value(email))) {
            txtErrorEmail->setVisible(true);
            emailFails = true;
        }
    }
    // Done for every key and before any return, so the keyboard is dismissed even when the form
    // stays to be corrected.
    platform::native::setKeyboardFocus(nullptr);
    if (k == "ok" && (nameFails || emailFails)) return false;
    // Repeats the rule behind the disabled button, so a press that arrives some other way is
    // refused as well.
    if (k == "ok" && coppa && !isOfAge) return false;
    // Consent is recorded only when OK passed every check with the age box ticked.
    if (k == "ok" && isOfAge)
        if (auto user = data::models::sessionUser()) {
            user->data.set("nestaraPermission", "ACCEPTED");
            user->dirty = true;
        }
    if (!userfn.isFunction()) return {};
    return userfn.call({id, key, dialog, button});
}

// Saves the form before leaving for the avatar list, because the dialog is closed on the way. The
// texts are stored raw, placeholder included, and sorted out again by createBody. The avatar is
// not stored here, as it is read from the user's data.
void dialogSocialRegistration::avatarTapped() {
    Value scratch;
    data::models::appSession().set("profileReg", tbl({{"email", fieldText(txtEmail, scratch)},
                                                      {"userName", Value(txtUsername ? txtUsername->text() : "")},
                                                      {"birthMonth", birthMonth},
                                                      {"birthDay", birthDay},
                                                      {"marketingOk", getMarketingOk()}}));
    auto app = game::context();
    if (!app) return;
    // The id and the callback are copied out so that the deferred function does not depend on this
    // object, which may be gone when it runs.
    const int64_t myId = id;
    Value back = avatarBackCallback;
    app->showLoad([myId, back] {
        addons::addonDialog::closeDialog(Value(myId));
        if (auto a = game::context()) a->gotoView("views.vAvatarList", tbl({{"backBtnCallBack", back}}));
    });
}

void dialogSocialRegistration::update() { dialogBase::update(); }

void dialogSocialRegistration::teardown() {
    // Pointers to the members, so that each is cleared as well as its field removed. Focus is
    // given up before the removal, so it never rests on a field that is gone.
    for (auto* f : {&txtUsername, &txtEmail}) {
        if (!*f) continue;
        if (platform::native::keyboardFocus() == *f) platform::native::setKeyboardFocus(nullptr);
        (*f)->removeSelf();
        *f = nullptr;
    }
    // Stops a running or delayed slide before the base takes the dialog down, so it does not go on
    // moving the group.
    if (guiTrans_) platform::engine().transitions.cancel(guiTrans_);
    dialogBase::teardown();
}

void registerSocialRegistrationDialog() {
    auto& reg = qvl1000::classes();
    // Checked first, so calling this again adds no second entry.
    if (!reg.has(dialogSocialRegistration::kModulePath))
        reg.add<dialogSocialRegistration>(dialogSocialRegistration::kModulePath);
}

namespace {
// Constructed during static initialisation, which is when the registration function is handed
// over.
const DialogKind kKind(registerSocialRegistrationDialog);
}  // namespace

}  // namespace comps
