/*
 * Replaces Korean particles written in both forms, such as 을(를), by the one that fits the sound
 * before them. attachParticles copies the text to its output and, at each particle, has
 * soundBefore walk back over that output to the last character with a sound. endingOf classifies
 * Hangul and digits, latinEnding whole Latin words. The walk reads the output rather than the
 * input, so particles already settled count as they were written.
 */
#include "game/util/koreanParticles.h"

#include <vector>

#include "platform/text/utf8.h"

namespace util {

namespace {

// Rieul is kept apart because 으로 drops its 으 after ㄹ as after a vowel, while the other particles
// treat ㄹ as a consonant.
enum class Ending { Consonant, Rieul, Vowel, Unknown };

struct Pair {
    std::string_view afterConsonant, afterVowel;
};
constexpr Pair kPairs[] = {{"이", "가"}, {"을", "를"}, {"은", "는"}, {"과", "와"}, {"아", "야"}};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isVowelLetter(char c) { return std::string_view("aeiou").find(lower(c)) != std::string_view::npos; }

// The character that ends at pos: its code and where it starts.
uint32_t previousCodepoint(std::string_view s, size_t pos, size_t& start) {
    // Needs pos above 0. Steps back over continuation bytes, at most three, to the lead byte: for
    // 한 ending at 3, start goes from 2 to 0.
    start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t p = start;
    return platform::text::nextCodepoint(s, p);
}

Ending latinEnding(std::string_view word) {
    // A single letter is read by its Korean name: B is 비 and ends in a vowel.
    if (word.size() == 1) {
        const char c = lower(word[0]);
        if (c == 'l' || c == 'r') return Ending::Rieul;  // 엘, 알
        if (c == 'm' || c == 'n') return Ending::Consonant;
        return Ending::Vowel;
    }
    const char last = lower(word.back());
    if (last == 'l') return Ending::Rieul;
    if (last == 'm' || last == 'n' || (last == 'g' && lower(word[word.size() - 2]) == 'n')) return Ending::Consonant;
    // A final stop closes the syllable only right after a vowel letter. In "Jack" the walk passes
    // "ck" and meets a, so it is a consonant; in "Mark" it meets r, and 마크 ends in a vowel.
    if (std::string_view("bckpt").find(last) != std::string_view::npos) {
        size_t i = word.size() - 1;
        // A doubled stop or "ck" still follows its vowel: Matt 맷, Jack 잭.
        while (i > 0 && (lower(word[i - 1]) == last || (last == 'k' && lower(word[i - 1]) == 'c'))) --i;
        if (i > 0 && isVowelLetter(word[i - 1])) return Ending::Consonant;
    }
    return Ending::Vowel;
}

Ending endingOf(uint32_t cp) {
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
        // Syllables are laid out in runs of 28, one for each final, with 0 for none and 8 for ㄹ. 말
        // is U+B9D0, 3536 past the start, and 3536 % 28 is 8.
        const uint32_t final = (cp - 0xAC00) % 28;
        return final == 0 ? Ending::Vowel : final == 8 ? Ending::Rieul : Ending::Consonant;
    }
    // Letters standing alone: the consonants come first in the block, then the vowels.
    if (cp >= 0x3131 && cp <= 0x314E) return cp == 0x3139 ? Ending::Rieul : Ending::Consonant;
    if (cp >= 0x314F && cp <= 0x3163) return Ending::Vowel;
    if (cp >= '0' && cp <= '9') {
        // Digits by their Sino-Korean reading: 영, 일, 이, 삼, 사, 오, 육, 칠, 팔, 구. Only the last digit
        // is looked at.
        constexpr Ending digits[10] = {Ending::Consonant, Ending::Rieul, Ending::Vowel, Ending::Consonant, Ending::Vowel,
                                       Ending::Vowel,     Ending::Consonant, Ending::Rieul, Ending::Rieul, Ending::Vowel};
        return digits[cp - '0'];
    }
    return Ending::Unknown;
}

// Markup and closing quotes have no sound, so the walk goes on to the character before them.
bool passedOver(uint32_t cp) {
    switch (cp) {
        case '*': case '{': case '}': case '<': case '>': case '"': case '\'':
        case 0x2019: case 0x201D: case 0x300D: case 0x300F:
            return true;
        default:
            return false;
    }
}

// The last sound of the text before pos; the spaces met on the way are listed in spaces.
Ending soundBefore(std::string_view s, std::vector<size_t>& spaces) {
    size_t pos = s.size();
    while (pos > 0) {
        size_t start = 0;
        const uint32_t cp = previousCodepoint(s, pos, start);
        if (cp == ' ' || cp == 0xA0) {
            spaces.push_back(start);
        } else if (cp == ')') {
            // A bracketed remark is skipped whole, nested ones included, so 민수(Tom) is judged by
            // 수. Going byte by byte is enough, as an ASCII bracket does not occur inside a longer
            // UTF-8 character.
            int depth = 1;
            while (start > 0 && depth > 0) {
                --start;
                if (s[start] == ')') ++depth;
                if (s[start] == '(') --depth;
            }
            // A closing bracket without its opening one leaves the sound undecided.
            if (depth > 0) return Ending::Unknown;
        } else if (!passedOver(cp)) {
            if (cp < 128 && isAsciiLetter(static_cast<char>(cp))) {
                // Goes back to the start of the Latin word, since latinEnding needs more than the
                // last letter.
                size_t b = pos;
                while (b > 0 && isAsciiLetter(s[b - 1])) --b;
                return latinEnding(s.substr(b, pos - b));
            }
            return endingOf(cp);
        }
        pos = start;
    }
    return Ending::Unknown;
}

// Compares the four pieces in a row without joining them; an empty piece matches anywhere.
bool startsWith(std::string_view s, size_t at, std::string_view a, std::string_view b, std::string_view c,
                std::string_view d) {
    std::string_view rest = s.substr(at);
    const size_t n = a.size() + b.size() + c.size() + d.size();
    if (rest.size() < n) return false;
    return rest.substr(0, a.size()) == a && rest.substr(a.size(), b.size()) == b &&
           rest.substr(a.size() + b.size(), c.size()) == c && rest.substr(a.size() + b.size() + c.size(), d.size()) == d;
}

}  // namespace

