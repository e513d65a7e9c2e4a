#pragma once
// The online world's sign-up on the client side: startRegistration opens the sign-up form through
// the dialog stack; its OK keeps the form's values in the session's profileReg (with the avatar),
// shows the train and, once it shows, sends the request "register". A refusal of the user name
// (-102) or the address (-101, or resultdata.field naming one) forgets that value and opens the form
// again with the rest; another failure shows the online world's result popup, whose OK opens the
// form again. Success stores the profile (userName, email, avatarIcon, birthMonth, birthDay) in the
// user's online record, clears shareRequired, logs "nestarareg", sets the push tag "NRUN", raises
// "evtNestaraRegistration" and, when a next scene was given, opens it once no request is pending.
// Cancel ends it with nothing sent: a next scene of the adoption pen becomes the nursery; a
// referral egg waiting for the sign-up is dropped.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace online {

// Called with the register request's result record, or {resultcode = kResultCancelled} on Cancel.
using RegistrationFn = std::function<void(const platform::Value& result)>;
constexpr int kResultCancelled = -1000;
struct RegistrationOptions {
    std::string nextView;           // module of the scene after a success ("views.vNestaraOnline")
    platform::Value nextViewArgs;   // its arguments
    std::string event;              // raised by that scene when it starts (eventToDispatch)
    platform::Value backBtnCallBack;  // what the avatar chooser's back button does
    RegistrationFn done;
};
void startRegistration(RegistrationOptions options);

// The sign-up form as the registration reads it ("dialogSocialRegistration" is one): its answers
// {userName, email, birthMonth, birthDay, marketingOk, avatarIcon}.
class RegistrationForm {
public:
    virtual ~RegistrationForm() = default;
    virtual platform::Value answers() const = 0;
};
void startRegistration(RegistrationFn done = nullptr);
// Closes the open sign-up form (APP.regDialog) without its buttons' work, and forgets it.
void closeRegistrationDialog();
// Opens a scene once no online request is pending (looking again every 750 ms), behind the train.
void checkPendingActions(const std::string& scene, const platform::Value& args = {});

}  // namespace online
