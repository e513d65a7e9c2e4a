#pragma once
// Sizes of downloads as the game writes them, in the language's units and decimal mark.

#include <string>

namespace util::byteSizes {

// The bars' caption of an amount out of a total, both in bytes, in the language's units: kilobytes
// (1024 bytes, the total rounded up) below one megabyte (2^20 bytes), megabytes to the nearest
// tenth below ten, whole megabytes (fractions dropped) from there; the amount rounded down, all of
// it showing the total. So a small package never reads "0/0". No total yet: "0KB".
std::string sizeCaption(double transferred, double total);
// A package's size as the bars round it, for a sentence: "18 KB", "1.5 MB".
std::string sizeText(double bytes);

}  // namespace util::byteSizes
