// The online sign-up form: the name and address checks that keep OK from the opener, the age box
// that enables OK and records consent only with a passing OK (never on Cancel), the byte cuts on a
// character boundary, the birth date kept and clamped, the avatar chosen, and the back key.
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/data/icons.h"
#include "game/util/profanityfilter.h"
#include "platform/native/textfield.h"

using namespace testdialogs;
using comps::dialogSocialRegistration;

namespace {

struct SignUpTest : AppFixture {
    std::vector<std::string> keys;
    std::string nameOnOk;  // what the opener reads on OK
    Value answer;          // what the callback answers
    void SetUp() override {
        AppFixture::SetUp();
        user()->data.set("nestaraPermission", "NONE");
        setCoppa(false);
        util::profanityfilter::setWords({"badword"});
    }
    static void setCoppa(bool on) { data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", on ? 1 : 0); }
    std::shared_ptr<dialogSocialRegistration> open(const Value& reg = Value()) {
        if (!reg.isNil()) app->session.set("profileReg", reg);
        auto fn = platform::fn([this](const platform::Args& a) -> Value {
            keys.push_back(a.size() > 1 ? a[1].toString("") : "");
            if (auto d = a.size() > 2 ? a[2].as<dialogSocialRegistration>() : nullptr) nameOnOk = d->getUserName();
            return answer;
        });
        auto o = addons::addonDialog::openDialog(Value("dialogSocialRegistration"), tbl({{"fn", fn}}));
        run(100);
        return std::dynamic_pointer_cast<dialogSocialRegistration>(o.dialog);
    }
    static popups::kit::GameButtonPtr button(const dialogSocialRegistration& d, const char* key) {
        for (auto& b : d.buttons)
            if (b && b->key == key) return b;
        return nullptr;
    }
    void press(const dialogSocialRegistration& d, const char* key) {
        auto b = button(d, key);
        ASSERT_TRUE(b);
        tapOn(*b);
        run(400);
    }
    static void type(const platform::native::TextFieldPtr& f, const std::string& text) {
        f->setText(text);
        f->userData().set("hasDefaultText", false);
    }
};

}  // namespace

TEST_F(SignUpTest, OkReachesTheOpenerOnlyWhenTheNameAndTheAddressPass) {
    struct Case {
        const char* name;
        const char* email;
        const char* nameError;  // "" when the name passes
        bool emailFails;
    };
    const Case cases[] = {
        {"abc", "a@b.c", "", false},
        {"ab", "a@b.c", "NESTARA_REG_ERROR_SHORT_NAME", false},
        {"  Pip42  ", "@b.c", "", false},
        {"Pip 42", "a@b.c", "NESTARA_REG_ERROR_ALPHANUMERIC_ONLY", false},
        {"xVTGx", "a@b.c", "nrErrUsernameRestricted", false},
        {"Zarir", "a@b.c", "", false},
        {"badword_x", "a@b.c", "NESTARA_REG_ERROR_PROFANITY", false},
        {"Pip", "a@b", "", true},
        {"Pip", "a@b.", "", true},
        {"Pip", "a@b@c.d", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.email);
        keys.clear();
        auto d = open();
        ASSERT_TRUE(d);
        type(d->txtUsername, c.name);
        type(d->txtEmail, c.email);
        press(*d, "ok");
        const bool passes = !*c.nameError && !c.emailFails;
        EXPECT_EQ(d->txtErrorUsername->isVisible(), *c.nameError != 0);
        if (*c.nameError) {
            EXPECT_EQ(d->txtErrorUsername->text(), L(c.nameError));
        }
        EXPECT_EQ(d->txtErrorEmail->isVisible(), c.emailFails);
        EXPECT_EQ(keys.size(), passes ? 1u : 0u);
        EXPECT_EQ(d->destroyed(), passes);
        if (passes) {
            EXPECT_EQ(nameOnOk, dialogSocialRegistration::cleanTextInput(c.name));
        }
        if (!d->destroyed()) press(*d, "cancel");
    }
    // Placeholders left in the fields always fail.
    auto d = open();
    press(*d, "ok");
    EXPECT_TRUE(d->txtErrorUsername->isVisible());
    EXPECT_TRUE(d->txtErrorEmail->isVisible());
    press(*d, "cancel");
}

TEST_F(SignUpTest, TheAgeBoxEnablesOkAndConsentIsRecordedOnlyByAPassingOk) {
    setCoppa(true);
    auto d = open();
    ASSERT_TRUE(d && d->isOfAgeCheckBox);
    auto ok = button(*d, "ok");
    EXPECT_FALSE(ok->isEnabled());
    tapOn(*d->isOfAgeCheckBox);
    run(300);
    EXPECT_TRUE(d->isOfAge);
    EXPECT_TRUE(ok->isEnabled());
    tapOn(*d->isOfAgeCheckBox);
    run(300);
    EXPECT_FALSE(ok->isEnabled()) << "unticking disables OK again";
    tapOn(*d->isOfAgeCheckBox);
    run(300);
    // Mended: Cancel with the box ticked records nothing.
    press(*d, "cancel");
    EXPECT_EQ(keys, std::vector<std::string>{"cancel"});
    EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "NONE");
    // A failing OK records nothing either; a passing one records the consent.
    d = open();
    tapOn(*d->isOfAgeCheckBox);
    run(300);
    type(d->txtUsername, "ab");
    type(d->txtEmail, "mum@home.org");
    press(*d, "ok");
    EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "NONE");
    type(d->txtUsername, "Pipfan");
    press(*d, "ok");
    EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "ACCEPTED");
    EXPECT_TRUE(d->destroyed());
    setCoppa(false);
}

