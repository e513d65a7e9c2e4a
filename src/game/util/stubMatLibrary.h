#pragma once
// The native library ("plugin.library") as the game calls it, and its stub for builds without
// it. The stub starts no analytics, sends nothing and answers 42 for the free disk space. A build
// with the native library installs its factory with setNativeLibraryFactory; a desktop has none.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace util {

class matLibrary : public platform::Object {
public:
    const char* typeName() const override { return "matLibrary"; }
    using AlertFn = std::function<void(const std::string& name, const std::string& message)>;
    virtual bool isStub() const { return false; }
    virtual void init(AlertFn alert) { alert_ = std::move(alert); }
    virtual void initializeAnalytics(const std::string& key) = 0;
    virtual void logEvent(const std::string& name, const platform::Value& record) = 0;
    virtual double checkRemainingDiskSpace() = 0;
    virtual bool analyticsStarted() const { return false; }
    // Unlocks the platform's achievement named by a badge's platform record {id = {googleplay}};
    // the stub, with no platform service, ignores it.
    virtual void unlockAchievement(const platform::Value& record) { (void)record; }

protected:
    AlertFn alert_;
};

class stubMatLibrary final : public matLibrary {
public:
    static constexpr const char* kModulePath = "util.stubMatLibrary";
    const char* typeName() const override { return "stubMatLibrary"; }
    bool isStub() const override { return true; }
    void initializeAnalytics(const std::string&) override {}
    void logEvent(const std::string&, const platform::Value&) override {}
    double checkRemainingDiskSpace() override { return 42; }
};

using NativeLibraryFactory = std::function<std::shared_ptr<matLibrary>()>;
// The factory of "plugin.library"; empty (the default) means the library is missing.
void setNativeLibraryFactory(NativeLibraryFactory factory);
// "plugin.library", or null when it is missing.
std::shared_ptr<matLibrary> loadNativeLibrary();
// Whether the stub may be loaded (tests switch it off to see a build without either).
void setStubAvailable(bool on);
std::shared_ptr<matLibrary> loadStubLibrary();

}  // namespace util
