/*
 * Builds a fixed demonstration scene and returns handles to its main controls. buildShowcase()
 * makes one group, fills it with a background, captions and controls at hand-placed coordinates,
 * then gives one text field the keyboard focus and opens the alert if asked. The scroll view's
 * rows are made without a parent and inserted into the view, so their coordinates are those of its
 * content and not of the scene.
 */
#include "platform/native/showcase.h"

#include <string>

namespace platform::native {

namespace {

// The anchor makes x the left edge and y the vertical middle, so a caption lines up with the
// control whose y it is given.
TextObjectPtr caption(const GroupPtr& g, const std::string& text, double x, double y, double size = 20) {
    TextOptions o;
    o.text = text;
    o.fontSize = size;
    auto t = display::newText(g, o);
    t->setAnchor(0, 0.5);
    t->setPosition(x, y);
    t->setFillColor(0.15, 0.16, 0.2, 1);
    return t;
}

// Keeps the order of the items, since a picker column refers to its labels by index.
Value list(std::initializer_list<const char*> items) {
    Value a = arr();
    for (const char* s : items) a.table()->append(s);
    return a;
}

}  // namespace

Showcase buildShowcase(bool withAlert) {
    Showcase s;
    s.group = display::newGroup(nullptr);
    auto g = s.group;
    // Centred on (480, 320), so it covers 0 to 960 across and 0 to 640 down.
    auto bg = display::newRect(g, 480, 320, 960, 640);
    bg->setAnchor(0.5, 0.5);
    bg->setFillColor(0.9, 0.91, 0.93, 1);
    caption(g, "Buttons", 40, 40, 24);
    caption(g, "Switches", 40, 330, 24);
    caption(g, "Scroll view", 300, 40, 24);
    caption(g, "Picker wheel", 620, 40, 24);
    caption(g, "Text fields", 620, 400, 24);

    s.play = widgets::newButton(tbl({{"x", 140}, {"y", 100}, {"width", 200}, {"height", 56}, {"label", "Play"},
                                     {"fontSize", 24}, {"parent", g}}));
    s.cancel = widgets::newButton(tbl({{"x", 140}, {"y", 175}, {"width", 200}, {"height", 56}, {"label", "Cancel"},
                                       {"fontSize", 24}, {"emboss", true}, {"parent", g},
                                       {"fillColor", tbl({{"default", arr({0.85, 0.86, 0.9})}, {"over", arr({0.7, 0.71, 0.75})}})},
                                       {"labelColor", tbl({{"default", arr({0.2, 0.2, 0.3})}, {"over", arr({0, 0, 0})}})}}));
    s.plus = widgets::newButton(tbl({{"x", 140}, {"y", 260}, {"width", 64}, {"height", 64}, {"shape", "circle"},
                                     {"label", "+"}, {"fontSize", 34}, {"parent", g},
                                     {"fillColor", tbl({{"default", arr({0.3, 0.7, 0.35})}, {"over", arr({0.2, 0.5, 0.25})}})}}));

    s.checkOff = widgets::newSwitch(tbl({{"x", 70}, {"y", 390}, {"parent", g}}));
    s.checkOn = widgets::newSwitch(tbl({{"x", 70}, {"y", 450}, {"initialSwitchState", true}, {"parent", g}}));
    s.toggleOff = widgets::newSwitch(tbl({{"x", 90}, {"y", 520}, {"style", "onOff"}, {"parent", g}}));
    s.toggleOn = widgets::newSwitch(tbl({{"x", 90}, {"y", 585}, {"style", "onOff"}, {"initialSwitchState", true}, {"parent", g}}));
    caption(g, "Music", 110, 390);
    caption(g, "Sound effects", 110, 450);
    caption(g, "Notifications", 160, 520);
    caption(g, "Cloud save", 160, 585);

    // The content is 12 * 70 + 10 = 850 high in a view of 540, which leaves 310 to scroll. A
    // change to the number or the spacing of the rows must be made here and in the loop below.
    s.list = widgets::newScrollView(tbl({{"left", 300}, {"top", 70}, {"width", 280}, {"height", 540},
                                         {"scrollHeight", 12 * 70 + 10}, {"horizontalScrollDisabled", true},
                                         {"isBounceEnabled", false}, {"backgroundColor", arr({1, 1, 1})},
                                         {"parent", g}}));
    for (int i = 0; i < 12; ++i) {
        // The centre of the row: 40 for the first, which spans 10 to 70, and 810 for the last,
        // which ends at 840. That leaves gaps of 10 between rows and 10 below the last.
        double y = 10 + i * 70 + 30;
        // Centred at 140 in a view 280 wide, the 260 wide row keeps a margin of 10 on both sides.
        auto row = display::newRoundedRect(nullptr, 140, y, 260, 60, 10);
        row->setAnchor(0.5, 0.5);
        row->setFillColor(i % 2 ? Color{0.93, 0.95, 1, 1} : Color{1, 0.96, 0.9, 1});
        row->setStrokeColor(0.75, 0.78, 0.85, 1);
        row->setStrokeWidth(1.5);
        s.list->insert(row);
        TextOptions o;
        o.text = "Egg " + std::to_string(i + 1);
        o.fontSize = 22;
        auto t = display::newText(nullptr, o);
        t->setAnchor(0, 0.5);
        t->setPosition(24, y);
        t->setFillColor(0.2, 0.2, 0.3, 1);
        s.list->insert(t);
        // These buttons are not kept in the Showcase; only the scroll view gets them.
        auto adopt = widgets::newButton(tbl({{"x", 215}, {"y", y}, {"width", 90}, {"height", 40}, {"label", "Adopt"},
                                             {"fontSize", 18}}));
        s.list->insert(adopt);
    }
    // 35 is half of the 70 from one row to the next, so the list does not rest on a row boundary.
    s.list->scrollToPosition(0, -35, 0);

    s.picker = widgets::newPickerWheel(
        tbl({{"x", 770}, {"y", 220}, {"fontSize", 24}, {"parent", g},
             {"columns", arr({tbl({{"labels", list({"January", "February", "March", "April", "May", "June", "July",
                                                    "August", "September", "October", "November", "December"})},
                                   {"width", 170}, {"startIndex", 3}}),
                              tbl({{"labels", list({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                                    "14", "15"})},
                                   {"width", 90}, {"startIndex", 10}})})}}));

    s.name = newTextField(770, 460, 280, 50, g);
    s.name->setFont("native.systemFont", 24);
    // Characters of one, two and three UTF-8 bytes together, so that fonts and cursor positions
    // are tried on more than ASCII.
    s.name->setText("Ann 日本 é");
    s.email = newTextField(770, 530, 280, 50, g);
    s.email->setFont("native.systemFont", 24);
    // The text stays empty, which is what makes the placeholder visible.
    s.email->setPlaceholder("Parent's e-mail");
    s.email->setInputType("email");
    // Comes after setText, and focusGained() puts the cursor behind the last character.
    setKeyboardFocus(s.name);

    // Without the alert s.alert stays as it was constructed, so test it before use.
    if (withAlert) s.alert = alerts().show("Save your egg?", "Your egg will wait for you in the nursery.", {"Later", "Save"});
    return s;
}

}  // namespace platform::native
