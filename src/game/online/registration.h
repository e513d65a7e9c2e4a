#pragma once
// The online world's sign-up on the client side: startRegistration opens the sign-up form through
// the dialog stack; its OK keeps the form's values in the session's profileReg (with the avatar) and
// sends the request "register". A refusal naming the user name or the address (resultdata.field
// "userName" or "email") removes that value from profileReg and opens the form again with the rest;
// another failure shows the online world's result popup; success clears profileReg, stores the user
// name in the user's online data and calls back. Cancel ends it with nothing sent.

#include <functional>

#include "platform/value/value.h"

namespace online {

// Called with the register request's result record, or {resultcode = kResultCancelled} on Cancel.
using RegistrationFn = std::function<void(const platform::Value& result)>;
constexpr int kResultCancelled = -1000;
void startRegistration(RegistrationFn done = nullptr);

}  // namespace online
