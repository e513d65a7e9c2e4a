#pragma once
// Three small dialogs no scene but the hatch's badge opens (all reach openDialog by module name):
// - "dialogReportCard" {egg}: the egg's report card with its name on the stat book's title frame
//   and a close button. A touch on the card does nothing; the first touch beside it, the close
//   button or the back key (no button list) close it. It stands above whatever is open, the hatch
//   dialog included, and leaves it going on.
// - "dialogEggSelect" {egg, title}: a panel that slides down from the top with the egg's meter;
//   no scrim, no buttons (the back key closes it at once); hide() slides it out, then closes it.
// - "dialogAdoptView" {egg (a display object with ui, update, eggtype), cost, callback}: an egg
//   type's name, description and price with Cancel and Buy; a tap beside the panel is "cancel".

#include <memory>
#include <string>
#include <vector>

#include "game/comps/dialogs/ReportCard.h"
#include "game/comps/dialogs/dialogBase.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class eggMeter;

class dialogReportCard : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogReportCard";
    static constexpr const char* kCloseImage = "art/books/btn_close.png";
    static std::shared_ptr<dialogReportCard> create(const platform::Value& options = {}) {
        return make<dialogReportCard>(options);
    }
    const char* typeName() const override { return "DialogReportCard"; }

    std::shared_ptr<data::models::modelEgg> egg;
    // The group holding the card and its header (the base's `body` is its body text).
    platform::GroupPtr cardBody, header;
    platform::DisplayObjectPtr titleFrame;
    platform::TextObjectPtr title;
    platform::RectObjectPtr touchEater;
    popups::kit::GameButtonPtr CloseButton;
    std::shared_ptr<ReportCard::Card> card;
    // The scale that fits card and header on the screen (1 when they fit as drawn).
    double fit = 1;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    bool touch(const platform::Value& event) override;
    // The screen bounds of what is drawn of an object: invisible parts left out.
    static platform::Bounds drawnBounds(const platform::DisplayObjectPtr& o);

protected:
    void teardown() override;
};

// An egg's meter: its mood, food and energy as three bars with their icons on a plate, green
// above the need's red threshold and red at or below it, following the egg every frame.
class eggMeter : public platform::Object {
public:
    static constexpr double kBarWidth = 180, kBarHeight = 22, kRowGap = 44;
    const char* typeName() const override { return "eggMeter"; }
    static const std::vector<std::string>& stats();

    // Options: parent (group), x, y.
    static std::shared_ptr<eggMeter> create(const platform::Value& options);
    platform::GroupPtr ui;
    platform::DisplayObjectPtr plate;
    struct Row {
        std::string stat;
        platform::RectObjectPtr back, fill;
        platform::ImageObjectPtr icon;
        double fraction = -1;
    };
    std::vector<Row> rows;

    void setEgg(const std::shared_ptr<data::models::modelEgg>& egg);
    void update();
    void destroy();
    // What a bar shows of a need: value / max held to 0..1 (0 for a body without the need).
    static double fractionOf(double value, double max);

private:
    std::weak_ptr<data::models::modelEgg> egg_;
};

class dialogEggSelect : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogEggSelect";
    static constexpr double SLIDE_IN_TIME = 200, SLIDE_OUT_TIME = 300;
    static std::shared_ptr<dialogEggSelect> create(const platform::Value& options = {}) {
        return make<dialogEggSelect>(options);
    }
    const char* typeName() const override { return "buyEggSelect"; }

    std::vector<std::shared_ptr<eggMeter>> meters;
    platform::TextObjectPtr titleText, titleShadow;
    bool hiding = false;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void update() override;
    // Slides the panel out, then closes the dialog through the stack (once).
    void hide();

protected:
    void teardown() override;

private:
    void createTitle(const std::string& text);
};

class dialogAdoptView : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogAdoptView";
    static constexpr double PANEL_SCALE_ADOPT = 1.666666667;
    static std::shared_ptr<dialogAdoptView> create(const platform::Value& options = {}) {
        return make<dialogAdoptView>(options);
    }
    const char* typeName() const override { return "CritterInfo"; }

    double cost = 0;
    std::string eggtype;
    platform::Value eggObject;  // the opener's egg, alive with the dialog
    platform::GroupPtr eggGroup;
    platform::TextObjectPtr titleText, typeText, description, costLabel, price;
    std::vector<platform::TextObjectPtr> priceShadows;
    platform::ImageObjectPtr tag;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    bool touch(const platform::Value& event) override;

protected:
    void teardown() override;
};

void registerCardDialogs();

}  // namespace comps
