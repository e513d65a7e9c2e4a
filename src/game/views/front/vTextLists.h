#pragma once
// The list screens: the base (`views.vUsersListBase`: wooden background, title banner, a vertical
// scroll area 940 wide and a back button) and the two text screens on it, the credits
// (`views.vCredits`, from "credits.txt") and the licence text (`views.vEula`, from "eula_en.txt").
//
// credits.txt: one entry a line, "FORMAT:text", split at the last colon that has a character on
// each side; "H1" (any case) is a heading (60 high, AndesExtraBold 48), any other word an ordinary
// line (48 high, Andes 32); a line without such a colon adds nothing. eula_en.txt: one paragraph a
// line (Andes 18, wrapped at 80 % of the content width); an empty line still adds its empty box.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/widgets/scrollview.h"

namespace game::views {

struct CreditsRow {
    bool heading = false;
    std::string text;
};
// The row of one line of credits.txt, or nothing.
std::optional<CreditsRow> parseCreditsLine(const std::string& line);
// Lines of a text (a final line without a newline counts; "\r" before a newline is dropped).
std::vector<std::string> splitLines(const std::string& text);

class vUsersListBase : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "views.vUsersListBase";
    static constexpr double kScrollViewWidth = 940;

    static std::shared_ptr<vUsersListBase> create(const platform::Value& options = {}) {
        return make<vUsersListBase>(options);
    }
    const char* typeName() const override { return "vUsersListBase"; }
    vUsersListBase() { name = "vUsersListBase"; }

    void init(const platform::Value& options) override;
    bool onStart() override;
    // The scroll area's events (the text screens ignore them).
    virtual void scrollListener(const platform::Value&) {}
    // Back button and back key: the loading overlay, then backBtnCallBack or "PREV".
    void goBack();

    platform::GroupPtr bboard;
    platform::GroupPtr banner;
    std::shared_ptr<qvl1100::qvSpriteBase> bannerSprite;
    platform::widgets::ScrollViewPtr scrollView;
    double scrollViewWidth = kScrollViewWidth;
    platform::DisplayObjectPtr backButton, contextButton;
    bool doPostInitTransition = false;

protected:
    void teardown() override;
    // The content put into the scroll area.
    void setContent(const platform::GroupPtr& content);
    platform::Value options_;
    platform::ListenerId keyListener_ = 0;
    bool leaving_ = false;
    bool shelfWasVisible_ = true;
};

class vCredits : public vUsersListBase {
public:
    static constexpr const char* kModulePath = "views.vCredits";
    static std::shared_ptr<vCredits> create(const platform::Value& options = {}) { return make<vCredits>(options); }
    const char* typeName() const override { return "vCredits"; }
    vCredits() { name = "vCredits"; }
    void init(const platform::Value& options) override;
    bool onStart() override;
    double contentHeight = 0;
};

class vEula : public vUsersListBase {
public:
    static constexpr const char* kModulePath = "views.vEula";
    static std::shared_ptr<vEula> create(const platform::Value& options = {}) { return make<vEula>(options); }
    const char* typeName() const override { return "vEula"; }
    vEula() { name = "vEula"; }
    void init(const platform::Value& options) override;
    bool onStart() override;
    double contentHeight = 0;
};

// Registers the list views and the image splash with the class registry.
void registerFrontScreenViews();

}  // namespace game::views
