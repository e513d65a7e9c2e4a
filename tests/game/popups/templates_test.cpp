// The message templates as data: every one builds, none changes, the rows and bodies stand where
// the library's anchors put them, and the hooks the data names do their work.
#include "game/art/sheets.h"
#include "game/widgets/Banner.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/util/textBox.h"
#include "platform/display/textobject.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"
#include "popup_fixture.h"
#include "support/seam_faults.h"

using namespace popuptest;

namespace {

TEST_F(PopupTest, EveryMessageTemplateBuildsAndStaysUnchanged) {
    auto names = popups::templates::names();
    // the 19 messages and the chart, then the naming, code, charm-purchase, house, revive, store
    // purchase, item information, report card, risky request and spell templates, then the rest of
    // the purchase, code, camera and release templates, the eight minigame pages, the doctor and the
    // newspaper, and the badge box's badge page
    ASSERT_EQ(names.size(), 52u);
    EXPECT_NE(std::find(names.begin(), names.end(), "BadgeBox"), names.end());
    EXPECT_EQ(names.front(), "Ok");
    for (const auto& name : names) {
        Value before = popups::templates::get(name);
        std::string json = platform::jsonEncode(before);
        auto p = popups::openTemplate(name, tbl({{"title", tbl({{"text", "T"}})}, {"body", tbl({{"text", "B"}})}}));
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(platform::jsonEncode(popups::templates::get(name)), json) << name << " was written into";
        p->close(tbl({{"force", true}}));
        settle();
    }
    EXPECT_FALSE(log.has("ERROR")) << "no template logs an error";
}

TEST_F(PopupTest, RowsStandAsTheAnchorsPlaceThem) {
    auto p = popups::openTemplate("OkCancel");
    ASSERT_TRUE(p);
    settle();  // measured at rest, after the pop-in
    auto cancel = p->button("cancel")->contentBounds();
    auto okb = p->button("ok")->contentBounds();
    EXPECT_NEAR(okb.xMin - cancel.xMax, 30, 1e-6) << "ok 30 to the right of cancel";
    auto face = p->childNamed("background")->contentBounds();
    EXPECT_NEAR((cancel.xMin + okb.xMax) / 2, (face.xMin + face.xMax) / 2, 1e-6) << "the pair is centred";
    EXPECT_NEAR(okb.yMax, face.yMax - 30, 1e-6);
    p->close(tbl({{"force", true}}));
    settle();

    auto lone = popups::openTemplate("Ok");
    settle();
    auto b = lone->button("ok")->contentBounds();
    face = lone->childNamed("background")->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, (face.xMin + face.xMax) / 2, 1e-6) << "a lone button stands centred";
    // The body stands 15 left of the icon, which is 70 in from the face's right edge.
    auto icon = lone->childNamed("icon")->contentBounds();
    auto body = lone->childNamed("body")->contentBounds();
    EXPECT_NEAR(body.xMax, icon.xMin - 15, 1.5);
}

// A row of one library button (its library place is beside a "cancel" the row lacks) looks for
// no cancel and stands centred under the face, 30 above its bottom edge.
TEST_F(PopupTest, LoneButtonRowsLookForNoCancel) {
    const struct {
        const char* templ;
        const char* button;
    } rows[] = {{"Ok", "ok"}, {"ReviveFailed", "ok"}, {"StickerCritterInfo", "ok"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.templ);
        log.lines.clear();
        auto p = popups::openTemplate(r.templ, tbl({{"title", tbl({{"text", "T"}})}, {"body", tbl({{"text", "B"}})}}));
        ASSERT_TRUE(p);
        settle();
        EXPECT_FALSE(log.has("Unable to find target")) << "no lookup of a missing button";
        auto b = p->button(r.button);
        ASSERT_TRUE(b);
        const auto box = b->contentBounds();
        const auto face = p->childNamed("background")->contentBounds();
        EXPECT_NEAR((box.xMin + box.xMax) / 2, (face.xMin + face.xMax) / 2, 1e-6) << "centred";
        EXPECT_NEAR(box.yMax, face.yMax - 30, 1e-6) << "30 above the face's bottom";
        p->close(tbl({{"force", true}}));
        settle();
    }
    // A row that has its cancel keeps the button beside it.
    log.lines.clear();
    auto pair = popups::openTemplate("OkCancel");
    ASSERT_TRUE(pair);
    settle();
    EXPECT_NEAR(pair->button("ok")->contentBounds().xMin - pair->button("cancel")->contentBounds().xMax, 30, 1e-6);
    EXPECT_FALSE(log.has("Unable to find target"));
    pair->close(tbl({{"force", true}}));
    settle();
}

