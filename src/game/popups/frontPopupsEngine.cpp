/*
 * Opens a front popup by turning its message into arguments for the engine template named by the
 * message's kind, and also answers whether a popup is active, passes on the back key and closes
 * the active popup. The button handlers and the close handler share one flag per message, so a
 * close that follows a button's answer adds no second one. The hooks do nothing until
 * installEngine has run.
 */
#include "game/popups/frontPopupsEngine.h"

#include <memory>

#include "game/popups/backKey.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"

namespace util::frontPopups {

using platform::tbl;
using platform::Value;

void installEngine() {
    openHook() = [](const Message& m) {
        // A popup closed other than by a button (an outside tap) counts as its cancel, or as its
        // only answer when it has one.
        auto decided = std::make_shared<bool>(false);
        // The flag is set before the callback runs, so a close caused by the callback already
        // finds the message answered.
        auto answer = [decided](std::function<void()> fn) {
            return Value(platform::NativeFunction([decided, fn](const platform::Args&) -> Value {
                *decided = true;
                if (fn) fn();
                return {};
            }));
        };
        Value buttons = tbl({});
        if (m.kind == "OkCancel" || m.kind == "RetryCancel") buttons.set("cancel", tbl({{"onRelease", answer(m.onCancel)}}));
        buttons.set(m.kind == "Next" ? "next" : m.kind == "RetryCancel" ? "retry" : "ok",
                    tbl({{"onRelease", answer(m.onOk)}}));
        // An outside tap on "Ok" without onCancel runs onOk. "OkCancel" or "RetryCancel" without
        // onCancel gets no dismiss at all, as closing must not count as agreeing.
        auto dismiss = m.onCancel ? m.onCancel : (m.kind == "Ok" || m.kind == "Next") ? m.onOk : nullptr;
        Value args = tbl({{"title", tbl({{"text", L(m.title)}})},
                          {"body", tbl({{"text", m.bodyText.empty() ? L(m.body) : m.bodyText}})},
                          {"buttons", buttons},
                          {"closeOnOutsideTap", m.closeOnOutsideTap},
                          {"onClose", Value(platform::NativeFunction([decided, dismiss](const platform::Args&) -> Value {
                               if (!*decided && dismiss) {
                                   *decided = true;
                                   dismiss();
                               }
                               return {};
                           }))}});
        if (!m.icon.empty()) args.set("icon", tbl({{"filename", m.icon}}));
        if (m.inFront) args.set("inFront", true);
        popups::openTemplate(m.kind, args);
    };
    activeHook() = [] { return popups::getActivePopup() != nullptr; };
    backKeyHook() = [] { return popups::handleBackKey(); };
    closeFirstHook() = [] {
        if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
    };
}

}  // namespace util::frontPopups
