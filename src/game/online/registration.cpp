#include "game/online/registration.h"

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogSocialRegistration.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"

namespace online {

using platform::tbl;
using platform::Value;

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
        sendRequest("register", reg, [done, reg](const Value& r) {
            const double code = r["resultcode"].toNumber(NR::kResultInvalidInitialization);
            if (code == NR::kResultSuccess) {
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
            const std::string field = r["resultdata"]["field"].toString("");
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
