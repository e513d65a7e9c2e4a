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

// The device chooser as the cloud save reads it ("dialogDeviceSelect" is one): the save picked.
class SaveChoice {
public:
    virtual ~SaveChoice() = default;
    virtual int chosenSave() const = 0;
};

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
    // {} when signed out, else {errorCode}.
    void signOut(const Callback& callback);
    // {saves = [{name, description, modified}]} (checked: names of the "savegame_" and three digits
    // form, texts cut, at most kMaxSaves) or {errorCode}.
    void getSaveList(const Callback& callback);
    bool isConnected() const;
    // The settings switch: on signs in and uploads to the bound save, or (unbound) makes the first
    // save or offers the save chooser; off signs out. Answers true when cloud save is on. Each end
    // dispatches "evtCloudSaveComplete".
    void toggleSettings(bool on, const std::function<void(bool)>& callback, bool silent);
    // An unbound device is offered the account's saves; true when one was restored.
    void promptIfExistingSaves(const std::function<void(bool)>& callback);

    // The upload's description: the given one, else the online user name, else the device's name
    // (unless "unknown"), else its model, else the date as "%d/%m/%y".
    static std::string describe(const std::string& given);
    // "savegame_" and the number in three digits.
    static std::string saveName(size_t number);
    static bool isSaveName(const std::string& name);
    static constexpr size_t kMaxSaves = 99;
    // "amazon", "apple" or "googleplay" by the device's app stores ("" with none).
    std::string platform;

    // The save chooser: answers the button pressed and the chosen index (0: this device's game).
    // The chooser dialog unless set (tests, the gallery).
    using Choice = std::function<void(const std::string& button, int index)>;
    std::function<void(const platform::Value& saves, Choice)> chooser;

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
    void choose(const platform::Value& saves, Choice answer);
    void errorPopup();
    // The saves offered (newest first) and what the choice does; `prompt` is the existing-save
    // prompt's form of the finishing step.
    void offer(const platform::Value& saves, bool prompt, const std::function<void(bool)>& finish, bool silent);
    void finishOn(const platform::Value& answer, bool prompt, bool silent, const std::function<void(bool)>& finish,
                  bool restored = false);
};

}  // namespace addons
