/*
 * Encrypts and decrypts strings with two CBC ciphers and adds MD5, HMAC-MD5, hex and base64
 * helpers, with OpenSSL's EVP layer doing the cryptography. Both cipher directions go through run,
 * which derives key and IV from the key text, streams the data and empties out on failure.
 * Algorithms are fetched on first use and shared by the process's threads. RC2 comes from
 * OpenSSL's legacy provider, so loadProviders has to run before that cipher is used. Failed
 * OpenSSL calls leave entries in a per-thread queue, which the error paths drain into the message
 * or discard.
 */
#include "platform/crypto/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::crypto {
namespace {

// Every OpenSSL error waiting in this thread's queue, oldest first, and the queue emptied.
std::string takeOpensslErrors() {
    std::string all;
    // ERR_get_error removes the entry it returns and yields 0 once the queue is empty, which ends
    // the loop.
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!all.empty()) all += "; ";
        all += buf;
    }
    return all;
}

// Drains the queue even when error is null; otherwise the next failure in this thread would report
// these old entries as its own.
void setError(std::string* error, std::string text) {
    std::string detail = takeOpensslErrors();
    if (!detail.empty()) text += " (" + detail + ")";
    if (error) *error = std::move(text);
}

// Result of the single load attempt, guarded by mu. The text is kept so that later callers get the
// same explanation, and the two handles are never unloaded.
struct ProviderState {
    std::mutex mu;
    bool tried = false;
    bool ok = false;
    std::string error;
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
};

ProviderState& providers() {
    static ProviderState s;
    return s;
}

// Fetching is costly in OpenSSL 3, so each algorithm is fetched once and kept for the process.
// A failed fetch is not kept: RC2 may be asked for before the legacy provider is loaded.
template <typename T, T* (*Fetch)(OSSL_LIB_CTX*, const char*, const char*), void (*Free)(T*)>
T* fetchOnce(std::atomic<T*>& slot, const char* name) {
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the finished object behind it.
    T* have = slot.load(std::memory_order_acquire);
    if (have) return have;
    T* got = Fetch(nullptr, name, nullptr);
    if (!got) return nullptr;
    T* expected = nullptr;
    // Two threads may fetch at the same time. The loser frees its own copy and returns the
    // winner's pointer, which the failed exchange has stored in expected.
    if (!slot.compare_exchange_strong(expected, got, std::memory_order_acq_rel)) {
        Free(got);
        return expected;
    }
    return got;
}

const EVP_MD* md5Md() {
    static std::atomic<EVP_MD*> slot{nullptr};
    return fetchOnce<EVP_MD, EVP_MD_fetch, EVP_MD_free>(slot, "MD5");
}

