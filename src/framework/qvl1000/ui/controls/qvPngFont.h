#pragma once
// qvPngFont: a bitmap font whose glyphs are separate picture files, one per character, read from
// folder + "/" + prefix + character + postfix + ".png" and scaled by `scale`.
//
// The character set is built from entries: "a-f" or "0-7" (a character, a hyphen, a character)
// stand for the range between them in the lower-case letters or the digits (by the first end);
// "A-Z" ranges of upper-case letters are taken too. Any other entry joins the set whole (a number
// as its text). A range whose ends are not of one kind is left out, with a warning.

#include <memory>
#include <set>
#include <string>

#include "platform/display/image.h"
#include "platform/value/value.h"

namespace qvl1000 {

class qvPngFont : public platform::Object {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.controls.qvPngFont";
    static constexpr const char* LETTERS = "abcdefghijklmnopqrstuvwxyz";
    static constexpr const char* DIGITS = "0123456789";

    // Options: folder, prefix, postfix (each "" by default), scale (1), charw, charh (60 each),
    // chars (a list of entries).
    static std::shared_ptr<qvPngFont> create(const platform::Value& options = {});
    const char* typeName() const override { return "qvPngFont"; }

    double charw = 60;
    double charh = 60;

    bool has(const std::string& character) const { return chars_.count(character) > 0; }
    // The file a glyph is read from.
    std::string fileFor(const std::string& character) const;
    // A new picture of the glyph (on the stage until placed), or null when the font lacks it.
    platform::ImageObjectPtr getImg(const std::string& character) const;

private:
    void addEntry(const platform::Value& entry);

    std::set<std::string> chars_;
    std::string folder_, prefix_, postfix_;
    double scale_ = 1;
};

}  // namespace qvl1000