// The age box stands after the birthday's words, wherever they end: a tap on its own words ticks it
// too (the online world's journey ticks it so in every language).
TEST_F(SignUpTest, ATapOnTheAgeBoxsWordsTicksIt) {
    setCoppa(true);
    auto d = open();
    ASSERT_TRUE(d && d->isOfAgeCheckBox && d->gui);
    std::shared_ptr<platform::TextObject> words;
    for (const auto& c : d->gui->children())
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(c); t && t->text() == L("NESTARA_REG_13")) words = t;
    ASSERT_TRUE(words);
    auto ok = button(*d, "ok");
    tapOn(*words);
    run(300);
    EXPECT_TRUE(d->isOfAgeCheckBox->isOn());
    EXPECT_TRUE(d->isOfAge);
    EXPECT_TRUE(ok->isEnabled());
    tapOn(*words);
    run(300);
    EXPECT_FALSE(d->isOfAgeCheckBox->isOn());
    EXPECT_FALSE(ok->isEnabled());
    press(*d, "cancel");
    setCoppa(false);
}

TEST_F(SignUpTest, TypedTextsAreCutOnACharacterBoundary) {
    auto d = open();
    ASSERT_TRUE(d);
    struct Case {
        platform::native::TextFieldPtr field;
        std::string typed;
        std::string kept;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const Case cases[] = {
        {d->txtUsername, "abcdefghijklmnopq", "abcdefghijklmnop"},
        {d->txtUsername, "abcdefghijklmno" + e, "abcdefghijklmno"},
        {d->txtEmail, std::string(39, 'a') + e, std::string(39, 'a')},
        {d->txtEmail, std::string(40, 'a'), std::string(40, 'a')},
    };
    for (const Case& c : cases) {
        c.field->setText(c.typed);
        d->userInput(c.field, tbl({{"phase", "editing"}, {"text", c.typed}}));
        EXPECT_EQ(c.field->text(), c.kept);
    }
    press(*d, "cancel");
}

TEST_F(SignUpTest, TheKeptValuesFillTheFormAndTheBirthDateIsClamped) {
    struct Case {
        Value month, day;
        int m, d;
    };
    for (const Case& c : {Case{0, 5, 1, 5}, Case{13, 40, 12, 31}, Case{4, 31, 4, 30}, Case{"x", Value(), 1, 1}}) {
        auto d = open(tbl({{"userName", "Pipfan"}, {"email", "mum@home.org"}, {"birthMonth", c.month},
                           {"birthDay", c.day}, {"marketingOk", 0}}));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getBirthMonth(), c.m);
        EXPECT_EQ(d->getBirthDay(), c.d);
        EXPECT_EQ(d->txtUsername->text(), "Pipfan");
        EXPECT_EQ(d->getMarketingOk(), 0);
        EXPECT_TRUE(app->session["profileReg"].isNil()) << "the kept values are removed once used";
        press(*d, "cancel");
    }
    // The wheel: 31 February gives 29.
    auto d = open();
    tapOn(*d->birthdayBox);
    run(100);
    ASSERT_TRUE(d->pickerBirthday->isVisible());
    d->pickerBirthday->selectValue(1, 2);
    d->pickerBirthday->selectValue(2, 31);
    d->closePickerBirthday();
    EXPECT_EQ(d->getBirthMonth(), 2);
    EXPECT_EQ(d->getBirthDay(), 29);
    EXPECT_EQ(d->birthdayText->text(), "Feb 29");
    EXPECT_EQ(d->getMarketingOk(), 1) << "marketing starts ticked";
    // The back key presses Cancel, which reaches the callback.
    keys.clear();
    backKey();
    run(400);
    EXPECT_EQ(keys, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(d->destroyed());
}

// The birthday reads as a date of the player's language, its month and its order, as kept and as
// chosen on the wheel, and keeps to its box in every language.
TEST_F(SignUpTest, TheBirthdayReadsInThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* kept;    // 1 March
        const char* chosen;  // 24 December
    };
    for (const Case& c : {Case{"en", "Mar 1", "Dec 24"}, Case{"de", "1. Mär", "24. Dez"}, Case{"ja", "3月1日", "12月24日"}}) {
        SCOPED_TRACE(c.language);
        util::l10n::setLanguage(c.language);
        auto d = open(tbl({{"birthMonth", 3}, {"birthDay", 1}}));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->birthdayText->text(), c.kept);
        tapOn(*d->birthdayBox);
        run(100);
        ASSERT_TRUE(d->pickerBirthday->isVisible());
        d->pickerBirthday->selectValue(1, 12);
        d->pickerBirthday->selectValue(2, 24);
        // A touch beside the open wheel closes it.
        tap(480, 620);
        run(100);
        EXPECT_FALSE(d->pickerBirthday->isVisible());
        EXPECT_EQ(d->birthdayText->text(), c.chosen);
        press(*d, "cancel");
    }
    // Each month's longest date keeps inside the box, clear of its frame (the date is centred in the
    // part the info button leaves free).
    for (const char* language : {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        util::l10n::setLanguage(language);
        auto d = open();
        ASSERT_TRUE(d);
        for (int m = 1; m <= 12; ++m) {
            tapOn(*d->birthdayBox);
            run(100);
            d->pickerBirthday->selectValue(1, m);
            d->pickerBirthday->selectValue(2, 28);
            tap(480, 620);
            run(100);
            const auto box = d->birthdayBox->contentBounds(), date = d->birthdayText->contentBounds();
            EXPECT_GE(date.xMin, box.xMin + 7) << language << " " << d->birthdayText->text();
        }
        press(*d, "cancel");
    }
}

TEST_F(SignUpTest, TheAvatarIsThePlayersOrTheFirstOfACreatureHatched) {
    const int galaxy = data::icons::avatarForCreature("galaxynormal");
    ASSERT_GT(galaxy, 0);
    struct Case {
        double avatar;
        bool hatched;
        double expected;
    };
    for (const Case& c : {Case{0, false, 1}, Case{0, true, static_cast<double>(galaxy)}, Case{7, true, 7}}) {
        user()->data["nestara"].set("avatarIcon", c.avatar);
        user()->data["encyc"].set("hatchedeggs", c.hatched ? tbl({{"galaxynormal", 1}}) : tbl({}));
        auto d = open();
        EXPECT_EQ(d->getAvatarIcon(), c.expected);
        EXPECT_EQ(user()->data.path("nestara.avatarIcon").toNumber(), c.expected);
        press(*d, "cancel");
    }
}
