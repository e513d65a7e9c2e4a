#pragma once
// What tutorial rules name on the screen: object paths ("view.btnShop", "APP.shelfGroup",
// "Tutorial.zaru") and the display object behind a thing a verb acts on.
//
// A path is a root word, a dot and field words. "view" is the current view, "APP" the application
// object, "Tutorial" the tutorial objects; the fields are followed through tables and through
// objects that offer named fields (NamedFields); a number word picks a list's entry and a word in
// braces is the number a tuning key holds ("view.baskets.{tutBasketIndex}"). "AS.w50" and
// "B.KEY" are numbers: a screen-metrics field and a tuning value. Anything else (another root, a path without a
// dot, a missing field) resolves to nothing, logged once per path.

#include <string>

#include "platform/display/object.h"
#include "platform/value/value.h"

namespace tutorial {

// A scene (or any object) that lets rules reach its parts by name.
class NamedFields {
public:
    virtual ~NamedFields() = default;
    // Nil for a name it does not offer.
    virtual platform::Value tutorialField(const std::string& name) const = 0;
};

platform::Value resolveObjectPath(const std::string& path);
// Tests: forget which paths were already logged.
void forgetLoggedPaths();

// The display object of a thing: a display object itself, or the `ui` of an info bubble, a glowing
// ring, the bust or anything with a named field "ui"; null for anything else.
platform::DisplayObjectPtr displayOf(const platform::Value& thing);

// A display object as a Value.
inline platform::Value valueOf(const platform::DisplayObjectPtr& o) {
    return o ? platform::Value(std::static_pointer_cast<platform::Object>(o)) : platform::Value();
}

}  // namespace tutorial
