#pragma once
// Thin wrappers of OpenSSL's libcrypto: the two ciphers of the game's files, MD5 and HMAC-MD5
// digests, Base64.
//
// Ciphers take a key text, not a key: the cipher key and IV come from OpenSSL's classic password
// derivation (EVP_BytesToKey with MD5, no salt, one round) and the data is padded with PKCS#7, so
// files match `openssl enc -<cipher> -nosalt -md md5 -pass pass:<key text>` (see docs/crypto.md).
// Byte strings (plain and cipher text, raw digests) travel in std::string; they may hold any byte.

#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

// Loads OpenSSL's "legacy" provider (RC2 lives there) and its "default" provider. Call once at
// start, before any cipher is used; further calls answer the first call's result. On failure it
// returns false with a readable reason in *error: the game cannot read its files then and must stop.
bool loadProviders(std::string* error = nullptr);

enum class Cipher {
    Rc2_64_Cbc,  // OpenSSL "RC2-64-CBC": 64-bit key, 8-byte blocks (needs the legacy provider)
    Aes256Cbc,   // OpenSSL "AES-256-CBC": 256-bit key, 16-byte blocks
};

// Looks a cipher up by its OpenSSL name, in any letter case ("RC2-64-CBC", "aes-256-cbc").
std::optional<Cipher> cipherFromName(std::string_view name);
const char* cipherName(Cipher c);

// Encrypts data under the key text; out receives the cipher text (a whole number of blocks).
// Returns false (out cleared, reason in *error) only when OpenSSL cannot run the cipher, e.g. RC2
// without the legacy provider.
bool encrypt(Cipher c, std::string_view keyText, std::string_view data, std::string& out,
             std::string* error = nullptr);

// Decrypts; returns false (out cleared) for cipher text that is empty, not a whole number of
// blocks, or whose padding is wrong after decryption: that is what a wrong key or damaged data
// gives in all but about one case in 256. CBC carries no integrity check of its own, so callers
// that must know the text is genuine check a digest of it as well (the game's files do).
bool decrypt(Cipher c, std::string_view keyText, std::string_view data, std::string& out,
             std::string* error = nullptr);

// Digests as 32 lower-case hexadecimal digits (empty only if OpenSSL has no MD5 at all).
std::string md5Hex(std::string_view data);
// HMAC-MD5 of message under key.
std::string hmacMd5Hex(std::string_view key, std::string_view message);
// MD5 of a whole file, read in chunks (downloaded packages can be large). False when unreadable.
bool md5FileHex(const std::string& path, std::string& out, std::string* error = nullptr);

// Lower-case hexadecimal of any bytes.
std::string toHex(std::string_view bytes);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64Encode(std::string_view data);
// Accepts padded or unpadded input and ignores blanks and line breaks; any other character outside
// the alphabet, or a misplaced "=", makes it return false with out cleared.
bool base64Decode(std::string_view text, std::string& out);

}  // namespace platform::crypto
