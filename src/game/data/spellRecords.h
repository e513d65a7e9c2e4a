#pragma once
// Spells other players cast on the user's eggs: the records the online world hands over (the
// user's nestara.spellEvents.spells, oldest first) and the table of each spell's animation.
// Records come from outside and are checked before the playroom uses them.

#include <optional>
#include <string>

#include "platform/value/value.h"

namespace data::spellRecords {

constexpr const char* kAnimationModule = "data.spellAnimations";
constexpr size_t kMaxSender = 64;  // characters of a sender's online name
constexpr size_t kMaxId = 64;      // characters of an egg id

// The spell's animation class ("spellSpider", "spellSparkle", "spellPie"); "" for an unknown spell.
std::string animationOf(const std::string& spellId);

// Why the record cannot be used (EP1 no known spell, EP2 no whole number 1-5, EP3 no whole number
// 1-10, EP4 not of the record-id form, SU no text of 1 to kMaxSender printable characters); nullopt
// when it is sound.
std::optional<std::string> fault(const platform::Value& record);

// The user's received spell list (created when missing); nil without a user record.
platform::Value userSpells(const platform::Value& userData);

// Drops every unusable record from the list, each with a log line; the number dropped.
int dropFaulty(const platform::Value& spells);

// Removes the first record whose RU, TS and SU equal the given one's; false when none does.
bool removeFirstMatching(const platform::Value& spells, const platform::Value& record);

// The message line of a bottle: greeting EP2 then message EP3 ("NESTARA_SPELL_GREETING_0" + n,
// "NESTARA_SPELL_MESSAGE_%02d").
std::string greetingKey(int n);
std::string messageKey(int n);

}  // namespace data::spellRecords
