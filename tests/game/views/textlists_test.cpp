// The line rules of the credits and licence files.
#include "game/views/front/vTextLists.h"

#include <gtest/gtest.h>

using game::views::parseCreditsLine;
using game::views::splitLines;

namespace {

TEST(TextListLines, CreditsLinesSplitAtTheLastInnerColon) {
    struct Case {
        const char* line;
        bool shown, heading;
        const char* text;
    } cases[] = {
        {"H1:Pictures", true, true, "Pictures"},
        {"h1:Pictures", true, true, "Pictures"},
        {"H1:Time: 12:30", true, false, "30"},  // the word is everything before the last colon
        {"NORMAL:The team", true, false, "The team"},
        {"anything:x", true, false, "x"},
        {"A:B:C", true, false, "C"},
        {"H1:", false, false, ""},           // the only colon is the last character
        {":Text", false, false, ""},         // nothing before it
        {"No colon here", false, false, ""},
        {"", false, false, ""},
        {"H1:Hatch:", true, true, "Hatch:"},  // a final colon is skipped for the one before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto row = parseCreditsLine(c.line);
        ASSERT_EQ(row.has_value(), c.shown);
        if (!row) continue;
        EXPECT_EQ(row->heading, c.heading);
        EXPECT_EQ(row->text, c.text);
    }
}

TEST(TextListLines, EveryLineCountsAndEmptyLinesStay) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"", {}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitLines(c.text), c.lines);
    }
}

}  // namespace

#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/text/text.h"

#include <functional>

namespace {

std::string resource(const char* name) {
    std::string text;
    EXPECT_TRUE(platform::readFile(platform::pathFor(name, platform::Folder::Resources), text)) << name;
    return text;
}

TEST(TextListScreens, ScrollsAreExactlyAsTallAsTheirRows) {
    platform::engine().reset();
    platform::display::reset();
    AS().refresh();
    double least = 0;
    int rows = 0;
    for (const auto& line : splitLines(resource("credits.txt")))
        if (auto row = parseCreditsLine(line)) least += row->heading ? 60 : 48, ++rows;
    EXPECT_GT(rows, 5);
    auto credits = game::views::vCredits::create();
    ASSERT_TRUE(credits->scrollView);
    // Each row keeps every line it wraps to (a long one lost its end in a one-line box), and the
    // scroll is the rows' boxes together.
    double want = 0;
    int texts = 0;
    std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
        if (o.type() == platform::DisplayType::Text) {
            const auto& t = static_cast<const platform::TextObject&>(o);
            EXPECT_EQ(platform::text::layout(t.text(), t.font(), t.size(), t.boxWidth()).lines.size(), t.layout().lines.size())
                << t.text();
            want += t.boxHeight();
            ++texts;
        }
        if (o.isGroup())
            for (const auto& c : static_cast<const platform::Group&>(o).children()) walk(*c);
    };
    walk(*credits->scrollView->view());
    EXPECT_EQ(texts, rows);
    EXPECT_DOUBLE_EQ(credits->contentHeight, want);
    EXPECT_GT(want, least) << "a row of the credits wraps";
    credits->destroy();
    auto eula = game::views::vEula::create();
    auto lines = splitLines(resource("eula_en.txt"));
    ASSERT_GT(lines.size(), 3u);
    // At least one line of 18-point text per paragraph, the empty one included.
    EXPECT_GT(eula->contentHeight, 18.0 * static_cast<double>(lines.size()));
    eula->destroy();
    platform::display::reset();
    platform::engine().reset();
}

}  // namespace
