/*
 * Builds scrolling text screens out of resource files and gives them a shared frame of board,
 * banner, scroll area and back button. A text screen first stacks its boxes in a group without a
 * parent, adding up their heights, because the base init needs the total as scrollHeight when it
 * creates the scroll view; setContent then moves the group inside. Leaving goes through goBack,
 * from the button or the back key, and teardown gives back what init took from the rest of the
 * program: the key listener and the shelf's visibility.
 */
#include "game/views/front/vTextLists.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonFonts.h"
#include "game/widgets/Banner.h"
#include "game/data/models/modelOwner.h"
#include "game/util/l10n.h"
#include "game/views/front/imgSplash.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

// Falls back to the system font when the role has no string entry, so a caller can pass the result
// on unchecked.
std::string font(const char* role) {
    Value f = addons::addonFonts::fonts().get(role);
    return f.isString() ? f.str() : "native.systemFont";
}

// A file that can't be found or read is logged and does not stop the screen: an empty text splits
// into no lines, and the view opens with just its frame.
std::string readResource(const std::string& name) {
    std::string text;
    std::string path = platform::pathFor(name, platform::Folder::Resources);
    if (path.empty() || !platform::readFile(path, text)) Log::error("{} could not be read", name);
    return text;
}

// A text box 80 % of the content width wide, centred horizontally, its top at y.
platform::TextObjectPtr textBox(const platform::GroupPtr& parent, const std::string& text, double y, double height,
                                const std::string& fontName, double size) {
    platform::TextOptions o;
    o.text = text;
    o.width = AS().width * 0.8;
    o.height = height;
    o.font = fontName;
    o.fontSize = size;
    o.align = "center";
    auto t = platform::display::newText(parent, o);
    // With the anchor at the top centre, y is the upper edge, so callers stack boxes by adding
    // each height to y. The x is in the scroll area's own coordinates, 940 / 2 = 470, not the
    // screen's.
    t->setAnchor(0.5, 0);
    t->setPosition(vUsersListBase::kScrollViewWidth / 2, y);
    return t;
}

}  // namespace

// Scans from the end; the test comes before the decrement, so index 0 is still visited and an
// empty line ends the loop at once. "H1:Team:" skips its final colon, which has nothing after it,
// and gives the heading "Team:". "H1:Team: Art" splits at the second colon, so its word is
// "H1:TEAM" and the row is an ordinary " Art".
std::optional<CreditsRow> parseCreditsLine(const std::string& line) {
    // The last colon with a character on each side.
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] != ':' || i == 0 || i + 1 >= line.size()) continue;
        std::string word = line.substr(0, i);
        // toupper is undefined for negative values, which bytes of accented text can be in a
        // signed char, hence the cast.
        for (auto& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return CreditsRow{word == "H1", line.substr(i + 1)};
    }
    return std::nullopt;
}

// "a\r\n\nb" gives "a", "" and "b"; "a\n" gives only "a", since no empty line is added after a
// final newline; an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        // After a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
    }
    return out;
}

