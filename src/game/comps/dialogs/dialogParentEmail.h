#pragma once
// "dialogParentEmail" {parent, username}: asks for the e-mail address of the player's parent and
// hands it with the user name to the online world's parent e-mail request. The OK of the "sent"
// notice records the user's nestaraPermission as "PENDING"; Cancel sends and records nothing.
// The owner (`parent`) may be a ParentEmailOwner: its own text fields are hidden every frame while
// the dialog is up and shown again when it goes, and its parentEmailHandle is cleared then. Any
// other parent (the popup layer, through openDialog) is asked nothing.

#include <memory>
#include <string>

#include "game/comps/dialogs/dialogBase.h"
#include "platform/native/textfield.h"

namespace comps {

class ParentEmailOwner {
public:
    virtual ~ParentEmailOwner() = default;
    virtual void hideInput() = 0;
    virtual void showInput() = 0;
    bool parentEmailHandle = false;
};

class dialogParentEmail : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogParentEmail";
    static std::shared_ptr<dialogParentEmail> create(const platform::Value& options = {}) {
        return make<dialogParentEmail>(options);
    }
    const char* typeName() const override { return "dialogParentEmail"; }

    std::string username;
    platform::native::TextFieldPtr tin;
    platform::GroupPtr pui;
    platform::ImageObjectPtr popupBg;
    popups::kit::GameButtonPtr bok, bcancel;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    dialogBase& createButtons(const platform::Value& = {}, double = 200, double = 0) override { return *this; }
    void update() override;
    void sendEmail();
    // The owner, when it offers the hooks.
    ParentEmailOwner* owner() const;

protected:
    void teardown() override;

private:
    std::weak_ptr<platform::Object> parent_;
    void pressOk();
    void leave();
};

void registerParentEmailDialog();

}  // namespace comps
