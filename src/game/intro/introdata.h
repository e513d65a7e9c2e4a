#pragma once
// The cinematic's two data tables, read through the overlay loader (a downloaded override in the
// documents folder first): "data.tutorialintrodata", the scene description, and
// "data.tutorialintrospeech", the shop-keeper's three lines.
//
// The description is checked as downloaded data is: a record that is not a table, has no known
// type, or carries a malformed position, path or list is skipped with a log line; loading goes on.

#include <optional>
#include <string>

#include "platform/value/value.h"

namespace intro::introdata {

// The records of `tutorialIntroScene`, ready for Scene::loadScene: the settings record carries the
// editor information, the time remap and the sound schedule; a camera without a path flies
// `camerapath`; a cloud record naming a frame of the cloud sheet ("framename") gets the sheet's
// options and the frame's number. Nil when the table cannot be read.
platform::Value sceneRecords();
// The same from a table already read (tests build their own).
platform::Value sceneRecords(const platform::Value& table);

// The shop-keeper's line (1-based): its text with the egg's name put in as an argument (never read
// as a format), and how long it stays up in ms. None past the last line.
struct SpeechLine {
    std::string text;
    double delay = 0;
};
std::optional<SpeechLine> speechLine(int number, const std::string& eggName);

}  // namespace intro::introdata
