#pragma once
// The code entry dialogs: "dialogRedeemCode" (one field for a customer item code) and
// "dialogRedeemMultiplayerCode" (three fields joined with "-"). They check and send nothing: OK
// closes the dialog and hands the callback "ok" and the text as typed; Cancel hands it "cancel".
// The fields are native text fields on the stage; while one has the keyboard the dialog's body
// rises. Each field keeps at most MAX_REDEEM_CODE_LENGTH bytes, cut between whole characters.

#include <memory>
#include <string>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"
#include "platform/native/textfield.h"

namespace comps {

class dialogRedeemCodeBase : public dialogBase {
public:
    std::string oldtxt;
    std::vector<platform::native::TextFieldPtr> fields;  // input, input2, input3
    popups::kit::GameButtonPtr bdone, bcancel;

    void init(const platform::Value& options) override;
    // Raises the body and the fields (making them first); focuses the first new field 100 ms
    // later unless keepFocus.
    void showin(bool keepFocus = false);
    // 1 ms later: drops the keyboard, lowers body and fields; hide makes the fields invisible.
    void hidein(bool hide = false);
    void userInput(const platform::native::TextFieldPtr& field, const platform::Value& event);
    bool touch(const platform::Value& event) override;
    // The code the fields make.
    virtual std::string code() const;
    static size_t maxCodeBytes();

protected:
    double bodyUp_ = -142, fieldDownY_ = 0;  // the field's place in the group: it rises with the body
    // What the raised body carries past the top of the screen (the title and its header): out
    // of sight while raised, back when lowered.
    std::vector<platform::DisplayObjectPtr> raisedAway_;
    virtual void makeFields() = 0;
    platform::native::TextFieldPtr addField(double x, double width, const std::string& font, bool background,
                                            const std::string& text);
    // The body text centred on the panel, its top `below` under the panel's top; a touch on the
    // panel then lowers the keyboard.
    void makeCodeBody(const std::string& text, double size, double below, double width);
    void makeButtons(const std::string& cancelImg, const std::string& okImg, double inset, double lift);
    void press(const std::string& key);
    void teardown() override;
};

class dialogRedeemCode : public dialogRedeemCodeBase {
public:
    static constexpr const char* kModulePath = "dialogRedeemCode";
    static std::shared_ptr<dialogRedeemCode> create(const platform::Value& options = {}) {
        return make<dialogRedeemCode>(options);
    }
    const char* typeName() const override { return "dialogRedeemCode"; }
    // Heights of the field with the keyboard up and down.
    static double KBVISY();
    static double KBHIDY();
    platform::native::TextFieldPtr input() const { return fields.empty() ? nullptr : fields[0]; }
    bool createBody(const platform::Value& options) override;

protected:
    void makeFields() override;
};

class dialogRedeemMultiplayerCode : public dialogRedeemCodeBase {
public:
    static constexpr const char* kModulePath = "dialogRedeemMultiplayerCode";
    static std::shared_ptr<dialogRedeemMultiplayerCode> create(const platform::Value& options = {}) {
        return make<dialogRedeemMultiplayerCode>(options);
    }
    const char* typeName() const override { return "dialogRedeemMultiplayerCode"; }
    platform::ImageObjectPtr codeBox;
    bool createBody(const platform::Value& options) override;
    std::string code() const override;

protected:
    void makeFields() override;
};

void registerRedeemCodeDialogs();

}  // namespace comps
