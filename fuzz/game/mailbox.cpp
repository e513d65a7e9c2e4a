// Feeds arbitrary JSON (message lists as the online world or a peer hands them over) to the
// mailbox's intake: referral rewards and other messages through receiveMessages, invitations
// through generateInvitation, and creature letters written from a damaged encyclopaedia. Beyond
// crashes and sanitizer reports it checks that the mailbox keeps its limits and that what it holds
// passes the message check again after a JSON round trip.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/Lumarind/lmLog.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"
#include "game/util/random.h"

using namespace platform;
using data::models::modelUser;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Every message of the mailbox fits the mailbox's rules.
void checkMailbox(const Value& messages) {
    check(messages.isTable() && messages.length() <= modelUser::kMaxMessages);
    for (size_t i = 1; i <= messages.length(); ++i) {
        Value m = messages[static_cast<int>(i)];
        check(modelUser::checkMessage(m));
        check(m["items"].length() <= modelUser::kMaxMessageItems);
    }
}

Value parseOnce() {
    static const Value table = [] {
        Value lists = arr({arr({tbl({{"item", "fdwatermelon"}, {"quantity", 1}})}),
                           arr({tbl({{"item", "charms"}, {"quantity", 2}})})});
        return tbl({{"HOMELAND_MAIL_ITEMS", tbl({{"cute", lists}, {"dark", lists}})}});
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setConsole([](const std::string&) {});
        return true;
    }();
    // The shipped creature table's form, without reading the resources.
    Value rewards = parseOnce();
    modules().setLoaded(data::critters::kModule, rewards);
    data::critters::reset();
    (void)quiet;
    engine().reset();
    engine().clock.setWallSeconds(1700000000);
    util::installRandom();
    data::models::resetAppSession();
    modelUser::resetClassDefault();
    modelUser::B = tbl({{"CREATURE_MESSAGE_GENERATION_CHANCE", 1}, {"MIN_DAYS_BETWEEN_CREATURE_MESSAGES", 0},
                        {"MAX_CREATURE_MESSAGES", 50}});
    Value in = jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));

    auto user = modelUser::create(tbl({{"ornew", true}, {"_id", "F1"}}));
    if (!user->loadFromTable()) return 0;
    // {messages, invitations, released, ops} or a bare list of messages.
    Value messages = in.isTable() && in["messages"].isTable() ? in["messages"] : in;
    user->receiveMessages(messages);
    checkMailbox(user->data["messages"]);

    Value invitations = in.isTable() ? in["invitations"] : Value();
    if (invitations.isTable())
        invitations.table()->forEach([&](const Value&, const Value& inv) {
            user->generateInvitation(inv);
            return true;
        });
    checkMailbox(user->data["messages"]);

    Value released = in.isTable() ? in["released"] : Value();
    if (released.isTable()) {
        user->data["encyc"].set("releasedeggs", released);
        for (int i = 0; i < 3; ++i) user->updateCreatureMessages();
        released.table()->forEach([&](const Value&, const Value& c) {
            user->generateCreatureMessage(tbl({{"creature", c}}));
            return true;
        });
    }
    checkMailbox(user->data["messages"]);

    // Positions from outside: view, find and delete.
    Value ops = in.isTable() ? in["ops"] : Value();
    if (ops.isTable())
        ops.table()->forEach([&](const Value&, const Value& index) {
            Value args = tbl({{"index", index}, {"expired", true}});
            Value m = user->getMessage(args);
            if (m.isTable()) check(user->findMessage(tbl({{"message", m}})) == index);
            user->markMessageViewed(args);
            user->deleteMessage(args);
            return true;
        });
    (void)user->hasUnreadMessage();

    // What the mailbox holds survives a save and a load unchanged in number.
    size_t held = user->data["messages"].length();
    Value back;
    check(jsonDecode(user->serialize(), back));
    auto again = modelUser::create(tbl({{"_id", "F2"}}));
    check(again->loadFromTable(tbl({{"data", back}})));
    check(again->data["messages"].length() == held);
    checkMailbox(again->data["messages"]);

    modelUser::B = Value();
    modelUser::resetClassDefault();
    data::models::resetAppSession();
    engine().reset();
    return 0;
}