// The view must already be held by a shared pointer, as shared_from_this is used here. Objects are
// added to the group from back to front: board, paper, list, banner, buttons. The options are kept
// because goBack reads backBtnCallBack from them later.
void vUsersListBase::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    options_ = options;
    auto g = group();
    const auto& as = AS();
    auto bg = platform::display::newImage(g, "art/global_assets/misc_panels/bg_wood.png");
    bg->setPosition(as.content.centerX, (as.content.height - 80) / 2);
    // A sheet of paper on the board under the text: dark text on the bare wood read at barely 3:1.
    const double sheetW = AS().width * 0.8 + 48, sheetTop = as.screen.top + 90;
    // Its foot runs past the screen's edge, as the list scrolls out under it.
    const double sheetFoot = as.screen.bottom + 24;
    // The rectangle is placed by its centre. On a screen from 0 to 768 the top is 90 and the foot
    // 792, so the centre is 441 and the height 702.
    auto sheet = platform::display::newRoundedRect(g, as.content.centerX, (sheetTop + sheetFoot) / 2, sheetW,
                                                   sheetFoot - sheetTop, 18);
    sheet->setFillColor(0.99, 0.96, 0.88, 0.94);
    sheet->name = "paper";
    bboard = platform::display::newGroup(g);
    Value title = options.get("viewTitle");
    bannerSprite = comps::Banner::create(tbl({{"text", title.isString() ? title.str() : ""},
                                              {"parent", Value(std::static_pointer_cast<platform::Object>(g))}}));
    banner = bannerSprite->group();
    banner->translate(0, as.screen.top);
    // Measured from the finished banner: the scroll area begins where the banner ends and takes
    // the rest of the screen.
    double bannerH = banner->contentHeight();
    Value scroll = options.get("scrollHeight");
    // The callbacks below hold the view weakly. A strong pointer in a listener that the view or
    // the runtime owns would keep the view alive after it is left.
    std::weak_ptr<vUsersListBase> weak = std::static_pointer_cast<vUsersListBase>(shared_from_this());
    scrollView = platform::widgets::ScrollView::create(tbl({
        {"left", as.content.centerX - scrollViewWidth / 2},
        {"top", as.screen.top + bannerH},
        {"width", scrollViewWidth},
        {"height", as.screen.height - bannerH},
        {"scrollWidth", scrollViewWidth},
        {"scrollHeight", scroll.isNumber() ? scroll.toNumber() : 0},
        {"backgroundColor", platform::arr({1, 1, 1, 0})},
        {"horizontalScrollDisabled", true},
        {"listener", platform::fn([weak](const platform::Args& a) -> Value {
             if (auto self = weak.lock(); self && !a.empty()) self->scrollListener(a[0]);
             return {};
         })},
    }));
    if (scrollView) bboard->insert(scrollView);
    banner->toFront();
    backButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_back.png"},
        {"x", as.screen.left + 25 + 40},
        {"y", as.screen.top + 32 + 40},
        {"width", 80},
        {"height", 80},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto self = weak.lock()) self->goBack();
             return {};
         })},
    }));
    Value ctxFile = options.get("contextButtonFileName"), ctxFn = options.get("contextButtonCallback");
    // Both options are needed; with one missing there is no context button and the pointer stays
    // null.
    if (ctxFile.isString() && ctxFn.isFunction())
        contextButton = widgets::Button::create(tbl({{"defaultFile", ctxFile},
                                                     {"x", 896},
                                                     {"y", 52},
                                                     {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                     {"onRelease", ctxFn}}));
    // The back key leaves the list as the back button does.
    // The shelf stays out of the way while a list is up.
    if (auto app = game::context(); app && app->shelfGroup) {
        // Remembered so that teardown restores the earlier state and does not show a shelf that
        // was hidden before the list opened.
        shelfWasVisible_ = app->shelfGroup->isVisible();
        app->shelfGroup->setVisible(false);
    }
    // Acts on "up" only, so one press leaves once, but answers true for the other phases of the
    // back key too. Keys are ignored unless the view is ON.
    keyListener_ = platform::runtime().addEventListener("key", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || self->viewState != ON) return {};
        if (e.get("keyName").str() != "back") return {};
        if (e.get("phase").str() == "up") self->goBack();
        return true;
    });
}

void vUsersListBase::setContent(const platform::GroupPtr& content) {
    if (scrollView && content) scrollView->insert(content);
}

// Button and key can both arrive while the overlay is coming up; leaving_ is never cleared, so
// only the first one counts.
void vUsersListBase::goBack() {
    if (leaving_) return;
    leaving_ = true;
    std::weak_ptr<vUsersListBase> weak = std::static_pointer_cast<vUsersListBase>(shared_from_this());
    auto leave = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // A callback replaces the navigation: "PREV" is then not opened here, and the callback has
        // to lead somewhere itself.
        Value cb = self->options_.get("backBtnCallBack");
        if (cb.isFunction())
            cb.call({});
        else if (auto app = game::context())
            app->gotoView("PREV");
    };
    if (auto app = game::context())
        app->showLoad(leave);
    else
        leave();
}

