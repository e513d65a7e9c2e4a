#pragma once
// The developer gallery: a view of the development environment that lists every popup template
// and the dialogs of the dialog stack, each row opening its popup or dialog with sample texts.
// Never shown to a player: it starts only in development, when HW_GALLERY names it (docs/devtools.md),
// and the key F9 then enters it.
//
// Adding a row is one call, from anywhere before the gallery is entered:
//     game::views::vDevGallery::addRow("My popup", [] { ... open it ... });

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace data::models { class modelEgg; }

namespace game::views {

class vDevGallery : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vDevGallery";
    static constexpr const char* VARIABLE = "HW_GALLERY";
    static constexpr const char* ENTRY_KEY = "f9";
    // Rows: 4 columns of buttons ROW_W x ROW_H, the first centred at (FIRST_X, FIRST_Y); eleven
    // lines fit on the screen.
    static constexpr int COLUMNS = 4;
    static constexpr double FIRST_X = 130, FIRST_Y = 100, STEP_X = 233, STEP_Y = 50, ROW_W = 220, ROW_H = 44;

    static std::shared_ptr<vDevGallery> create(const platform::Value& options = {}) {
        return make<vDevGallery>(options);
    }
    const char* typeName() const override { return "vDevGallery"; }
    vDevGallery() { name = "vDevGallery"; }

    struct Row {
        std::string name;
        std::function<void()> open;
    };
    // Adds a row after the gallery's own (a second row of the same name replaces the first).
    // Whether a page of its own lists a row of that name (the main page then leaves the template out).
    static bool onAPage(const std::string& name);
    static void addRow(const std::string& name, std::function<void()> open);
    // Adds a row to a page of its own: the main page gets one row per page, after its added rows,
    // that enters the gallery showing that page (option `page`).
    static void addRow(const std::string& page, const std::string& name, std::function<void()> open);
    // The gallery's sample egg ("Pip", galaxy) in the player's house, made on first use.
    static std::shared_ptr<data::models::modelEgg> sampleEgg();
    // The gallery's own pages: the message templates (every template no other page lists) and the
    // dialogs of the dialog stack.
    static constexpr const char* kMessagesPage = "Messages";
    static constexpr const char* kDialogsPage = "Dialogs";
    // Every row of a page in order; the main page (""): its two own pages' rows, "tutorial done",
    // the added rows, then one row per added page; it fits on the screen.
    static std::vector<Row> rows(const std::string& page = "");
    std::string page;  // the page shown ("" = the main page)
    // The centre of the row at a position (from 0), for scripts and tests.
    static platform::Point rowCentre(size_t index);

    void init(const platform::Value& options) override;

    // The development environment a developer chose with HW_ENV ("dev", "staging", "live") in a
    // development build; the configured one otherwise (a release build ignores HW_ENV).
    static double environment(double configured);

    // The environment the gallery's entry is started in: the game's own, or development when a
    // development build names HW_GALLERY_LIVE (a release build ignores it). The game then keeps
    // the live environment's screens, without the developer buttons random play would press,
    // while F9 still reaches the gallery's scenes (the exerciser's jumps).
    static constexpr const char* LIVE_VARIABLE = "HW_GALLERY_LIVE";
    static double entryEnvironment(double env, const Lumarind::lmDevTools::EnvLookup& lookup = {});

    // What HW_GALLERY switches on in development: the key that enters the gallery.
    class Entry : public platform::Object {
    public:
        ~Entry() override;
        const char* typeName() const override { return "vDevGalleryEntry"; }
        // Enters the gallery (false without an application).
        bool enter() const;

    private:
        friend class vDevGallery;
        platform::ListenerId keyListener_ = 0;
    };
    // Null unless env is development and HW_GALLERY is set; the entry is kept until the next start.
    static std::shared_ptr<Entry> startFromEnvironment(double env, const Lumarind::lmDevTools::EnvLookup& lookup = {});
    static void registerModules();

protected:
    void teardown() override;

private:
    std::vector<platform::DisplayObjectPtr> rowButtons_;
};

}  // namespace game::views
