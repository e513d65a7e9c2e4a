#pragma once
// The mailbox's code entries: what the three code popups are opened for and what their codes do.
//
// - Transfer id (message "transfer"): `zaririid`; OK sends "redeemcode" {CIC}; a success flagged
//   `zariri` keeps the coins and charms in the local settings zaririTransferCoins and
//   zaririTransferCharms (the pig-wizard visit that "evtZaririTransfer" starts pays them out),
//   records the code, deletes the message and saves; anything else reopens the entry in its
//   failure form.
// - Friend code (message "referral intro"): `friendCode`, unless a friend code was claimed
//   already; the own code is registered first when the server does not have it
//   ("syncreferralcode"), then "usereferralcode" {RC, RCC}; the own code is refused here (-806).
//   A success stores the friend's code in friendCode.codeUsed and mails the reward.
// - Golden referral egg (message "golden egg referral"): `multiplayerCode`; the code is turned to
//   lower case and checked (`checkValidCode`): an outdated client is told so; one of the player's
//   own referral eggs (the code among its first two owners) is rejected without a request; then
//   "getmultiplayerinvites" {UN = code, isReferral}. A referral egg: the code is stored for the
//   nursery's acceptance and "EGG_REFERRAL_ACCEPTED" says so; its OK opens the hub's sign-up (on
//   to the nursery) for a player without an online name, else the nursery. A success without one
//   is rejected (two buttons), a failure is a connection error. Cancel forgets a kept code.
//
// Codes come from the player: they are only ever sent as request fields and shown as text
// arguments. Nothing is granted here on a failure, and every change is saved at once.

#include <memory>
#include <string>

#include "game/data/nestara.h"
#include "platform/value/value.h"

namespace online::codeEntries {

using data::nestara::kResultReferralOwnCodeError;

// message: the mailbox message record (deleted on a successful transfer); failed: the failure form.
void openTransferIDDialog(const platform::Value& message, bool failed = false);
void redeemTransferIDCallback(const platform::Value& result, const platform::Value& message);
void openReferralEntryDialog(const platform::Value& message);
// messageIndex: the golden-egg message's place in the mailbox (deleted once the egg is adopted).
void openGoldenEggCodeEntry(int messageIndex);
void checkValidCode(const std::string& code, int messageIndex);
// The code popup's cancel: a kept referral-egg code is forgotten and the road counts as handled.
void cancelGoldenEggCode();

// The code last entered in the transfer entry (taken and forgotten by each opening).
std::string& lastCode();
// The code popup opened last (a popups::codeEntry::CodePopup; tests type into it).
std::shared_ptr<platform::Object> current();

}  // namespace online::codeEntries