bool vUsersListBase::onStart() {
    if (auto app = game::context()) app->hideLoad(nullptr, 100);
    // One-shot: the flag is cleared before the slide starts, so a second start does not repeat it.
    // vCredits and vEula override onStart without calling this one, so they don't slide.
    if (doPostInitTransition) {
        doPostInitTransition = false;
        platform::TransitionOptions o;
        o.time = 800;
        o.delay = 1000;
        platform::engine().transitions.to(bboard, {{"y", 0}}, o);
    }
    return false;
}

// The key listener sits on the global runtime and would outlast the view, so it is removed here;
// zeroing the id keeps a second call from removing it again.
void vUsersListBase::teardown() {
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
    keyListener_ = 0;
    if (auto app = game::context(); app && app->shelfGroup) app->shelfGroup->setVisible(shelfWasVisible_);
    qvl1000::qvViewBase::teardown();
}

void vCredits::init(const Value& options) {
    auto content = platform::display::newGroup(nullptr);
    double y = 0;
    for (const std::string& line : splitLines(readResource("credits.txt"))) {
        auto row = parseCreditsLine(line);
        if (!row) continue;
        // At least a line's height, and as many lines as the row wraps to (a long row lost its end).
        const std::string face = font(row->heading ? "AndesExtraBold" : "Andes");
        const double size = row->heading ? 48 : 32;
        // The probe with height 0 finds out how high the wrapped text is, and is removed before
        // the real box is made. An ordinary row measuring 38 gets 48, one that wraps to 76 gets
        // 76.
        auto probe = textBox(content, row->text, 0, 0, face, size);
        const double h = std::max(row->heading ? 60.0 : 48.0, probe->contentHeight());
        probe->removeSelf();
        auto t = textBox(content, row->text, y, h, face, size);
        t->setFillColor(0.192, 0.184, 0.459);
        y += h;
    }
    contentHeight = y;
    Value opts = options.isTable() ? options : tbl({});
    opts.set("scrollHeight", y);
    // A title given by the caller wins over the localized default.
    if (!opts.get("viewTitle").isString()) opts.set("viewTitle", L("creditsTitleText"));
    vUsersListBase::init(opts);
    setContent(content);
}

bool vCredits::onStart() {
    if (auto app = game::context()) {
        app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
        app->AT("viewcredits");
    }
    return false;
}

// Works as vCredits::init does, but with no minimum height: each paragraph takes just what its
// probe measured. The text comes from the one file in any language; only the default title is
// localized.
void vEula::init(const Value& options) {
    auto content = platform::display::newGroup(nullptr);
    double y = 0;
    const std::string andes = font("Andes");
    for (const std::string& line : splitLines(readResource("eula_en.txt"))) {
        auto probe = textBox(content, line, 0, 0, andes, 18);
        double h = probe->contentHeight();
        probe->removeSelf();
        auto t = textBox(content, line, y, h, andes, 18);
        t->setFillColor(0.314, 0.118, 0.118);
        y += h;
    }
    contentHeight = y;
    Value opts = options.isTable() ? options : tbl({});
    opts.set("scrollHeight", y);
    if (!opts.get("viewTitle").isString()) opts.set("viewTitle", L("eulaTitle"));
    vUsersListBase::init(opts);
    setContent(content);
}

bool vEula::onStart() {
    if (auto app = game::context()) {
        app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
        app->AT("vieweula");
    }
    return false;
}

// The has() checks make repeated calls harmless: a path that is already registered keeps its first
// entry.
void registerFrontScreenViews() {
    auto& reg = qvl1000::classes();
    if (!reg.has(imgSplash::kModulePath)) reg.add<imgSplash>(imgSplash::kModulePath);
    if (!reg.has(vUsersListBase::kModulePath)) reg.add<vUsersListBase>(vUsersListBase::kModulePath);
    if (!reg.has(vCredits::kModulePath)) reg.add<vCredits>(vCredits::kModulePath);
    if (!reg.has(vEula::kModulePath)) reg.add<vEula>(vEula::kModulePath);
}

}  // namespace game::views
