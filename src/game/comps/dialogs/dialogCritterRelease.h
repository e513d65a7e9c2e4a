#pragma once
// The two dialogs about sending a backyard creature to its homeland (no scene opens them: the
// backyard shows its own release panel; both reach openDialog by module name). Neither changes
// the game: the opener's callback releases, swaps or closes.
// - "dialogCritterRelease" {critter, callback}: a message card at the top with the creature's
//   picture; no scrim and no buttons, only the picture takes touches (the scene under the card
//   stays touchable). A touch beginning on the picture calls back (id, "newcritter", dialog); the
//   card stays. The back key closes it without the callback.
// - "dialogCritterReleasing" {critter, callback}: the final question with the creature's name over
//   the release art, and No / Yes (the back key presses No).
//
// `critter` is a comps::critter (getImage, its record `data` and row `def` with dx, dy).

#include <memory>
#include <string>

#include "game/comps/dialogs/dialogBase.h"

namespace comps {

class critter;

class dialogCritterRelease : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogCritterRelease";
    static std::shared_ptr<dialogCritterRelease> create(const platform::Value& options = {}) {
        return make<dialogCritterRelease>(options);
    }
    const char* typeName() const override { return "dialogCritterRelease"; }

    std::shared_ptr<critter> crit;
    platform::TextObjectPtr text;
    platform::DisplayObjectPtr picture;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // Makes no button row.
    dialogBase& createButtons(const platform::Value& list = {}, double spacing = 200, double lift = 0) override;

protected:
    void teardown() override;
};

class dialogCritterReleasing : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogCritterReleasing";
    static constexpr double CARD_SCALE_X = 1.052631579, CARD_SCALE_Y = 1.252631579;
    static std::shared_ptr<dialogCritterReleasing> create(const platform::Value& options = {}) {
        return make<dialogCritterReleasing>(options);
    }
    const char* typeName() const override { return "dialogCritterReleasing"; }

    std::shared_ptr<critter> crit;
    platform::ImageObjectPtr art;
    platform::TextObjectPtr sentence;
    platform::DisplayObjectPtr picture;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // Always the standard No and Yes.
    dialogBase& createButtons(const platform::Value& list = {}, double spacing = 200, double lift = 0) override;
    // "releaseFinalA" name "releaseFinalB"; the name is the record's, else the creature type's title.
    static std::string sentenceFor(const platform::Value& record, const platform::Value& def);

protected:
    void teardown() override;
};

void registerCritterReleaseDialogs();

}  // namespace comps
