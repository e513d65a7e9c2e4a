#pragma once
// Cloud save (APP.cloudsave): the saved game packed into an archive for the native library's cloud
// service, and an archive from it unpacked back into the game. The service is the library's (its
// status polled); the desktop library has none, so sign-in fails and nothing is connected.
//
// An archive ("<save name>.zip") is a flat zip of plain JSON: "session.dattmp" (the session
// record) and one "<kind><id>.pzdtmp" per model file of the documents folder (kind "egg", "house"
// or "user"). A restored archive is outside input: it is unpacked into the save's own folder, only
// "session.dattmp" and model entries of that form whose text decodes to a record are taken, each
// is written again encrypted there, and only then are the session and model files of the documents
// folder swapped for them (nothing else is touched: "deviceid", the downloaded content and every
// other file stay). Any failure keeps the old game and answers kErrorUnknown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util {
class matLibrary;
}

namespace addons {

class addonCloudsave : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonCloudsave";
    static constexpr int kErrorUnknown = -1, kErrorUserCanceled = -2, kErrorNetworkFailure = -3,
                         kErrorSigninFailed = -4, kErrorReconnectRequired = -6;
    // Status polls of a sign-in before it counts as failed (a library that never signs in).
    static constexpr int kSignInPolls = 10;
    const char* typeName() const override { return "addonCloudsave"; }
    using Callback = std::function<void(const platform::Value& result)>;

    bool loadingTitle = false;
    // The library asked (APP's unless set).
    std::shared_ptr<util::matLibrary> library;

    // {} when signed in, else {errorCode}.
    void signIn(const Callback& callback);
    // Packs the saved game and hands it to the service: {} when uploaded, else {errorCode}.
    void uploadSaves(const std::string& savename, const Callback& callback, const std::string& savedesc = "");
    // Fetches the save and puts it in place of the game, then reloads it: {} or {errorCode}.
    void downloadSaves(const std::string& savename, const Callback& callback);
    bool isConnected() const;
    void toggleSettings(bool on, const std::function<void(bool)>& callback, bool silent);

    // The archive's steps, open for the tests: packs into documents/<savename>.zip (true when made);
    // installs an unpacked archive (true when the game was swapped).
    bool pack(const std::string& savename, std::string* why = nullptr);
    bool install(const std::string& zipPath, const std::string& savename, std::string* why = nullptr);
    // "session.dattmp", or a model file's shadow name of a kind and an id of letters and digits.
    static bool isSaveEntry(const std::string& name);

private:
    std::shared_ptr<util::matLibrary> lib() const;
    void poll(double ms, std::function<bool()> step);
    // Hands the record to the library (again each second until it starts), then waits while the
    // transfer runs: an error status answers {errorCode}; else done.
    void transfer(bool upload, const platform::Value& record, const Callback& callback, std::function<void()> done);
};

}  // namespace addons