std::string attachParticles(std::string_view text) {
    if (text.find('(') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The two forms (either written first) and which one a consonant takes; or an optional 으 or 이.
        std::string_view consonantForm, vowelForm, rieulForm;
        size_t length = 0;
        for (const Pair& p : kPairs) {
            if (startsWith(text, i, p.afterConsonant, "(", p.afterVowel, ")") ||
                startsWith(text, i, p.afterVowel, "(", p.afterConsonant, ")")) {
                consonantForm = rieulForm = p.afterConsonant;
                vowelForm = p.afterVowel;
                // The 2 is for the brackets: 이(가) is 3 + 3 + 2 = 8 bytes.
                length = p.afterConsonant.size() + p.afterVowel.size() + 2;
                break;
            }
        }
        if (length == 0 && startsWith(text, i, "(", "으", ")", "")) {
            consonantForm = "으";  // 으로 after a consonant, 로 after a vowel or ㄹ
            // Three bytes for 으 and two brackets. The other forms stay empty, so 서울(으)로 becomes
            // 서울로 and 집(으)로 becomes 집으로.
            length = 5;
        } else if (length == 0 && startsWith(text, i, "(", "이", ")", "")) {
            consonantForm = rieulForm = "이";
            length = 5;
        }
        if (length == 0) {
            // Copied byte by byte. No match can begin inside a character, because each form starts
            // with a lead byte or a bracket.
            out.push_back(text[i++]);
            continue;
        }
        std::vector<size_t> spaces;
        const Ending e = soundBefore(out, spaces);
        if (e == Ending::Unknown) {
            // With no sound to go by, both forms stay as written, and so do the spaces.
            out.append(text.substr(i, length));
        } else {
            // The particle joins its word, so 민수 은(는) becomes 민수는. A no-break space takes two
            // bytes.
            for (size_t at : spaces) out.erase(at, out[at] == ' ' ? 1 : 2);  // last first: positions stay valid
            out.append(e == Ending::Consonant ? consonantForm : e == Ending::Rieul ? rieulForm : vowelForm);
        }
        i += length;
    }
    return out;
}

}  // namespace util
