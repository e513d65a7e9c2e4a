/*
 * A developer screen that plays one animation file at a time on one critter. Setting up gathers
 * the file names and egg types, lays out the buttons and creates the actor; the buttons then move
 * 1-based positions in those lists, and Start queues the chosen file on the actor. Taps count only
 * while benabled is set, and during play only the Start button answers, as Stop. The view owns the
 * actor, updates it and destroys it on teardown. Registration at the end makes the screen
 * reachable from the gallery and adds rows for the share pictures.
 */
#include "game/galleries/pieces/vAnimationTest.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/toolkit.h"
#include "game/data/models/modelEgg.h"
#include "game/uiservices/sharePictures.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kButtonImage = "art/menus/quickbtnbg.png";
constexpr const char* kAttention = "art/global_assets/icon/icon_attention.png";
constexpr const char* kModule = "data.animations.";
constexpr const char* kFirstFile = "blink_look_left_fbf.json";
constexpr double kButtonScale = 0.6;
constexpr double kFromRight = 60;
constexpr int kMaxFactor = 5;

// Wraps a 1-based index one step either way in a list of n.
size_t stepIndex(size_t index, size_t n, int step) {
    // An empty list keeps position 1, which points at nothing, so code that reads a list checks
    // for empty first.
    if (n == 0) return 1;
    const size_t i = index - 1;
    // Going back adds n - 1 because an unsigned 0 - 1 would wrap to a huge number. With n = 5,
    // forward from 5 gives (4 + 1) % 5 + 1 = 1, and back from 1 gives (0 + 4) % 5 + 1 = 5.
    return (step > 0 ? (i + 1) % n : (i + n - 1) % n) + 1;
}

}  // namespace

bool findExtension(const std::string& name, const std::string& extension, size_t length) {
    if (extension.empty()) return true;
    // Only the last length characters are searched. When length equals the extension's size this
    // is an "ends with" test: for ".json", "a.json.bak" is searched in "n.bak" and fails. A larger
    // length would also accept the extension a little before the end.
    const size_t from = name.size() > length ? name.size() - length : 0;
    return name.find(extension, from) != std::string::npos;
}

void getFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& list) {
    std::vector<platform::DirEntry> entries;
    // A folder that can't be listed adds nothing and leaves the names gathered so far.
    if (!platform::listDir(folder, entries)) return;
    // Sorted by name so the order doesn't depend on how the system lists the folder. Only this
    // folder's entries are sorted; they go after the names already in the list.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& e : entries) {
        if (e.kind != platform::EntryKind::File || !findExtension(e.name, extension, extension.size())) continue;
        // The list holds bare names without their folder, so a name found in an earlier folder is
        // not added twice.
        if (std::find(list.begin(), list.end(), e.name) != list.end()) continue;
        Log::info("Found file: {}", e.name);
        list.push_back(e.name);
    }
}

