#include "game/views/online/vNestaraProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonFonts.h"
#include "game/art/sheets.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/icons.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/widgets/button.h"
#include "game/widgets/personalityemblem.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace profilePlaques {

namespace {
// A saved rank as a whole number 0..3 (saved files are outside input).
int clampRank(const Value& v) {
    if (!v.isNumber() || !std::isfinite(v.toNumber())) return 0;
    return static_cast<int>(std::clamp(std::floor(v.toNumber()), 0.0, 3.0));
}
}  // namespace

std::vector<Minigame> minigames() {
    static const std::vector<Minigame> table = [] {
        std::vector<Minigame> out;
        util::DataTableResult r = util::loadDataTable("data.profileMinigames");
        if (!r.data.isTable()) Log::error("data.profileMinigames: {}", r.error);
        for (size_t i = 1; r.data.isTable() && i <= r.data.length(); ++i) {
            const Value e = r.data[static_cast<int>(i)];
            Minigame g{e["flag"].toString(""), e["icon"].toString(""), e["caption"].toString(""),
                       e["record"].toString(""), e["rank"].toString(""), e["tiers"].toString("")};
            const bool known = g.rank == "difficulties" || g.rank == "stats" || (g.rank == "tiers" && !g.tiers.empty());
            if (g.flag.empty() || g.record.empty() || !known) {
                Log::error("data.profileMinigames: entry {} is incomplete; left out", static_cast<double>(i));
                continue;
            }
            out.push_back(g);
        }
        return out;
    }();
    return table;
}

std::vector<Minigame> enabledMinigames() {
    std::vector<Minigame> out;
    const Value& B = data::models::modelUser::B;
    for (const auto& g : minigames())
        if (B.isTable() && B[g.flag] == Value(true)) out.push_back(g);
    return out;
}

int rankOf(const Minigame& game, const Value& record) {
    if (!record.isTable()) return 0;
    int best = 0;
    if (game.rank == "difficulties") {
        for (const char* d : {"easy", "medium", "hard"}) best = std::max(best, clampRank(record[std::string("mgebHighestRank_") + d]));
        return best;
    }
    if (game.rank == "stats") {
        const Value stats = record["stats"];
        for (int i = 1; i <= 3 && stats.isTable(); ++i) best = std::max(best, clampRank(stats[i]["highestRank"]));
        return best;
    }
    if (record["highestRank"].isNumber()) return clampRank(record["highestRank"]);
    const double score = record["highScore"].isNumber() ? record["highScore"].toNumber() : 0;
    const Value& B = data::models::modelUser::B;
    for (int i = 1; i <= 3; ++i) {
        // A tier missing from the tuning is never reached.
        const Value t = B.isTable() ? B[game.tiers + std::to_string(i)] : Value();
        const double threshold = t.isNumber() ? t.toNumber() : std::numeric_limits<double>::infinity();
        if (score >= threshold) best = i;
    }
    return best;
}

std::vector<std::pair<double, double>> layout(size_t n, double width, double plaqueW, double plaqueH) {
    constexpr size_t kPerRow = 4;
    std::vector<std::pair<double, double>> out;
    for (size_t start = 0, row = 0; start < n; start += kPerRow, ++row) {
        const size_t count = std::min(kPerRow, n - start);
        const double rowW = count * plaqueW + (count - 1) * 16.0;
        const double y = plaqueH / 2 + row * (plaqueH + 8);
        for (size_t i = 0; i < count; ++i) out.emplace_back((width - rowW) / 2 + plaqueW / 2 + i * (plaqueW + 16), y);
    }
    return out;
}

std::string personalityLine(const Value& mostHatched) {
    const double count = mostHatched.isTable() ? mostHatched["count"].toNumber(0) : 0;
    if (count <= 0 || !mostHatched["personality"].isString()) return "0";
    return mostHatched["personality"].str() + ": " + std::to_string(static_cast<long>(count));
}

}  // namespace profilePlaques

