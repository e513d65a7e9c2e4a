// Every sound the game lists has its recipe, and the rendered sounds play through the audio
// service on the recording backend, silenced by the two settings.
#include <filesystem>
#include <fstream>
#include <regex>
#include <map>
#include <set>

#include "game/addons/addonAudio.h"
#include "game/util/sounds.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/modules.h"
#include "toolkit_fixture.h"

using platform::Value;

namespace {

// The recipes lie beside the assets folder, so the path climbs out of it with a parent step that
// the file system resolves.
const std::filesystem::path kRecipes = std::filesystem::path(HW_SOURCE_ASSETS) / ".." / "sound" / "recipes";

// Gathers the names in a set, so a sound found in several lists is checked once, then looks for a
// file of that name: uibeep needs uibeep.json.
TEST(SoundRecipes, EveryListedSoundHasOne) {
    std::set<std::string> names;
    for (const auto& n : util::sounds::soundList()) names.insert(n);
    for (const auto& n : util::sounds::preloadList()) names.insert(n);
    // Guards the loop below, which would pass without checking much if the lists came back short.
    ASSERT_GE(names.size(), 171u);
    Value buttons = platform::modules().require("data.buttonsounds")["data"];
    ASSERT_TRUE(buttons.isTable());
    // The values of the table are the sound names; the keys are ignored.
    buttons.table()->forEach([&](const Value&, const Value& v) { names.insert(v.toString());
        return true;
    });
    names.insert("uibeep");  // the press sound of a button without one of its own
    for (const auto& n : names)
        EXPECT_TRUE(std::filesystem::exists(kRecipes / (n + ".json"))) << n << " has no recipe in sound/recipes";
}

// Sounds named in the code itself (a screen's own click, a dialog's jingle) need a recipe too:
// without one the game plays silence and only a log line says so.
TEST(SoundRecipes, EverySoundTheCodeNamesHasOne) {
    // Matches a call whose first argument is a string literal right after the parenthesis, so
    // playSound("uibeep") yields uibeep while a name held in a variable is passed over. There is
    // no word boundary in front, so a longer function name ending in play counts as well.
    const std::regex call(R"re((?:loadSound|loadStream|playSound|play)\("([A-Za-z0-9_.]+)")re");
    const auto src = std::filesystem::path(HW_SOURCE_ASSETS) / ".." / "src" / "game";
    size_t named = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(src)) {
        if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
        std::ifstream in(f.path());
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The matches point into text, which therefore has to live as long as the loop; the
        // default-built iterator marks the end.
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
            ++named;
            std::string n = (*m)[1];
            EXPECT_TRUE(std::filesystem::exists(kRecipes / (n + ".json")))
                << n << " (played in " << f.path().filename().string() << ") has no recipe in sound/recipes";
        }
    }
    // If the pattern stopped matching the way the code makes its calls, nothing would be checked
    // above and the test would pass; this count catches that.
    EXPECT_GT(named, 10u);
}

// Wires the audio service to a backend that records voices instead of sounding them. The backend
// pointer does not own: audio does. The service is declared after audio and settings, so it is
// destroyed first, while what it uses still exists.
struct RenderedSounds : ToolkitFixture {
    platform::audio::SilentBackend* backend = nullptr;
    std::unique_ptr<platform::audio::Audio> audio;
    std::map<std::string, Value> settings;
    std::unique_ptr<addons::addonAudio> service;
    void SetUp() override {
        ToolkitFixture::SetUp();
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        // The pointer is taken before the move hands ownership to audio, as b is null afterwards.
        backend = b.get();
        audio = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        // A key missing from the map gives a nil value, and the first sound below is audible with
        // no settings at all, so an unset setting counts as on.
        service = std::make_unique<addons::addonAudio>(
            audio.get(), [this](const std::string& k) { return settings.count(k) ? settings[k] : Value(); }, ".ogg");
        // Ties the audio to the engine's frames, so that advance() also lets sounds run to their
        // end.
        platform::engine().addPoller("audio", [this](double ms) { audio->update(ms); });
    }
};

TEST_F(RenderedSounds, PlayAndAreSilencedByTheSettings) {
    for (const auto& n : util::sounds::preloadList()) {
        service->loadSound(n);
        EXPECT_TRUE(service->isSoundLoaded(n)) << n << " was not rendered into assets/sound";
    }
    service->loadStream("bgm_standard");
    ASSERT_TRUE(service->isSoundLoaded("bgm_standard"));

    int ch = service->play("uibeep");
    ASSERT_EQ(ch, 24);
    EXPECT_TRUE(backend->voiceActive(ch));
    EXPECT_NE(backend->voicePath(ch).find("sound/uibeep.ogg"), std::string::npos);
    EXPECT_GT(backend->voiceVolume(ch), 0);
    // Steps 90 frames, longer than this effect lasts.
    advance(3000);
    EXPECT_FALSE(backend->voiceActive(ch)) << "a short effect ends by itself";

    // The setting is looked up when a sound is played. A muted effect still takes a channel and
    // runs, at volume 0.
    settings["sfx"] = 0;
    ch = service->play("coinpickup");
    EXPECT_TRUE(backend->voiceActive(ch));
    EXPECT_EQ(backend->voiceVolume(ch), 0) << "effects off";
    int music = service->play("bgm_standard", platform::tbl({{"channel", 1}, {"loops", -1}}));
    EXPECT_GT(backend->voiceVolume(music), 0) << "music stays on";

    // Writing to the map tells nobody, so the loop that is already playing needs the setVolumes
    // call to fall silent.
    settings["music"] = 0;
    settings["sfx"] = 1;
    // The range stops at the last music channel, so the effect played next is still heard.
    service->setVolumes(0, 1, addons::addonAudio::kMusicLast);
    EXPECT_EQ(backend->voiceVolume(music), 0) << "music off silences the playing loop";
    ch = service->play("gift_pop");
    EXPECT_GT(backend->voiceVolume(ch), 0);
    // The same call carried up to the last channel reaches the playing effect too.
    service->setVolumes(0, 1, service->totalChannels);
    EXPECT_EQ(backend->voiceVolume(ch), 0) << "everything muted";
}

}  // namespace
