// The adoption page of the developer gallery run as a player would run the game
// (tools/scripts/adoption_gallery.json): the friend code typed one character at a time gets its
// dashes and is handed over as shown, a rename paid in two taps takes the charms and saves them,
// basket 3 is bought for charms in two taps and stands in front with its adopt button, and the friend-invitation scene leads on to the shop for a shared egg.
// The code's OK button is drawn darkened until the code is whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"

namespace {

class HatchwellAdoptionGallery : public hwrun::HatchwellProcess {};

TEST_F(HatchwellAdoptionGallery, CodesRenameAndInvitation) {
    std::filesystem::copy_file(std::string(HW_SOURCE_DIR) + "/tools/scripts/adoption_gallery.json", path("gallery.json"));
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("gallery.json")});
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = r.out + r.err;
    EXPECT_NE(log.find("gallery: friend code abc-def-ghi-jkl"), std::string::npos) << "the dashes came while typing";
    EXPECT_EQ(log.find("gallery: egg code"), std::string::npos) << "a code short of the length cannot be confirmed";
    EXPECT_NE(log.find("Analytic event logged: renameegg"), std::string::npos);
    EXPECT_NE(log.find("Analytic event logged: purchase"), std::string::npos) << "basket 3 bought";
    std::string bought;
    ASSERT_TRUE(platform::readFile(path("basket_bought_tree.json"), bought));
    const size_t at = bought.find("a basket: 3");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(bought.find("basketOwned", at), std::string::npos) << "basket 3 owned";
    // It stands in front (the middle of the table, the largest) with its adopt button shown.
    const platform::Value tree = platform::jsonDecode(bought);
    platform::Value basket;
    std::function<void(const platform::Value&)> find = [&](const platform::Value& n) {
        if (!n.isTable() || basket.isTable()) return;
        if (n["name"].toString() == "a basket: 3") basket = n;
        for (size_t i = 1; i <= n["children"].length(); ++i) find(n["children"][static_cast<int>(i)]);
    };
    find(tree);
    ASSERT_TRUE(basket.isTable());
    EXPECT_NEAR(basket["x"].toNumber(0), 480, 1) << "in front";
    bool adopt = false;
    for (size_t i = 1; i <= basket["children"].length(); ++i) {
        const platform::Value c = basket["children"][static_cast<int>(i)];
        if (c["name"].toString() == "isSinglePlayerAdopt") adopt = c["alpha"].toNumber(0) > 0.99 && c["visible"].toBool(true);
    }
    EXPECT_TRUE(adopt) << "its adopt button is shown";
    for (const char* shot : {"basket_offer.png", "basket_armed.png", "basket_bought.png", "code_friend_typed.png", "code_egg_typed.png", "rename_typed.png", "rename_armed.png", "invite.png",
                             "invite_shop.png"})
        EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
    // The code entry's OK looks off until the code is whole: greyed and faded (its colour nearly
    // gone, against the lively enabled look), while the cancel button beside it keeps its colour
    // (the popup rises by 100 once the field has the focus).
    platform::render::Pixels empty, typed;
    ASSERT_EQ(platform::render::readPngFile(path("code_friend_empty.png"), empty), 1);
    ASSERT_EQ(platform::render::readPngFile(path("code_friend_typed.png"), typed), 1);
    auto chroma = [](const platform::render::Pixels& p, int x, int y) {
        const auto* c = p.at(x, y);
        return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    };
    EXPECT_LT(chroma(empty, 520, 490) * 2, chroma(typed, 520, 390)) << "the OK short of a code is greyed";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(empty.at(360, 490)[c], typed.at(360, 390)[c]) << "cancel, channel " << c;
    std::string shop;
    ASSERT_TRUE(platform::readFile(path("invite_shop_tree.json"), shop));
    EXPECT_NE(shop.find("bg_type"), std::string::npos) << "the shop for the shared egg";
}

}  // namespace