namespace {

std::string font(const char* role) {
    Value f = addons::addonFonts::fonts().get(role);
    return f.isString() ? f.str() : "native.systemFont";
}

constexpr const char* kCommon = "art/nestara/nestara_common";

platform::DisplayObjectPtr commonFrame(const platform::GroupPtr& parent, const char* name) {
    auto sheet = art::newSheet(kCommon);
    auto idx = art::getFrameIndex(art::loadTable(kCommon), name);
    if (!sheet || !idx) return platform::display::newImage(parent, "art/missing.png");
    return platform::display::newImage(parent, sheet, *idx);
}

// The egg type's icon of the egg-icon sheet; the normal egg's for an absent type.
platform::DisplayObjectPtr eggIcon(const platform::GroupPtr& parent, const Value& type) {
    const std::string t = type.isString() && !type.str().empty() ? type.str() : "normal";
    Value icon = data::icons::getEggIcon(t);
    if (!icon.isTable()) icon = data::icons::getEggIcon("normal");
    auto f = art::getFrameIndex(art::eggIconTable(), icon["img"].toString(""));
    auto sheet = art::newSheet("art/iap/iapeggs");
    if (!f || !sheet) return platform::display::newImage(parent, "art/missing.png");
    return platform::display::newImage(parent, sheet, *f);
}

const platform::Color kInk{0.29, 0.18, 0.12, 1};

}  // namespace

void vNestaraProfile::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModulePath,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

void vNestaraProfile::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    const auto& as = AS();
    auto bg = platform::display::newImage(g, "art/global_assets/misc_panels/bg_wood.png");
    bg->setPosition(as.content.centerX, as.content.centerY);
    const double bw = bg->width(), bh = bg->height();
    if (bw > 0 && bh > 0) {
        const double s = std::max(as.screen.width / bw, as.screen.height / bh);
        bg->setScale(s, s);
    }
    std::weak_ptr<vNestaraProfile> weak = std::static_pointer_cast<vNestaraProfile>(shared_from_this());
    backButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_back.png"},
        {"x", as.screen.left + 25 + 40},
        {"y", as.screen.top + 32 + 40},
        {"width", 80},
        {"height", 80},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             auto self = weak.lock();
             if (!self || self->leaving_) return {};
             self->leaving_ = true;
             if (auto a = game::context()) a->showLoad([] {
                     if (auto a2 = game::context()) a2->gotoView("PREV");
                 });
             return {};
         })},
    }));

    auto user = data::models::sessionUser();
    const Value nestara = user && user->data.isTable() ? user->data["nestara"] : Value();
    const std::string name = nestara.isTable() ? nestara["userName"].toString("") : "";
    if (name.empty()) return;
    auto app = game::context();
    stats = app && app->manager ? app->manager->compileProfileStatistics() : tbl({});

    // The header: the avatar in its frame with the edit mark, and the name box beside it.
    header = platform::display::newGroup(g);
    auto avatarGroup = platform::display::newGroup(header);
    avatarFrame = commonFrame(avatarGroup, "btn_profile");
    avatarFrame->name = "avatarFrame";
    const double fw = avatarFrame->width(), fh = avatarFrame->height();
    Value def = data::icons::getAvatarInfo(nestara["avatarIcon"])["def"];
    // No avatar chosen yet: the first of the list, as the sign-up shows it.
    if (!def.isTable()) def = data::icons::getAvatarIconDefs()[1];
    const std::string img = def.isTable() ? def["img"].toString("") : "";
    avatar = platform::display::newImage(avatarGroup, img.empty() ? std::string("art/missing.png") : img);
    if (avatar->width() > 0 && avatar->height() > 0) {
        const double s = std::min(0.8 * fw / avatar->width(), 0.8 * fh / avatar->height());
        avatar->setScale(s, s);
    }
    auto edit = commonFrame(avatarGroup, "btn_edit");
    edit->setScale(0.35, 0.35);
    edit->setPosition(fw / 2 - 7 - edit->contentWidth() / 2, fh / 2 - 7 - edit->contentHeight() / 2);
    auto nameGroup = platform::display::newGroup(header);
    auto nameBox = commonFrame(nameGroup, "bx_text_small");
    userName = platform::display::newText(nameGroup, name, 0, 0, font("BangoPro"), 24);
    userName->setFillColor(kInk);
    const double nw = nameBox->width();
    const double total = fw + 8 + nw;
    avatarGroup->setPosition(-total / 2 + fw / 2, 0);
    nameGroup->setPosition(total / 2 - nw / 2, 0);
    header->setPosition(as.content.centerX, as.screen.top + 32 + fh / 2);
    if (!data::models::isVisiting())
        avatarFrame->addEventListener("touch", [weak](const Value& e) -> Value {
            if (e["phase"].toString("") != "ended") return true;
            if (auto self = weak.lock()) self->openAvatarList();
            return true;
        });

    const double top = as.screen.top + 32 + fh + 16;
    list = platform::widgets::ScrollView::create(tbl({
        {"left", as.screen.left},
        {"top", top},
        {"width", as.screen.width},
        {"height", as.screen.bottom - top},
        {"hideBackground", true},
        {"horizontalScrollDisabled", true},
        {"isBounceEnabled", false},
        {"bottomPadding", 15 + (as.content.top - as.screen.top)},
    }));
    if (list) g->insert(list);
    populateScrollView();
}