const EVP_CIPHER* evpCipher(Cipher c) {
    static std::atomic<EVP_CIPHER*> slots[2]{nullptr, nullptr};
    // Any value other than Rc2_64_Cbc shares slot 1, and cipherName gives it the AES name, so a
    // further cipher needs changes in both places.
    int i = c == Cipher::Rc2_64_Cbc ? 0 : 1;
    return fetchOnce<EVP_CIPHER, EVP_CIPHER_fetch, EVP_CIPHER_free>(slots[i], cipherName(c));
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

bool run(Cipher c, std::string_view keyText, std::string_view in, std::string& out, bool enc,
         std::string* error) {
    // out keeps its buffer until the end: a caller that reuses one string pays no fresh allocation.
    // Input that lies inside out (decrypting a string into itself) is copied first.
    std::string copy;
    // std::less orders pointers into unrelated buffers, which plain < does not promise. Without
    // the copy, the resize below could move the buffer and the cipher would overwrite input not
    // yet read.
    std::less<const char*> before;
    if (!in.empty() && !before(in.data(), out.data()) && before(in.data(), out.data() + out.capacity() + 1)) {
        copy.assign(in);
        in = copy;
    }
    const EVP_CIPHER* cipher = evpCipher(c);
    const EVP_MD* md = md5Md();
    if (!cipher || !md) {
        out.clear();
        setError(error, std::string("cipher ") + cipherName(c) + " is not available" +
                            (c == Cipher::Rc2_64_Cbc ? " (is the legacy provider loaded?)" : ""));
        return false;
    }
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
    // Padded CBC output is at least one whole block, so empty or ragged input is refused before
    // any key work: 20 bytes fit neither 8-byte RC2 blocks nor 16-byte AES blocks.
    if (!enc && (in.empty() || in.size() % block != 0)) {
        out.clear();
        if (error) *error = "cipher text is not a whole number of blocks";
        return false;
    }

    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    static const unsigned char kNone = 0;
    // An empty view may carry a null pointer, and EVP_BytesToKey takes null data as a question
    // about the key length and derives nothing. kNone keeps the pointer valid while the length
    // stays 0.
    const auto* pass = keyText.empty() ? &kNone : reinterpret_cast<const unsigned char*>(keyText.data());
    // With no salt and a count of 1, the key text alone fixes key and IV, so nothing else has to
    // be stored with the cipher text. Changing the digest, salt or count makes existing data
    // undecryptable.
    if (keyText.size() > INT_MAX ||
        EVP_BytesToKey(cipher, md, nullptr, pass, static_cast<int>(keyText.size()), 1, key, iv) <= 0) {
        out.clear();
        setError(error, "key derivation failed");
        return false;
    }

    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    bool ok = ctx && EVP_CipherInit_ex2(ctx.get(), cipher, key, iv, enc ? 1 : 0, nullptr) == 1;
    // The context has its own copy by now. Wiping comes before the check of ok so that both
    // outcomes clear the stack, and OPENSSL_cleanse is not optimised away as a plain memset could
    // be.
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    if (!ok) {
        out.clear();
        setError(error, "cipher set-up failed");
        return false;
    }

    // Padding adds at most one block. Ten bytes under RC2 get room for 18; the update writes 8,
    // the final call 8, and the last resize trims out to 16.
    out.resize(in.size() + block);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    size_t written = 0;
    // EVP counts in int: feed very large inputs in chunks.
    constexpr size_t kChunk = size_t{1} << 30;
    // The context carries an unfinished block from one call to the next, so chunks need no
    // alignment of their own. Empty input skips the loop and encrypts to one block of padding.
    for (size_t at = 0; at < in.size(); at += kChunk) {
        int n = static_cast<int>(std::min(kChunk, in.size() - at));
        int got = 0;
        if (EVP_CipherUpdate(ctx.get(), dst + written, &got, src + at, n) != 1) {
            out.clear();
            setError(error, enc ? "encryption failed" : "decryption failed");
            return false;
        }
        written += static_cast<size_t>(got);
    }
    int last = 0;
    // Encryption writes the padding here; decryption checks and strips it. Success shows that the
    // padding fits, not that the key was the right one.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) {
        out.clear();
        setError(error, enc ? "encryption failed" : "wrong key or damaged cipher text (bad padding)");
        return false;
    }
    out.resize(written + static_cast<size_t>(last));
    return true;
}

// Gives -1 for everything outside the alphabet, "=" and blanks included; base64Decode deals with
// those two before calling.
int base64Value(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
}

}  // namespace

// Loads at most once per process. The lock is held throughout, so a concurrent caller waits for
// the outcome, and a failure is remembered rather than retried.
bool loadProviders(std::string* error) {
    ProviderState& s = providers();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.tried) {
        s.tried = true;
        // Loading any provider by hand stops OpenSSL from loading "default" by itself, so both
        // are loaded here.
        s.legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        if (!s.legacy) {
            s.error = "cannot load OpenSSL's \"legacy\" provider, which the RC2-64-CBC cipher of the "
                      "game's files needs: install OpenSSL 3 with its legacy module (legacy.so in "
                      "the ossl-modules folder) or point OPENSSL_MODULES at that folder";
        } else {
            s.base = OSSL_PROVIDER_load(nullptr, "default");
            if (!s.base) s.error = "cannot load OpenSSL's \"default\" provider";
        }
        std::string detail = takeOpensslErrors();
        if (!s.error.empty() && !detail.empty()) s.error += " (" + detail + ")";
        s.ok = s.legacy && s.base;
    }
    if (!s.ok && error) *error = s.error;
    return s.ok;
}

std::optional<Cipher> cipherFromName(std::string_view name) {
    // Folds only ASCII letters of name, so want must be upper case. Sizes are compared first
    // because std::equal would otherwise read past the end of want.
    auto same = [&](std::string_view want) {
        return name.size() == want.size() &&
               std::equal(name.begin(), name.end(), want.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
               });
    };
    if (same("RC2-64-CBC")) return Cipher::Rc2_64_Cbc;
    if (same("AES-256-CBC")) return Cipher::Aes256Cbc;
    return std::nullopt;
}