TEST_F(PopupTest, RewardBodiesShrinkWhenTheyRunToTwoLines) {
    for (bool longText : {false, true}) {
        std::string text = longText ? std::string(400, 'w') + " and then some more words to wrap" : "Short.";
        auto p = popups::openTemplate("OneReward", tbl({{"body", tbl({{"text", text}})},
                                                        {"rewardGroup", tbl({{"reward1", tbl({{"item", "coins"}, {"quantity", 5}})}})}}));
        ASSERT_TRUE(p);
        settle();
        EXPECT_DOUBLE_EQ(popups::kit::textSize(*p->childNamed("body")), longText ? 25 : 30);
        // The backing is at least 500 wide.
        auto group = p->childNamed("rewardGroup");
        auto backing = popups::child(*group, "background");
        ASSERT_TRUE(backing);
        EXPECT_GE(backing->contentBounds().width(), 500 - 1e-6);
        p->close(tbl({{"force", true}}));
        settle();
    }
}

TEST_F(PopupTest, TheSaleTagShowsOnlyOnTheProductPackAlert) {
    for (bool pack : {false, true}) {
        std::string title = pack ? L("productPackAlertTitle") : "Something else";
        auto p = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", title}})}}));
        ASSERT_TRUE(p);
        auto tag = p->childNamed("saleTag");
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->isVisible(), pack);
        p->close(tbl({{"force", true}}));
        settle();
    }
}

TEST_F(PopupTest, BannerFitsItsTextAndStaysEmptyWithoutOne) {
    auto parent = platform::display::newGroup();
    // The room is the group's width (ribbon or text, the wider) less 200.
    for (size_t letters : {3u, 14u, 120u}) {
        auto b = comps::Banner::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                            {"text", std::string(letters, 'W')}}));
        ASSERT_TRUE(b && b->text && b->ribbon);
        double natural = b->text->width(), ribbon = b->ribbon->width();
        double room = std::max(natural, ribbon) - 200;
        EXPECT_NEAR(b->text->width() * b->text->xScale(), std::min(natural, room), 1e-6) << letters;
    }
    auto empty = comps::Banner::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))}, {"text", ""}}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->group()->numChildren(), 0u);
}

}  // namespace