vNestaraProfile::Plaque vNestaraProfile::createPlaqueGroup(const std::string& mode) {
    Plaque p;
    p.group = platform::display::newGroup(nullptr);
    p.imageFrame = commonFrame(p.group, "bx_avatar_select");
    p.plaqueFrame = commonFrame(p.group, "bx_plaque");
    const double ih = p.imageFrame->height(), ph = p.plaqueFrame->height();
    const double total = ih + 8 + ph;
    p.imageFrame->setPosition(0, -total / 2 + ih / 2);
    p.plaqueFrame->setPosition(0, total / 2 - ph / 2);
    platform::TextOptions o;
    o.text = "Unknown Award";
    o.width = p.plaqueFrame->width() - 20;
    o.font = font("Andes");
    o.fontSize = 22;
    o.align = "center";
    p.plaqueText = platform::display::newText(p.group, o);
    p.plaqueText->setPosition(0, p.plaqueFrame->y());
    p.plaqueText->setFillColor(kInk);
    if (mode == "stats") {
        p.frameText = platform::display::newText(p.group, "9999", 0, p.imageFrame->y() + 40, font("AndesExtraBold"), 24);
        p.frameText->setFillColor(kInk);
    } else {
        for (int i = 0; i < 3; ++i) {
            auto off = platform::display::newImage(p.group, "art/menus/achievements/icon_star_empty_small.png");
            auto on = platform::display::newImage(p.group, "art/menus/achievements/icon_star_small.png");
            const double sw = on->contentWidth();
            const double x = (i - 1) * (sw + 2);
            const double y = p.imageFrame->y() + ih / 2 - 12 - on->contentHeight() / 2;
            on->setPosition(x, y);
            off->setPosition(x, y);
            p.starsOn.push_back(on);
            p.starsOff.push_back(off);
        }
    }
    return p;
}

