#pragma once
// A native library for the tests: it answers each online request as the test says. The answer
// ({resultcode, resultdata, ...}; name and request filled in) is pushed through the library's
// callback as soon as the request is sent, or, with Mode::Held, held for the client's progress
// checks (in progress for `heldChecks` reads, then final). Every request goes through the real
// client core, its checks, its slot and the application's dispatch.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/addons/stubMatLibrary.h"
#include "platform/value/value.h"

namespace testonline {

using Answer = std::function<platform::Value(const char* request, const platform::Value& sent)>;

class TestLibrary final : public util::matLibrary {
public:
    enum class Mode { Pushed, Held };
    Answer answer;
    Mode mode = Mode::Pushed;
    int heldChecks = 0;  // in-progress reads before the held answer
    std::vector<std::string> operations;  // every operation called, in order
    std::vector<platform::Value> sentRecords;
    std::vector<platform::Value> parentMails;

    const char* typeName() const override { return "testLibrary"; }
    platform::Value nestaraGetLastResultData() override;
    bool nestaraResultDataAvailable() override;
    void nestara(const std::string& operation, const platform::Value& record) override;
    void emailParentValidation(const platform::Value& record) override { parentMails.push_back(record); }
    // Pushes a record through the registered callback, as the library may.
    void push(const platform::Value& record);

private:
    platform::Value held_;
    int checks_ = 0;
};

// Installs a test library answering with `answer` as APP.matLibrary (registering the
// application's result handler); nullptr takes it away again (APP.matLibrary empty).
std::shared_ptr<TestLibrary> answer(Answer answer, TestLibrary::Mode mode = TestLibrary::Mode::Pushed);
std::shared_ptr<TestLibrary> current();

}  // namespace testonline