namespace {

TEST_F(PopupTest, RewardIconsShowBackingCountGreyAndTrophy) {
    auto parent = platform::display::newGroup();
    Value p = Value(std::static_pointer_cast<platform::Object>(parent));
    auto plain = comps::rewardicon::create(tbl({{"parent", p}, {"item", "coins"}, {"quantity", 1}}));
    ASSERT_TRUE(plain && plain->bg && plain->icon);
    EXPECT_DOUBLE_EQ(plain->bg->xScale(), 0.5);
    EXPECT_FALSE(plain->quantityText) << "a single reward shows no count";
    EXPECT_FALSE(plain->icon->fillEffect());
    EXPECT_FALSE(plain->challengeMark);

    auto marked = comps::rewardicon::create(tbl({{"parent", p}, {"item", "itm_unknown"}, {"quantity", 12},
                                                 {"background", false}, {"desaturate", true}, {"challenge", true}}));
    ASSERT_TRUE(marked && marked->icon);
    EXPECT_FALSE(marked->bg);
    EXPECT_TRUE(marked->quantityText);
    EXPECT_FALSE(marked->challengeMark) << "the trophy marks the box: none without it";
    ASSERT_TRUE(marked->icon->isGroup()) << "an item without a picture is a labelled stand-in";
    for (const auto& c : static_cast<platform::Group&>(*marked->icon).children()) EXPECT_TRUE(c->fillEffect());
}

// A text with mark-up is laid out by the rich text engine; one without stays a single text; marks
// escaped as plain text are drawn as the characters themselves.
TEST_F(PopupTest, BodiesWithMarkupAreRichText) {
    struct Case {
        std::string body;
        bool rich;
        std::string drawn;  // the characters drawn, pieces joined
    };
    const std::string escaped = util::textBox::escapeMarkup("{Zip*}");
    for (const Case& c : {Case{"A *bold* word and an {outlined} one", true, "A bold word and an outlined one"},
                          Case{"Plain words only", false, "Plain words only"},
                          Case{"Hello " + escaped, false, "Hello {Zip*}"}}) {
        SCOPED_TRACE(c.body);
        auto p = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "T"}})}, {"body", tbl({{"text", c.body}})}}));
        ASSERT_TRUE(p);
        auto body = p->childNamed("body");
        ASSERT_TRUE(body);
        auto ft = body->isGroup() ? util::textBox::formattedTextOf(*body) : nullptr;
        EXPECT_EQ(ft != nullptr, c.rich);
        std::string drawn;
        if (ft) {
            auto g = ft->group();
            for (int i = 2; i <= g->numChildren(); ++i) {
                auto piece = std::dynamic_pointer_cast<platform::Group>(g->child(i));
                drawn += std::dynamic_pointer_cast<platform::TextObject>(piece->child(piece->numChildren()))->text();
            }
            // The outlined word carries its eight outline copies.
            EXPECT_GT(g->numChildren(), 3);
        } else {
            drawn = std::dynamic_pointer_cast<platform::TextObject>(body)->text();
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_DOUBLE_EQ(popups::kit::textSize(*body), 30);
        EXPECT_GT(popups::kit::textHeight(*body), 0);
        EXPECT_LE(body->contentBounds().xMax, p->childNamed("background")->contentBounds().xMax);
        // Text and size changes reach both kinds.
        popups::kit::setTextSize(*body, 25);
        EXPECT_DOUBLE_EQ(popups::kit::textSize(*body), 25);
        popups::kit::setText(*body, "New *text*");
        EXPECT_EQ(popups::kit::textOf(*body), c.rich ? "New *text*" : "New *text*");
        p->close(tbl({{"force", true}}));
        settle();
    }
}

// A body that gains mark-up after it was built is laid out by the rich text engine in its place, and
// one that loses it is a single text again; the popup's field and the old handle follow.
TEST_F(PopupTest, BodiesChangeKindWithTheirMarkup) {
    struct Case {
        const char* built;
        const char* then;
        bool rich;
    };
    for (const Case& c : {Case{"Plain words only", "Now *bold* and {outlined}", true},
                          Case{"A *bold* word", "Plain again", false}}) {
        SCOPED_TRACE(c.then);
        auto p = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "T"}})}, {"body", tbl({{"text", c.built}})}}));
        ASSERT_TRUE(p);
        settle();
        auto old = p->childNamed("body");
        ASSERT_TRUE(old);
        const int index = old->index();
        const std::string align = popups::argsOf(*old)["align"].toString("left");
        popups::kit::setTextSize(*old, 26);
        const platform::Bounds was = old->contentBounds();
        auto now = popups::kit::setText(*old, c.then);
        ASSERT_TRUE(now);
        EXPECT_NE(now, old);
        EXPECT_EQ(now->isGroup() && util::textBox::formattedTextOf(*now), c.rich);
        EXPECT_TRUE(old->isRemoved());
        EXPECT_EQ(p->childNamed("body"), now) << "the popup's field names the new text";
        EXPECT_EQ(now->parent().get(), static_cast<platform::DisplayObject*>(p.get()));
        EXPECT_EQ(now->index(), index) << "drawn where the old one was";
        EXPECT_EQ(now->name, "body");
        EXPECT_EQ(popups::argsOf(*now), popups::argsOf(*old)) << "keeps its description";
        const platform::Bounds is = now->contentBounds();
        EXPECT_NEAR(is.yMin, was.yMin, 1) << "same top";
        if (align == "center") EXPECT_NEAR(is.xMin + is.xMax, was.xMin + was.xMax, 2) << "same centre";
        else EXPECT_NEAR(is.xMin, was.xMin, 1) << "same left edge";
        // The old handle reaches the text shown now, with the size set before the change.
        EXPECT_EQ(popups::kit::textOf(*old), c.then);
        EXPECT_DOUBLE_EQ(popups::kit::textSize(*now), 26);
        popups::kit::setText(*old, c.built);
        auto back = p->childNamed("body");
        EXPECT_EQ(back->isGroup() && util::textBox::formattedTextOf(*back), !c.rich) << "and back";
        EXPECT_EQ(popups::kit::textOf(*back), c.built);
        p->close(tbl({{"force", true}}));
        settle();
    }
}

