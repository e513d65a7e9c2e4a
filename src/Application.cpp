/*
 * Fills in the hooks of the application base: start-up holds back the base's own first view and
 * begins it here, and the later hooks pass on to the screen metrics, the event dispatcher and the
 * notifications.
 */
#include "Application.h"

#include "platform/app/services.h"
#include "platform/core/runtime.h"
#include "platform/native/notifications.h"
#include "qvl1000/qvGlobals.h"
#include "qvl1000/utils/qvAppSize.h"

namespace game {

using platform::Value;

std::shared_ptr<Application> APP() { return qvl1000::global("APP").as<Application>(); }

void Application::init(const Value& options) {
    Value opts = asRecord(options);
    // Must be set before the base's init reads the options.
    opts.set("delaybegin", true);
    qvl1100::qvApplicationBase::init(opts);
    begin(10);
}

void Application::onOrientation(const Value& event) {
    qvl1100::qvApplicationBase::onOrientation(event);
    AS().refresh();
}

void Application::onSuspendApp() { platform::runtime().dispatchEvent(platform::tbl({{"name", SUSPEND_EVENT}})); }

void Application::onResumeApp() {
    if (auto* n = platform::notifications()) n->cancelAll();
}

}  // namespace game
