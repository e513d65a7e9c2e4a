#pragma once
// Korean particles after a word the text does not know in advance (an egg's name, a creature's
// title). The Korean tables write both forms of a particle, the one after a final consonant first:
// "%s이(가)", "%s을(를)", "%s은(는)", "%s과(와)", "%s아(야)", "%s(으)로", "%s(이)에요". Once the word
// stands in the text, attachParticles keeps the form its last sound takes and drops the other.
//
// The last sound is read from the character before the particle, passing over mark-up ("*", "{",
// "}", "<", ">"), closing quotes and a bracketed aside ("이름(종류)을(를)" follows 이름):
//   - a Hangul syllable: a final consonant when (code - 0xAC00) % 28 != 0, ㄹ when it is 8;
//     a lone consonant jamo ends in that consonant, a lone vowel jamo in a vowel;
//   - a digit as Korean reads it (0 영, 1 일, 3 삼, 6 육, 7 칠, 8 팔 end in a consonant);
//   - a Latin word as it is usually spoken in Korean: ending in l (ㄹ), m, n or ng, or in b, c,
//     k, p or t straight after a vowel letter (Bob 밥, Jack 잭, Kit 킷) ends in a consonant; the
//     single letters L and R end in ㄹ, M and N in a consonant; any other ending is a vowel
//     (Luna, Max 맥스, Fred 프레드);
//   - anything else (another script, a symbol, nothing): both forms stay as the table writes them.
// Spaces between the word and its particle are dropped (a particle is always written onto its word;
// a text that joins a name and a sentence with a space leaves one there).
//
// Only the bracketed notation is touched, so texts of other languages pass through unchanged.

#include <string>
#include <string_view>

namespace util {

std::string attachParticles(std::string_view text);

}  // namespace util