// The cancel-invitation popup stacks its bodies and the refund box between the title and the
// buttons, the box centred under the title (the library's own offset of the box does not carry over).
TEST_F(PopupTest, TheRefundBoxStandsCentredInTheInvitationsStack) {
    auto p = popups::openTemplate("CancelInvite", tbl({{"title", tbl({{"text", "T"}})},
                                                       {"body", tbl({{"text", "One"}})},
                                                       {"body2", tbl({{"text", "Two"}})},
                                                       {"body3", tbl({{"text", "Three"}})},
                                                       {"charmsCost", tbl({{"charmCostText", tbl({{"text", "1,500"}})}})}}));
    ASSERT_TRUE(p);
    settle();
    auto centreX = [](const platform::Bounds& b) { return (b.xMin + b.xMax) / 2; };
    const platform::Bounds title = p->childNamed("title")->contentBounds();
    const platform::Bounds box = p->childNamed("charmsCost")->contentBounds();
    EXPECT_NEAR(centreX(box), centreX(title), 1);
    EXPECT_NEAR(centreX(box), centreX(p->childNamed("background")->contentBounds()), 1);
    double above = title.yMax;
    for (const char* n : {"body", "body2", "charmsCost", "body3", "buttons"}) {
        const platform::Bounds b = p->childNamed(n)->contentBounds();
        EXPECT_GE(b.yMin, above - 12) << n << " stands below the one before";
        above = b.yMax;
    }
    p->close(tbl({{"force", true}}));
    settle();
}

// The price of the library's cost boxes stands in the part of its box right of the icon (centred
// on the box it lay under the charm icon), and is drawn above the box.
TEST_F(PopupTest, ACostBoxsPriceStandsRightOfItsIcon) {
    auto p = popups::openTemplate("StorePurchase", tbl({{"title", tbl({{"text", "T"}})},
                                                        {"body", tbl({{"text", "B"}})},
                                                        {"charmsCost", tbl({{"charmCostText", tbl({{"text", "1,500"}})}})},
                                                        {"coinsCost", tbl({{"coinCostText", tbl({{"text", "1,500"}})}})}}));
    ASSERT_TRUE(p);
    settle();
    struct Case {
        const char *group, *icon, *price;
    } cases[] = {{"charmsCost", "charmIcon", "charmCostText"}, {"coinsCost", "coinIcon", "coinCostText"}};
    for (const auto& c : cases) {
        auto g = p->childNamed(c.group);
        ASSERT_TRUE(g) << c.group;
        auto box = popups::child(*g, "box"), icon = popups::child(*g, c.icon), price = popups::child(*g, c.price);
        ASSERT_TRUE(box && icon && price) << c.group;
        const platform::Bounds bb = box->contentBounds(), ib = icon->contentBounds(), pb = price->contentBounds();
        EXPECT_GE(pb.xMin, ib.xMax) << c.group << ": the price is clear of the icon";
        EXPECT_LE(pb.xMax, bb.xMax) << c.group << ": the price stays in its box";
        auto parent = price->parent();
        ASSERT_TRUE(parent && parent == box->parent()) << c.group;
        int at = 0, boxAt = 0;
        for (int i = 1; i <= parent->numChildren(); ++i) {
            if (parent->child(i) == price) at = i;
            if (parent->child(i) == box) boxAt = i;
        }
        EXPECT_GT(at, boxAt) << c.group << ": the price is drawn above its box";
    }
    p->close(tbl({{"force", true}}));
    settle();
}

