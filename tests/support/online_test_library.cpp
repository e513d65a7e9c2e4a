/*
 * Takes each operation the client sends, asks the test's answer function for a reply, completes
 * that reply and either hands it straight to the registered callback or keeps it until the client
 * polls for it. The free functions share one slot holding the current library; installing a new
 * one replaces it, and the application's matLibrary follows when an application exists. Because
 * that link is made only at install time, the application has to be there before answer() is
 * called for its requests to arrive here.
 */
#include "support/online_test_library.h"

#include "game/app/Application.h"
#include "game/online/addonNestara.h"
#include "game/data/nestara.h"

namespace testonline {

using platform::Value;
namespace nr = data::nestara;

namespace {
std::shared_ptr<TestLibrary>& slot() {
    static std::shared_ptr<TestLibrary> lib;
    return lib;
}

Value complete(const std::string& request, Value r) {
    if (!r.isTable()) r = platform::tbl({{"resultcode", nr::kResultSuccess}});
    if (r["name"].isNil()) r.set("name", nr::kNestaraEvent);
    if (r["request"].isNil()) r.set("request", request);
    return r;
}
}  // namespace

Value TestLibrary::nestaraGetLastResultData() {
    if (!held_.isTable()) return Value();
    // With heldChecks at 2, two reads report progress, the third returns the answer and empties
    // held_, and a fourth gets nil.
    if (checks_ > 0) {
        --checks_;
        return nr::resultRecord(held_["request"].toString(), nr::kResultInProgress);
    }
    Value r = held_;
    held_ = Value();
    return r;
}

bool TestLibrary::nestaraResultDataAvailable() { return held_.isTable() && checks_ == 0; }

void TestLibrary::nestara(const std::string& operation, const Value& record) {
    operations.push_back(operation);
    sentRecords.push_back(record);
    const std::string request = nr::requestOfOperation(operation);
    Value r = complete(request, answer ? answer(request.c_str(), record) : Value());
    if (mode == Mode::Held) {
        held_ = r;
        checks_ = heldChecks;
        return;
    }
    push(r);
}

void TestLibrary::push(const Value& record) {
    if (nrCallback_) nrCallback_(record);
}

std::shared_ptr<TestLibrary> answer(Answer fn, TestLibrary::Mode mode) {
    auto app = game::APP();
    if (!fn) {
        // A library that something else installed meanwhile is left in place.
        if (app && app->matLibrary == slot()) app->matLibrary = nullptr;
        slot() = nullptr;
        return nullptr;
    }
    auto lib = std::make_shared<TestLibrary>();
    lib->answer = std::move(fn);
    lib->mode = mode;
    slot() = lib;
    if (app) {
        app->matLibrary = lib;
        if (app->nestara) {
            // Held weakly, so the stored handler cannot keep the application alive by itself.
            std::weak_ptr<game::Application> weak = app;
            auto handler = app->nestara->callback ? app->nestara->callback : [weak](const Value& result, const Value& listener) {
                if (auto a = weak.lock(); a && a->nestara) a->nestara->handleNestaraResult(result, listener);
            };
            app->nestara->socialSetCallback(handler);
        }
    }
    return lib;
}

std::shared_ptr<TestLibrary> current() { return slot(); }

}  // namespace testonline