std::shared_ptr<qvl1000::qvImageButton> vAnimationTest::button(const std::string& label, double x, double y,
                                                               void (vAnimationTest::*action)(), bool always) {
    // The view keeps the button and the button keeps this callback, so a strong pointer would hold
    // the view alive for good. shared_from_this also needs a view already owned by a shared_ptr,
    // so buttons can't be made in the constructor.
    std::weak_ptr<vAnimationTest> weak = std::static_pointer_cast<vAnimationTest>(shared_from_this());
    auto b = qvl1000::qvImageButton::create(tbl({
        {"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
        {"img", kButtonImage},
        {"scale", kButtonScale},
        {"clickFunc", platform::fn([weak, action, always](const platform::Args&) -> Value {
             auto v = weak.lock();
             if (!v || v->destroyed() || !v->benabled) return true;
             // Start passes always, since it must also stop a running animation. The others wait,
             // or they would change the selection or replace the actor in the middle of play.
             if (!always && v->playing()) return true;
             (v.get()->*action)();
             return true;
         })},
    }));
    b->setLoc(x, y);
    // The label in the system font at 100, shrunk to the button's width.
    const double width = b->ui->contentWidth();
    auto text = platform::display::newText(b->group(), label, 0, 0, "native.systemFont", 100);
    text->setFillColor(1, 1, 1);
    if (text->width() > 0) {
        // The measured width includes the button's scale, while the label is sized inside the
        // scaled button, hence the division. A button 90 wide gives 90 / 0.6 * 0.8 = 120, so a
        // text of 240 is halved; a short one is never enlarged.
        const double s = std::min(1.0, width / kButtonScale * 0.8 / text->width());
        text->setScale(s, s);
    }
    buttons_.push_back(b);
    buttonLabels_.push_back(text);
    return b;
}

void vAnimationTest::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto backdrop = platform::display::newRect(g, as.screen.centerX, as.screen.centerY, as.screen.width, as.screen.height);
    backdrop->setFillColor(1, 0, 1, 0.75);

    const double column = as.screen.right - kFromRight;
    // Has to be the first button made: setStartLabel takes the first label as this one's, and the
    // spacing of the pairs below comes from its width.
    startBtn = button("Start", column, 40, &vAnimationTest::startAnimation, true);
    const double pair = startBtn->ui->contentWidth() + 6;
    button("Prev", column - pair, 100, &vAnimationTest::prevAnimation);
    button("Next", column, 100, &vAnimationTest::nextAnimation);
    button("Speed", column, 160, &vAnimationTest::nextPlaybackFactor);
    button("Reload", column, 220, &vAnimationTest::loadActor);
    button("Prev", column - pair, 280, &vAnimationTest::prevEggType);
    button("Next", column, 280, &vAnimationTest::nextEggType);

    auto label = [&](const std::string& text, double y) {
        auto t = platform::display::newText(g, text, column - pair - pair / 2 - 12, y, popups::kit::fontAndes(), 20);
        t->setFillColor(1, 1, 1);
        t->setAnchorX(1);
        return t;
    };
    // Starting texts only; refreshLabels replaces them at the end of init, except where a list
    // turned out empty.
    animFileText = label(kFirstFile, 100);
    playbackFactorText = label("1/1x", 160);
    eggTypeText = label("normal", 280);

    indicator = platform::display::newImage(g, kAttention);
    indicator->setPosition(column - pair, 40);
    indicator->setVisible(false);

    // Resources come before Documents, so the game's own files lead the list and the documents
    // folder adds only names not yet in it.
    getFiles(platform::pathFor(kFolder, platform::Folder::Resources), ".json", fileList);
    getFiles(platform::pathFor(kFolder, platform::Folder::Documents), ".json", fileList);
    // Without the body table the egg list stays empty and loadActor falls back to "normal".
    if (const auto& bodies = data::stats::stattables::body(); bodies.isTable())
        bodies.table()->forEach([&](const Value& type, const Value&) {
            if (type.isString() && type.str() != "tutorial") eggList.push_back(type.str());
            return true;
        });
    refreshLabels();
    loadActor();
}

void vAnimationTest::refreshLabels() {
    if (!fileList.empty()) animFileText->setText(fileList[currentFileIndex - 1]);
    playbackFactorText->setText("1/" + std::to_string(playbackFactor) + "x");
    if (!eggList.empty()) eggTypeText->setText(eggList[currentEggIndex - 1]);
}

void vAnimationTest::setStartLabel(const std::string& text) {
    if (!buttonLabels_.empty()) buttonLabels_.front()->setText(text);
}

bool vAnimationTest::playing() const { return actor && actor->animRunning(); }

void vAnimationTest::loadActor() {
    if (actor) {
        // The type is handed over at creation, so another egg type, like a reload, means
        // destroying this actor and making a new one.
        actor->destroy();
        actor = nullptr;
    }
    const std::string type = eggList.empty() ? "normal" : eggList[currentEggIndex - 1];
    auto& as = AS();
    actor = comps::zaririactor::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
                                            {"eggtype", type},
                                            {"bodyTextureId", 1},
                                            {"showGrowthStage", 2},
                                            {"x", as.content.centerX},
                                            {"y", as.content.centerY + 250}}));
}

void vAnimationTest::startAnimation() {
    // The same button starts and stops. Stopping resets the indicator and label right here and
    // does not rely on the finish callback.
    if (playing()) {
        actor->cancelAnim();
        indicator->setVisible(false);
        setStartLabel("Start");
        return;
    }
    if (!actor || fileList.empty()) return;
    std::string file = fileList[currentFileIndex - 1];
    // Cuts the five characters of ".json", which getFiles has made sure of:
    // "blink_look_left_fbf.json" is queued as "data.animations.blink_look_left_fbf".
    if (file.size() > 5) file.resize(file.size() - 5);
    // Shown before the file is queued. If the finish callback ran during that call, doing this
    // afterwards would leave "Stop" standing with nothing playing.
    indicator->setVisible(true);
    setStartLabel("Stop");
    // Weak again, as the view owns the actor that is given this callback; the animation may also
    // end after the view is gone.
    std::weak_ptr<vAnimationTest> weak = std::static_pointer_cast<vAnimationTest>(shared_from_this());
    // Data files are reached by module name: "data/animations/x.json" is "data.animations.x".
    actor->queueAnimFile(std::string(kModule) + file, tbl({{"playbackFactor", playbackFactor}}), [weak] {
        auto v = weak.lock();
        if (!v || v->destroyed()) return;
        v->indicator->setVisible(false);
        v->setStartLabel("Start");
    });
    // A file the actor cannot play queues nothing: nothing to wait for.
    if (!playing()) {
        indicator->setVisible(false);
        setStartLabel("Start");
    }
}