// The minigame pages draw their pictures from the minigames' sheets by frame name, and their
// columns follow the texts beside them.
TEST_F(PopupTest, MinigamePagesPlaceTheirSheetPicturesByTheirTexts) {
    auto over = popups::openTemplate("GameOver", tbl({{"title", tbl({{"text", "T"}})}}));
    ASSERT_TRUE(over);
    settle();
    const Value shared = art::loadTable("art/minigames/minigames");
    for (auto [n, frame] : {std::pair{"ribbon", "icon_high_score"}, std::pair{"coinBox", "bx_coins_earned"}}) {
        auto d = over->childNamed(n);
        ASSERT_TRUE(d) << n;
        EXPECT_TRUE(std::dynamic_pointer_cast<platform::ImageObject>(d)) << n << " is a frame of the sheet";
        // drawn at the frame's own size, not a stand-in's
        const Value f = art::getSheet(shared).get(art::getFrameIndex(shared, frame).value_or(0));
        EXPECT_DOUBLE_EQ(d->contentBounds().width(), f.get("width").toNumber()) << n;
        EXPECT_DOUBLE_EQ(d->contentBounds().height(), f.get("height").toNumber()) << n;
    }
    // The three tier boxes stand 145 apart, all three on the 460-wide sheet.
    auto b1 = over->childNamed("box1")->contentBounds(), b2 = over->childNamed("box2")->contentBounds();
    EXPECT_NEAR((b2.xMin + b2.xMax) / 2 - (b1.xMin + b1.xMax) / 2, 145, 1);
    over->close(tbl({{"force", true}}));
    settle();

    // The template opened with captions as long as a game's: each stays under its own box, short
    // of the next, and on the sheet (they ran together past its edge: "1,000 points5,000 points...").
    Value captions = tbl({{"title", tbl({{"text", "T"}})}});
    const char* tiers[] = {"1,000 points", "5,000 points", "20,000 points"};
    for (int i = 1; i <= 3; ++i) captions.set("box" + std::to_string(i), tbl({{"text", tbl({{"text", tiers[i - 1]}})}}));
    auto raw = popups::openTemplate("GameOver", captions);
    ASSERT_TRUE(raw);
    settle();
    const auto sheet = raw->childNamed("background")->contentBounds();
    double lastRight = sheet.xMin;
    for (int i = 1; i <= 3; ++i) {
        auto box = std::dynamic_pointer_cast<platform::Group>(raw->childNamed("box" + std::to_string(i)));
        ASSERT_TRUE(box);
        auto text = popups::child(*box, "text"), boxPic = popups::child(*box, "box");
        ASSERT_TRUE(text && boxPic);
        const auto t = text->contentBounds(), pic = boxPic->contentBounds();
        EXPECT_LE(t.width(), 110.5) << tiers[i - 1];
        EXPECT_NEAR((t.xMin + t.xMax) / 2, (pic.xMin + pic.xMax) / 2, 1) << tiers[i - 1];
        EXPECT_GT(t.xMin, lastRight) << tiers[i - 1] << " meets the caption before it";
        lastRight = t.xMax;
    }
    EXPECT_LT(lastRight, sheet.xMax);
    raw->close(tbl({{"force", true}}));
    settle();

    for (const char* longer : {"", " and then a much longer text that runs on over several lines of the page"}) {
        SCOPED_TRACE(longer);
        Value a = tbl({});
        for (const char* d : {"desc3", "desc4"}) a.set(d, tbl({{"text", std::string("Pins") + longer}}));
        auto page = popups::openTemplate("Rorarizariz", a);
        ASSERT_TRUE(page);
        settle();
        for (int i = 2; i <= 4; ++i) {
            auto pic = page->childNamed("image" + std::to_string(i))->contentBounds();
            auto desc = page->childNamed("desc" + std::to_string(i + 1))->contentBounds();
            EXPECT_NEAR((pic.yMin + pic.yMax) / 2, (desc.yMin + desc.yMax) / 2, 1) << "image" << i;
        }
        auto d3 = page->childNamed("desc3")->contentBounds(), d4 = page->childNamed("desc4")->contentBounds();
        EXPECT_NEAR(d4.yMin, d3.yMax + 15, 1);
        page->close(tbl({{"force", true}}));
        settle();
    }

    auto space = popups::openTemplate("VuvirEzu");
    ASSERT_TRUE(space);
    settle();
    const double third = space->childNamed("background")->contentBounds().width() / 3;
    for (const char* d : {"desc2", "desc3"})
        EXPECT_DOUBLE_EQ(popups::layoutBox(*space->childNamed(d)).width(), third) << d;
    EXPECT_DOUBLE_EQ(popups::layoutBox(*space->childNamed("desc1")).width(),
                     popups::layoutBox(*space->childNamed("image1")).width());
    space->close(tbl({{"force", true}}));
    settle();
}

