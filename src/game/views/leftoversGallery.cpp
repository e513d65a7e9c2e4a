/*
 * Adds developer gallery rows that open the code entry dialogs with a mailbox message of the
 * fitting kind. Each row looks the message up in the user's mailbox and has the user model
 * generate it when there is none.
 */
#include "game/views/leftoversGallery.h"

#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/codeEntries.h"
#include "game/views/vDevGallery.h"

namespace game::views::leftoversGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Leftovers";

// The mailbox message of a kind, made when the mailbox has none.
Value message(const char* type) {
    // Looks, generates and looks again: the generated mail is read back from the mailbox, so the
    // dialog gets the stored entry. The result is nil without a user or when the second search
    // finds nothing. Any type but the two named ones falls to the golden egg mail.
    auto u = data::models::sessionUser();
    if (!u) return {};
    auto find = [&]() -> Value {
        Value list = u->data["messages"];
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)]["type"].toString() == type) return list[static_cast<int>(i)];
        return {};
    };
    Value m = find();
    if (m.isTable()) return m;
    const std::string t = type;
    if (t == "transfer") u->generateTransferMail();
    else if (t == "referral intro") u->generateReferralIntroMail();
    else u->generateGoldenEggReferralMail();
    return find();
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Transfer id entry", [] { online::codeEntries::openTransferIDDialog(message("transfer")); });
    vDevGallery::addRow(kPage, "Transfer id entry (failed)",
                        [] { online::codeEntries::openTransferIDDialog(message("transfer"), true); });
    vDevGallery::addRow(kPage, "Friend code entry", [] { online::codeEntries::openReferralEntryDialog(message("referral intro")); });
    vDevGallery::addRow(kPage, "Golden egg code entry", [] {
        auto u = data::models::sessionUser();
        Value m = message("golden egg referral");
        // This dialog takes the message's place in the mailbox, not the message itself; without a
        // user or a match the index passed is 0.
        Value index = u ? u->findMessage(tbl({{"message", m}})) : Value();
        online::codeEntries::openGoldenEggCodeEntry(static_cast<int>(index.toNumber(0)));
    });
}

}  // namespace game::views::leftoversGallery
