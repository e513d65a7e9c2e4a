#pragma once
// "dialogSocialRegistration" {fn, avatarBackCallback}: the online world's sign-up form: a user name,
// an e-mail address, the avatar, a birth month and day, consent to marketing mail and, when
// REGISTRATION_COPPA_CHECK is set, a confirmation of age. It checks the name and the address on
// the device and lets OK through only when they pass; it sends nothing itself (the opener reads
// the getters). Values kept in the session's profileReg fill it and are removed once it is built.
//
// Mended: "ACCEPTED" is recorded in the user's nestaraPermission only when OK passes every check
// with the age box ticked (never on Cancel); the typed texts are cut at 16 and 40 bytes on a
// character boundary, never inside a UTF-8 sequence.

#include <memory>
#include <string>

#include "game/comps/dialogs/dialogBase.h"
#include "game/online/registration.h"
#include "platform/native/textfield.h"
#include "platform/widgets/pickerwheel.h"
#include "platform/widgets/switch.h"

namespace comps {

class dialogSocialRegistration : public dialogBase, public online::RegistrationForm {
public:
    static constexpr const char* kModulePath = "dialogSocialRegistration";
    static constexpr size_t maxUserNameLength = 16;
    static constexpr size_t maxEmailLength = 40;
    static constexpr int CHECK_WIDTH = 68, CHECK_HEIGHT = 37, CHECK_FRAME_COUNT = 2;
    static constexpr int daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    static std::shared_ptr<dialogSocialRegistration> create(const platform::Value& options = {}) {
        return make<dialogSocialRegistration>(options);
    }
    const char* typeName() const override { return "dialogSocialRegistration"; }

    platform::Value userfn, avatarBackCallback;
    platform::native::TextFieldPtr txtUsername, txtEmail;
    platform::TextObjectPtr txtErrorUsername, txtErrorEmail;
    platform::DisplayObjectPtr avatar;
    platform::ImageObjectPtr avatarFrame, panel, birthdayBox;
    platform::TextObjectPtr birthdayText;
    double dateRoom = 0;  // the width the date may take beside the info button
    platform::widgets::PickerWheelPtr pickerBirthday;
    platform::widgets::SwitchPtr marketingCheckBox, isOfAgeCheckBox;
    platform::GroupPtr catcher;
    double avatarIcon = 1;
    int birthMonth = 1, birthDay = 1;
    bool isOfAge = false;
    bool coppa = false;

    std::string getUserName() const;
    std::string getEmail() const;
    double getAvatarIcon() const { return avatarIcon; }
    int getBirthMonth() const { return birthMonth; }
    int getBirthDay() const { return birthDay; }
    int getMarketingOk() const;
    platform::Value answers() const override;
    void showInput();
    void hideInput();

    // A checkbox from "art/global_assets/buttons/btn_check.png" (68 x 37 frames: 1 unticked, 2 ticked).
    platform::widgets::SwitchPtr createCheckbox(const platform::Value& options);
    platform::native::TextFieldPtr createTextInput(double x, double y, double width, double height, double fontSize,
                                                   const platform::Color& color);
    // The text without the blanks (" ") at its ends; tabs and other white space stay.
    static std::string cleanTextInput(const std::string& text);
    void closePickerBirthday();
    bool touch(const platform::Value& event) override;
    void userInput(const platform::native::TextFieldPtr& field, const platform::Value& event);
    // The button row's handler: checks on OK; false keeps the dialog open.
    platform::Value buttonHandler(const platform::Value& id, const platform::Value& key, const platform::Value& dialog,
                                  const platform::Value& button);
    // The avatar's tap: the values into profileReg, then the avatar chooser behind the loading overlay.
    void avatarTapped();
    // The name's check: the message key of the first that fails, empty when it passes.
    static std::string userNameError(const std::string& trimmed, bool placeholder);
    static std::string monthLabel(int month);

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void update() override;

protected:
    void teardown() override;

private:
    platform::DisplayObject* touchObj_ = nullptr;
    platform::TransitionHandle guiTrans_;
    void slideTo(double y, double delayMs);
    // How far the form may slide up with its top still on the screen.
    double formRoomAbove() const;
    void setOkEnabled(bool on);
    void showBirthday();
    void buildBirthdayRow(double y);
};

void registerSocialRegistrationDialog();

}  // namespace comps