// Where a text's words stand: a box text's box can be wider than its longest line.
platform::Bounds inked(const platform::DisplayObject& d) {
    auto b = d.contentBounds();
    auto t = dynamic_cast<const platform::TextObject*>(&d);
    if (!t || !(t->layout().width > 0)) return b;
    double widest = 0;
    for (const auto& l : t->layout().lines) widest = std::max(widest, l.width);
    const double w = widest * b.width() / t->layout().width, mid = (b.xMin + b.xMax) / 2;
    switch (t->alignment()) {
        case platform::text::Align::Left: b.xMax = b.xMin + w; break;
        case platform::text::Align::Right: b.xMin = b.xMax - w; break;
        case platform::text::Align::Center: b.xMin = mid - w / 2, b.xMax = mid + w / 2; break;
    }
    return b;
}

// Each minigame's how-to page in three languages: every text and picture but the title plaque
// stands inside the face's rim (the rim is 20 of the picture's 760, 24 points on the 912-wide face),
// and no two of its texts meet.
TEST_F(PopupTest, MinigamePagesKeepTheirPartsInsideTheRim) {
    constexpr double kRim = 24;
    for (const char* language : {"en", "de", "ja"}) {
        util::l10n::load(language);
        for (const char* name : {"Dovovazadev", "EggBalance", "RirevIde", "Rorarizariz", "VuvirEzu", "Dozodaderidav", "SleepMinigame"}) {
            SCOPED_TRACE(std::string(language) + " " + name);
            auto page = popups::openTemplate(name);
            ASSERT_TRUE(page);
            settle();
            const auto face = page->childNamed("background")->contentBounds();
            std::vector<std::pair<std::string, platform::Bounds>> texts;
            for (const auto& c : page->children()) {
                if (!c->isVisible() || c->name == "background" || c->name == "title" || c->name == "buttons" || c->name == "scrim") continue;
                const auto b = inked(*c);
                if (!(b.width() > 0)) continue;
                EXPECT_TRUE(b.xMin >= face.xMin + kRim && b.xMax <= face.xMax - kRim && b.yMin >= face.yMin + kRim && b.yMax <= face.yMax - kRim)
                    << c->name << " [" << b.xMin << ", " << b.yMin << ", " << b.xMax << ", " << b.yMax << "] on the rim of ["
                    << face.xMin << ", " << face.yMin << ", " << face.xMax << ", " << face.yMax << "]";
                if (c->name.rfind("desc", 0) == 0) texts.emplace_back(c->name, b);
            }
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const auto &a = texts[i].second, &b = texts[j].second;
                    EXPECT_TRUE(a.xMax <= b.xMin || b.xMax <= a.xMin || a.yMax <= b.yMin || b.yMax <= a.yMin)
                        << texts[i].first << " meets " << texts[j].first;
                }
            page->close(tbl({{"force", true}}));
            settle();
        }
    }
}