// evpCipher passes these strings to the fetch, so they must remain names that OpenSSL knows.
const char* cipherName(Cipher c) {
    return c == Cipher::Rc2_64_Cbc ? "RC2-64-CBC" : "AES-256-CBC";
}

bool encrypt(Cipher c, std::string_view keyText, std::string_view data, std::string& out,
             std::string* error) {
    return run(c, keyText, data, out, true, error);
}

bool decrypt(Cipher c, std::string_view keyText, std::string_view data, std::string& out,
             std::string* error) {
    return run(c, keyText, data, out, false, error);
}

std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The unsigned loop variable matters: with a signed char, bytes from 128 up would shift to a
    // negative index. Byte 0xA7 gives "a7".
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// An empty result means failure, since a real digest is always 32 characters long.
std::string md5Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const EVP_MD* m = md5Md();
    if (!m || EVP_Digest(data.data(), data.size(), md, &n, m, nullptr) != 1) {
        takeOpensslErrors();
        return {};
    }
    return toHex(std::string_view(reinterpret_cast<const char*>(md), n));
}

std::string hmacMd5Hex(std::string_view key, std::string_view message) {
    static const unsigned char kNone = 0;
    const auto* k = key.empty() ? &kNone : reinterpret_cast<const unsigned char*>(key.data());
    const auto* d = message.empty() ? &kNone : reinterpret_cast<const unsigned char*>(message.data());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const EVP_MD* m = md5Md();
    if (key.size() > INT_MAX || !m ||
        !HMAC(m, k, static_cast<int>(key.size()), d, message.size(), md, &n)) {
        takeOpensslErrors();
        return {};
    }
    return toHex(std::string_view(reinterpret_cast<const char*>(md), n));
}

// Hashes in 64 KiB pieces, so memory use does not grow with the file. out is emptied first and
// stays empty whenever false is returned.
bool md5FileHex(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const EVP_MD* m = md5Md();
    if (!ctx || !m || EVP_DigestInit_ex2(ctx.get(), m, nullptr) != 1) {
        setError(error, "MD5 is not available");
        return false;
    }
    std::string buf(1 << 16, '\0');
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) EVP_DigestUpdate(ctx.get(), buf.data(), n);
    // fread returns 0 at the end of the file and on an error alike; without this test a broken
    // read would yield the digest of a partial file.
    if (std::ferror(f.get())) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) {
        setError(error, "MD5 failed");
        return false;
    }
    out = toHex(std::string_view(reinterpret_cast<const char*>(md), len));
    return true;
}

std::string base64Encode(std::string_view data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // Written as i + 3 <= size because size - 3 would wrap round for inputs shorter than three
    // bytes.
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = data.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=". For "M" (77) the
    // sextets are 19 and 16, hence "TQ==".
    if (rest > 0) {
        uint32_t v = uint32_t(p[i]) << 16 | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Blanks are skipped anywhere and padding may be left out: "TQ" and "TQ==" both decode, "TQ=" does
// not. text must not point into out, which is cleared before reading starts.
bool base64Decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int have = 0;     // sextets in acc
    size_t sextets = 0;
    size_t pads = 0;  // "=" seen; only more "=" or blanks may follow
    for (unsigned char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        if (ch == '=') {
            ++pads;
            continue;
        }
        int v = base64Value(ch);
        // A digit after "=" is refused, so two padded texts joined together do not decode.
        if (v < 0 || pads > 0) {
            out.clear();
            return false;
        }
        ++sextets;
        acc = acc << 6 | uint32_t(v);
        if (++have == 4) {
            out += char(acc >> 16);
            out += char((acc >> 8) & 255);
            out += char(acc & 255);
            acc = 0;
            have = 0;
        }
    }
    // A lone sextet holds no whole byte; padding, when present, must complete the last group.
    if (have == 1 || pads > 2 || (pads > 0 && (sextets + pads) % 4 != 0)) {
        out.clear();
        return false;
    }
    // Two sextets hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of filler.
    // "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, "M".
    if (have == 2) out += char(acc >> 4);
    if (have == 3) {
        out += char(acc >> 10);
        out += char((acc >> 2) & 255);
    }
    return true;
}

}  // namespace platform::crypto
