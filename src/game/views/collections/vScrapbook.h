#pragma once
// The scrapbook (`views.vScrapbook`): one row per egg type of the egg-type cost list, each the
// type's sticker-book button and a sideways strip of its hatched eggs, newest first, each drawn as
// its egg with the date. The rows scroll up and down with the column of buttons. An egg opens its
// stats page; a button opens the sticker book at its type's page. A button's mark tells that a
// sticker of the type was collected and waits to be placed; the type the last collection named
// bounces its mark in when its row comes into view.
//
// Landscape: a row is a third of the content height; the row art is scaled to it and the cells
// stand in the middle of their row.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {
class momentumScroll;
class zaririactor;
}
namespace data::models {
class modelEgg;
}

namespace game::views {

class vScrapbook : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vScrapbook";
    static constexpr const char* kSheet = "art/books/scrapbook/scrapbook";
    static std::shared_ptr<vScrapbook> create(const platform::Value& options = {}) { return make<vScrapbook>(options); }
    const char* typeName() const override { return "vScrapbook"; }
    static void registerScene();

    // The row height (a third of the content height) and the scale of the row art to it.
    static double rowHeight();
    static double rowScale();

    struct Row {
        std::string eggtype;
        platform::GroupPtr strip, button;
        platform::DisplayObjectPtr scrim, mark, noEgg;
        std::shared_ptr<comps::momentumScroll> scroller;
        std::vector<std::string> cellNames;  // cell backgrounds, left to right
        double leftLimit = 0;
    };

    platform::GroupPtr ScrollView, eggTypeScroll;
    std::vector<Row> rows;
    double frameWidth = 0, top = 0;
    std::vector<std::string> eggIds;
    std::vector<std::shared_ptr<data::models::modelEgg>> eggs;
    std::vector<std::shared_ptr<comps::zaririactor>> actors;
    platform::GroupPtr bounceGroup;
    platform::DisplayObjectPtr bounceMark;
    platform::DisplayObjectPtr btnClose, touchArea;
    std::shared_ptr<comps::momentumScroll> rowScroller, typeScroller;

    void init(const platform::Value& options) override;
    void insertRow(int r, const std::string& eggtype);
    void update() override;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
};

}  // namespace game::views