// The fashion page in each language: its two texts stand on the plain part of the picture's pink
// panel, apart from each other and from the drawing, and the panel stands on the sheet.
TEST_F(PopupTest, TheFashionPageKeepsItsTextsOnThePlainPanel) {
    const char* const atlas = "art/minigames/dozodaderidav/dozodaderidav";
    const Value table = art::loadTable(atlas);
    const auto index = art::getFrameIndex(table, "gameplay_popup");
    ASSERT_TRUE(index);
    const Value f = art::getSheet(table).get(*index);
    platform::render::Pixels sheetPixels;
    std::string why;
    ASSERT_EQ(platform::render::readPngFile(platform::pathFor(std::string(atlas) + ".png", platform::Folder::Resources), sheetPixels, &why), 1)
        << why;
    const int fx = static_cast<int>(f.get("x").toInt()), fy = static_cast<int>(f.get("y").toInt());
    const double fw = f.get("width").toNumber(), fh = f.get("height").toNumber();
    const uint8_t panel[3] = {0xff, 0xd6, 0xec};
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        util::l10n::load(language);
        auto page = popups::openTemplate("Dozodaderidav");
        ASSERT_TRUE(page);
        settle();
        const auto sheet = page->childNamed("background")->contentBounds();
        const auto pic = page->childNamed("image1")->contentBounds();
        EXPECT_TRUE(pic.xMin >= sheet.xMin && pic.xMax <= sheet.xMax && pic.yMin >= sheet.yMin && pic.yMax <= sheet.yMax)
            << "the panel on the sheet";
        const auto d1 = page->childNamed("desc1")->contentBounds(), d2 = page->childNamed("desc2")->contentBounds();
        EXPECT_TRUE(d1.yMax <= d2.yMin || d1.xMax <= d2.xMin) << "the texts apart";
        for (const auto& [name, t] : {std::pair{"desc1", d1}, std::pair{"desc2", d2}}) {
            ASSERT_TRUE(t.xMin >= pic.xMin && t.xMax <= pic.xMax && t.yMin >= pic.yMin && t.yMax <= pic.yMax) << name << " inside the panel";
            // Every pixel of the picture under the text's box is the panel's own pink.
            int off = 0;
            for (int y = static_cast<int>((t.yMin - pic.yMin) * fh / pic.height()); y < (t.yMax - pic.yMin) * fh / pic.height(); ++y)
                for (int x = static_cast<int>((t.xMin - pic.xMin) * fw / pic.width()); x < (t.xMax - pic.xMin) * fw / pic.width(); ++x) {
                    const uint8_t* px = sheetPixels.at(fx + x, fy + y);
                    bool plain = px[3] == 255;
                    for (int c = 0; c < 3; ++c) plain = plain && std::abs(px[c] - panel[c]) <= 8;
                    off += !plain;
                }
            EXPECT_EQ(off, 0) << name << ": pixels of the drawing or the rim under the text";
        }
        page->close(tbl({{"force", true}}));
        settle();
    }
}

}  // namespace


// A popup's options are its own or its template's parts by name; a part the template does not have
// (a misspelt override) or an option of the wrong kind is refused, naming the option.
TEST_F(PopupTest, APopupTakesItsOwnOptionsAndItsTemplatesPartsOnly) {
    struct Case {
        const char* what;
        Value args;
        int faults;
    };
    const Case cases[] = {
        {"a part overridden, as the sticker book does", tbl({{"attribute", tbl({{"image", "art/missing.png"}})}}), 0},
        {"the popup's own options", tbl({{"nobg", true}, {"y", 300}, {"closeOnOutsideTap", false}}), 0},
        {"a part the template lacks", tbl({{"atribute", tbl({{"image", "art/missing.png"}})}}), 1},
        {"an option of the wrong kind", tbl({{"y", "middle"}}), 1},
    };
    for (const auto& c : cases) {
        seamtest::ExpectFaults expect;
        auto p = popups::openTemplate("StickerCritterInfo", c.args);
        EXPECT_TRUE(p) << c.what;
#if HW_SEAM_CHECKS
        EXPECT_EQ(expect.seen(), c.faults) << c.what;
#endif
        if (p && p->close) p->close(Value());
        settle();
    }
}