void vNestaraProfile::populateScrollView() {
    if (!list) return;
    auto content = platform::display::newGroup(nullptr);
    auto add = [&](const std::string& mode) -> Plaque& {
        plaques.push_back(createPlaqueGroup(mode));
        content->insert(plaques.back().group);
        return plaques.back();
    };
    auto place = [](const platform::DisplayObjectPtr& o, double scale, double x, double y) {
        o->setScale(scale, scale);
        o->setPosition(x, y);
    };
    // 1. The most hearted egg.
    {
        const Value hearted = stats["hearted"];
        Plaque& p = add("stats");
        const double cy = p.imageFrame->y();
        auto egg = eggIcon(p.group, hearted["eggtype"]);
        place(egg, 0.28, -12, cy - 12);
        auto heart = platform::display::newImage(p.group, "art/menus/social/btn_heart.png");
        place(heart, 0.5, 20, cy + 12);
        p.frameText->toFront();
        p.frameText->setText(std::to_string(static_cast<long>(hearted["count"].toNumber(0))));
        p.plaqueText->setText(hearted["name"].isString() && hearted["count"].toNumber(0) > 0 ? hearted["name"].str()
                                                                                            : L("NESTARA_FAME_NO_HEARTS"));
    }
    // 2. Eggs hatched.
    {
        Plaque& p = add("stats");
        auto icon = platform::display::newImage(p.group, "art/books/scrapbook/icon_group.png");
        place(icon, 0.6, 0, p.imageFrame->y() - 8);
        p.frameText->toFront();
        p.frameText->setText(std::to_string(static_cast<long>(stats["hatchedCount"].toNumber(0))));
        p.plaqueText->setText(L("NESTARA_FAME_PERSONAL_HATCHED"));
    }
    // 3. The most adopted egg type.
    {
        const Value most = stats["mostAdopted"];
        Plaque& p = add("stats");
        place(eggIcon(p.group, most["eggType"]), 0.28, 0, p.imageFrame->y() - 8);
        p.frameText->toFront();
        p.frameText->setText(std::to_string(static_cast<long>(most["count"].toNumber(0))));
        p.plaqueText->setText(L("NESTARA_FAME_PERSONAL_EGG_ADOPTED"));
    }
    // 4. The most hatched personality.
    {
        const Value most = stats["mostHatched"];
        Plaque& p = add("stats");
        const Value info = widgets::personalityemblem::getFrameInfo();
        const std::string pers = most["personality"].isString() && most["count"].toNumber(0) > 0 ? most["personality"].str() : "normal";
        Value frame = info["frameLookup"][pers];
        if (!frame.isNumber()) frame = info["frameLookup"]["normal"];
        auto sheet = platform::display::newImageSheet(std::string(widgets::personalityemblem::kSheet) + ".png", info["options"]);
        if (sheet && frame.isNumber()) {
            auto emblem = platform::display::newImage(p.group, sheet, static_cast<int>(frame.toNumber()));
            place(emblem, 0.9, 0, p.imageFrame->y() - 12);
        }
        p.frameText->toFront();
        p.frameText->setText(profilePlaques::personalityLine(most));
        p.plaqueText->setText(L("NESTARA_FAME_PERSONAL_PERSONALITY"));
    }
    // 5. The enabled minigames' best ranks.
    auto user = data::models::sessionUser();
    for (const auto& game : profilePlaques::enabledMinigames()) {
        Plaque& p = add("minigame");
        auto icon = platform::display::newImage(p.group, game.icon);
        place(icon, 0.75, 0, p.imageFrame->y() - 12);
        const int rank = profilePlaques::rankOf(game, user ? user->getDataTable(game.record) : Value());
        for (int i = 0; i < 3; ++i) {
            p.starsOn[i]->toFront();
            p.starsOn[i]->setVisible(i < rank);
            p.starsOff[i]->setVisible(i >= rank);
        }
        p.plaqueText->setText(L(game.caption));
    }
    if (plaques.empty()) return;
    const double pw = plaques.front().group->contentWidth(), ph = plaques.front().group->contentHeight();
    const auto at = profilePlaques::layout(plaques.size(), list->width(), pw, ph);
    for (size_t i = 0; i < plaques.size(); ++i) plaques[i].group->setPosition(at[i].first, at[i].second);
    list->insert(content);
}

void vNestaraProfile::openAvatarList() {
    if (leaving_) return;
    leaving_ = true;
    if (auto a = game::context()) a->showLoad([] {
            if (auto a2 = game::context()) a2->gotoView("views.vAvatarList");
        });
}

bool vNestaraProfile::onStart() {
    if (auto app = game::context()) {
        app->AT("viewnrprofile");
        app->hideLoad();
    }
    return false;
}

void vNestaraProfile::teardown() {
    plaques.clear();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
