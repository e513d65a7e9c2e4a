/*
 * Sets up the recording service's hidden indicator and stands in for push sending by logging posts
 * and keeping the latest ones in memory.
 */
#include "game/util/replays.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"

namespace util {

std::shared_ptr<replays> replays::create(const platform::GroupPtr& tutorialLayer) {
    auto r = std::make_shared<replays>();
    if (tutorialLayer) qvl1000::setGlobal("Tutorial", platform::Value(tutorialLayer));
    r->indicator = platform::display::newGroup(tutorialLayer);
    r->indicator->setVisible(false);
    return r;
}

void push::PostNotification(const platform::Value& options) {
    Log::debug("push: no push service yet; not sent: {}", options["text"].describe());
    // Room is made before adding, so at most kMaxRecorded posts are kept and the oldest goes
    // first.
    if (posted.size() >= kMaxRecorded) posted.erase(posted.begin());
    // A table is copied deeply, so later changes by the caller do not alter the record.
    posted.push_back(options.isTable() ? platform::Value(options.table()->deepCopy()) : options);
}

bool push::SendTag(const std::string& key, const platform::Value& value) {
    Log::debug("push: no push service yet; tag {} = {} not sent", key, value.describe());
    return false;
}

}  // namespace util