void vAnimationTest::prevAnimation() {
    // Only the selection moves; the file is read from it at the next Start, so the actor can stay.
    currentFileIndex = stepIndex(currentFileIndex, fileList.size(), -1);
    refreshLabels();
}

void vAnimationTest::nextAnimation() {
    currentFileIndex = stepIndex(currentFileIndex, fileList.size(), 1);
    refreshLabels();
}

void vAnimationTest::nextPlaybackFactor() {
    // Runs 1, 2, 3, 4, 5 and back to 1, since 5 % 5 + 1 = 1. The number divides the speed, as the
    // label "1/5x" shows, and reaches the actor at the next Start.
    playbackFactor = playbackFactor % kMaxFactor + 1;
    refreshLabels();
}

void vAnimationTest::prevEggType() {
    currentEggIndex = stepIndex(currentEggIndex, eggList.size(), -1);
    refreshLabels();
    // Unlike a change of file, a change of type needs a new actor at once.
    loadActor();
}

void vAnimationTest::nextEggType() {
    currentEggIndex = stepIndex(currentEggIndex, eggList.size(), 1);
    refreshLabels();
    loadActor();
}

bool vAnimationTest::onStart() {
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
    // From here on the buttons react; their callback drops taps while this is false.
    benabled = true;
    started = true;
    return false;
}

void vAnimationTest::update() {
    qvl1000::qvViewBase::update();
    if (actor) actor->update();
}

void vAnimationTest::teardown() {
    // The actor sits in this view's group, so it is destroyed before the base class takes the view
    // down. Clearing the labels also turns a later setStartLabel into a no-op.
    if (actor) actor->destroy();
    actor = nullptr;
    buttons_.clear();
    buttonLabels_.clear();
    startBtn = nullptr;
    qvl1000::qvViewBase::teardown();
}

void registerAnimationTestView() {
    auto& reg = qvl1000::classes();
    // The check lets this run again without adding the class twice. The row below opens the view
    // by the same path, so the two must stay equal.
    if (!reg.has(vAnimationTest::kModulePath)) reg.add<vAnimationTest>(vAnimationTest::kModulePath);
    vDevGallery::addRow("Developer views", "Animation viewer", [] {
        if (auto app = game::context()) app->gotoView(vAnimationTest::kModulePath, tbl({{"noCollapse", true}}));
    });
    // The moment pictures, saved into the documents folder as they would be shared.
    namespace sp = util::sharePictures;
    vDevGallery::addRow("Developer views", "share hatched", [] {
        // The sample egg is fetched inside the callback, when the row is run and not when it is
        // added.
        sp::shareEggHatched(tbl({{"egg", Value(vDevGallery::sampleEgg())},
                                 {"hatchbadge", tbl({{"final", tbl({{"grade", "A"}})}})},
                                 {"view", "vDevGallery"}}));
    });
    vDevGallery::addRow("Developer views", "share unlocks", [] {
        sp::shareUnlocks(tbl({{"unlocks", platform::arr({"PZ_PID_Sugar"})}, {"view", "vDevGallery"}}));
    });
    vDevGallery::addRow("Developer views", "share wizard gifts", [] {
        // Rewards are a list of tables with an "item" each, unlike the plain ids of the unlocks
        // above.
        sp::shareWizardGifts(tbl({{"rewards", platform::arr({tbl({{"item", "htpartyhat"}}), tbl({{"item", "acbatwings"}})})},
                                  {"view", "vDevGallery"}}));
    });
    vDevGallery::addRow("Developer views", "share badge", [] {
        sp::shareAchievement(tbl({{"badgeicon", "art/books/scrapbook/mpda_aa.png"}, {"view", "vDevGallery"}}));
    });
    vDevGallery::addRow("Developer views", "share lake", [] {
        sp::shareLakeGift(tbl({{"gift", tbl({{"itemid", "fdtangelo"}, {"db", "food"}})}, {"view", "vDevGallery"}}));
    });
}

}  // namespace game::views
