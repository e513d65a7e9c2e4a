#include "game/online/registration.h"

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogSocialRegistration.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/requests.h"
#include "game/online/sharedEggs.h"
#include "game/util/stubMatLibrary.h"

namespace online {

using platform::tbl;
using platform::Value;

namespace {
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

void startRegistration(RegistrationFn done) {
    auto fn = platform::fn([done](const platform::Args& a) -> Value {
        const std::string key = a.size() > 1 ? a[1].toString("") : "";
        auto d = a.size() > 2 ? a[2].as<comps::dialogSocialRegistration>() : nullptr;
        if (key != "ok" || !d) {
            if (done) done(tbl({{"resultcode", kResultCancelled}}));
            return {};
        }
        Value reg = tbl({{"userName", d->getUserName()},
                         {"email", d->getEmail()},
                         {"birthMonth", d->getBirthMonth()},
                         {"birthDay", d->getBirthDay()},
                         {"marketingOk", d->getMarketingOk()},
                         {"avatarIcon", d->getAvatarIcon()}});
        data::models::appSession().set("profileReg", reg);
        // The registration password is a setting of the client, never part of the game's files.
        const std::string trimmedName = trim(reg["userName"].toString("")), trimmedMail = trim(reg["email"].toString(""));
        const Value args = tbl({{"E", trimmedMail},
                                {"UN", trimmedName},
                                {"AI", reg["avatarIcon"]},
                                {"HT", 1},
                                {"ME", reg["marketingOk"].truthy() ? 1 : 0},
                                {"P", util::onlineSettings().password},
                                {"BDM", reg["birthMonth"]},
                                {"BDD", reg["birthDay"]}});
        socialActionRegister(args, [done, reg](const Value& r) {
            const double code = r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization);
            if (code == data::nestara::kResultSuccess) {
                data::models::appSession().set("profileReg", Value());
                if (auto user = data::models::sessionUser()) {
                    if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
                    user->data["nestara"].set("userName", reg["userName"]);
                    user->data["nestara"].set("avatarIcon", reg["avatarIcon"]);
                    user->dirty = true;
                    user->save(true);
                }
                if (done) done(r);
                return;
            }
            std::string field = r["resultdata"]["field"].toString("");
            if (code == data::nestara::kResultProfileAlreadyInUse) field = "userName";
            if (code == data::nestara::kResultEmailAlreadyInUse) field = "email";
            if (field == "userName" || field == "email") {
                // The server refused that value: the form again, filled with the rest.
                Value kept = data::models::appSession()["profileReg"];
                if (kept.isTable()) kept.set(field, Value());
                startRegistration(done);
                return;
            }
            Log::warn("Nestara: sign-up refused ({})", code);
            openNestaraResultDialog(code, nullptr);
            if (done) done(r);
        });
        return {};
    });
    addons::addonDialog::openDialog(Value(comps::dialogSocialRegistration::kModulePath), tbl({{"fn", fn}}));
}

}  // namespace online
