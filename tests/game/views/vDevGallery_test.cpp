// The popup gallery starts only in development with HW_GALLERY set, and lists every template
// before its dialog rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/widgets/popups/templates.h"
#include "game/util/l10n.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"

namespace {

using game::views::vDevGallery;

std::optional<std::string> galleryOn(const std::string& name) {
    if (name == vDevGallery::VARIABLE) return std::string("on");
    return std::nullopt;
}

TEST(DevGallery, StartsOnlyInDevelopmentWithTheVariable) {
    LogCapture log;
    struct Case {
        double env;
        Lumarind::lmDevTools::EnvLookup lookup;
        bool starts;
    };
    auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    for (const Case& c : {Case{0, galleryOn, false}, Case{1, galleryOn, false}, Case{2, galleryOn, true}, Case{2, none, false}}) {
        auto entry = vDevGallery::startFromEnvironment(c.env, c.lookup);
        EXPECT_EQ(entry != nullptr, c.starts) << c.env;
        if (entry) {
            EXPECT_TRUE(qvl1000::classes().has(vDevGallery::kModulePath));
            EXPECT_FALSE(entry->enter()) << "no application to enter it";
        }
    }
    EXPECT_TRUE(log.has("Popup gallery: press f9"));
    // HW_GALLERY_LIVE starts the entry in a live or staging game of a development build, whose
    // own environment stays as it is; a release build never does.
    auto liveOn = [](const std::string& name) -> std::optional<std::string> {
        if (name == vDevGallery::LIVE_VARIABLE) return std::string("on");
        return std::nullopt;
    };
#ifdef NDEBUG
    const double entered = 0;
#else
    const double entered = 2;
#endif
    EXPECT_EQ(vDevGallery::entryEnvironment(0, liveOn), entered);
    EXPECT_EQ(vDevGallery::entryEnvironment(0, none), 0);
    EXPECT_EQ(vDevGallery::entryEnvironment(2, none), 2);
    EXPECT_EQ(vDevGallery::startFromEnvironment(vDevGallery::entryEnvironment(0, liveOn), galleryOn) != nullptr, entered == 2);
}

TEST(DevGallery, PagesListEveryTemplateAndTheDialogRowsAndTheMainPageFitsOnScreen) {
    platform::modules().reset();
    util::l10n::load("en");
    popups::templates::reset();
    auto names = popups::templates::names();
    std::erase(names, "PersonalityChart");  // it needs an egg: opened by the row "Personality"
    // A template another page opens (once the gallery's pages are registered, as the test before
    // this one does) is listed there instead.
    std::erase_if(names, [](const std::string& n) { return vDevGallery::onAPage(n); });
    // The Adoption and Game popups pages open these two through their openers.
    std::erase(names, "Rename");
    std::erase(names, "ItemInfo");
    auto messages = vDevGallery::rows(vDevGallery::kMessagesPage);
    ASSERT_EQ(messages.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(messages[i].name, names[i]);
    const std::vector<std::string> dialogRows = {"dialogBase", "dialogBase x3",    "Ok under dialog", "dialogGrow", "forcehatch",
                                                 "hatch skipGrow", "hatch instahatch", "buy enough",    "buy short"};
    auto dialogs = vDevGallery::rows(vDevGallery::kDialogsPage);
    ASSERT_EQ(dialogs.size(), dialogRows.size());
    for (size_t i = 0; i < dialogRows.size(); ++i) EXPECT_EQ(dialogs[i].name, dialogRows[i]);
    // The main page opens the two pages first; rows other parts of the game add follow.
    auto rows = vDevGallery::rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Messages >");
    EXPECT_EQ(rows[1].name, "Dialogs >");
    EXPECT_EQ(rows[2].name, "tutorial done");
    const size_t before = rows.size();
    vDevGallery::addRow("extra", [] {});
    vDevGallery::addRow("extra", [] {});
    EXPECT_EQ(vDevGallery::rows().size(), before + 1) << "a second row of one name replaces the first";
    // Rows stand 4 to a line, and every row of the main page, with every page the gallery's start
    // adds, is on the 640-high screen.
    ASSERT_TRUE(vDevGallery::startFromEnvironment(2, galleryOn));
    EXPECT_EQ(vDevGallery::rowCentre(5).x, vDevGallery::rowCentre(1).x);
    EXPECT_EQ(vDevGallery::rowCentre(4).y - vDevGallery::rowCentre(0).y, vDevGallery::STEP_Y);
    EXPECT_LE(vDevGallery::rowCentre(vDevGallery::rows().size() - 1).y + vDevGallery::ROW_H / 2, 640);
    popups::templates::reset();
    util::l10n::reset();
}

}  // namespace
