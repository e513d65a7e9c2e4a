/*
 * Loads and saves one record as plain or encrypted text and recognises four stored formats. For
 * reading, decrypt asks d0 for the format: the two older ones arrive already decoded, the two
 * newer go on to d3 or d4. Saving goes through the base class or, in background mode, hands a
 * snapshot to the shared save writer; encrypted text is made by sealF4 either way. load marks a
 * damaged file in asidePending_, and save must move that file away before it writes. Errors stay
 * in err and errc, while a cipher that can't run also stops the engine.
 */
#include "framework/qvl1100/qvSessionManager.h"

#include "platform/core/runtime.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1100/qvSaveWriter.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace qvl1100 {

using platform::Folder;
using platform::Value;
namespace crypto = platform::crypto;

namespace {

constexpr size_t kHeaderLen = 18;
constexpr size_t kDigestLen = 32;
// F3 and F4 share these offsets: header at 0, version at 18, digest at 21, cipher text from 18 + 3
// + 32 = 53.
constexpr size_t kCipherAt = kHeaderLen + 3 + kDigestLen;  // 53

// Three decimal digits at pos, or none.
std::optional<int> version3(const std::string& text, size_t pos) {
    if (text.size() < pos + 3) return std::nullopt;
    int v = 0;
    for (size_t i = pos; i < pos + 3; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool validJson(const std::string& text) {
    Value v;
    return platform::jsonDecode(text, v);
}

std::optional<std::string> decipher(crypto::Cipher c, const std::string& keyText, std::string_view data) {
    std::string out;
    // An empty result counts as a failure too, so a caller that gets a text can rely on it not
    // being empty.
    if (!crypto::decrypt(c, keyText, data, out) || out.empty()) return std::nullopt;
    return out;
}

// F4: header, version, digest, cipher text. Uses nothing but its arguments, so the save writer
// runs it off the frame thread.
std::optional<std::string> sealF4(const std::string& key, int version, const std::string& text, std::string* why) {
    std::string cipher;
    if (!crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, key, text, cipher, why)) return std::nullopt;
    std::string out = qvSessionManager::r2d2(qvSessionManager::HEADER);
    out.reserve(kCipherAt + cipher.size());
    // The readers take exactly three digits here and d0 needs at least 150 to see F4, so version
    // must stay within 150 to 999.
    out += std::to_string(version);
    // The digest covers the plain text, with the key as first argument. d1, d2 and d3 pass the two
    // the other way round; changing either order makes existing files unreadable.
    out += qvSessionManager::r2d2(crypto::hmacMd5Hex(key, text));
    out += cipher;
    return out;
}

// One state for the whole process. The check runs once and its answer is kept; simulated, while
// set, hides that answer without changing it.
struct CipherState {
    bool checked = false;
    bool ready = false;
    std::string why;
    std::optional<std::string> simulated;
};
CipherState& cipherState() {
    static CipherState s;
    return s;
}

}  // namespace

bool qvSessionManager::ciphersReady(std::string* why) {
    CipherState& s = cipherState();
    if (s.simulated) {
        if (why) *why = *s.simulated;
        return false;
    }
    if (!s.checked) {
        // Marked before the outcome is known, so a failure is remembered as well and the providers
        // are not loaded again.
        s.checked = true;
        std::string e;
        s.ready = crypto::loadProviders(&e);
        std::string probe;
        // Loaded providers alone don't count as ready: each cipher must also encrypt a short text.
        // RC2 serves F3 and F4, AES serves F2. The first failure clears ready, which skips the
        // later trial and keeps the first reason in e.
        if (s.ready && !crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, "probe", "probe", probe, &e)) s.ready = false;
        if (s.ready && !crypto::encrypt(crypto::Cipher::Aes256Cbc, "probe", "probe", probe, &e)) s.ready = false;
        if (!s.ready)
            s.why = "OpenSSL's legacy provider (the RC2 cipher of the saved game) cannot be used: " + e;
    }
    if (!s.ready && why) *why = s.why;
    return s.ready;
}

void qvSessionManager::simulateCipherFailure(std::optional<std::string> reason) {
    cipherState().simulated = std::move(reason);
}

bool qvSessionManager::cipherGuard() {
    std::string why;
    if (ciphersReady(&why)) return true;
    setError(ERR_CIPHER, "Unable to run the file cipher: " + why);
    Log::fatal("qvSessionManager : ({}) {}", errc, err);
    // The saved game can be neither read nor written: stop rather than play on a default record.
    if (!platform::engine().failed()) platform::engine().fail(err);
    return false;
}

Value qvSessionManager::classDefault() const {
    return platform::tbl({{"version", 1000}, {"deviceid", ""}, {"users", Value(platform::Table::make())},
                          {"music", 1}, {"sfx", 1}});
}

void qvSessionManager::init(const Value& options) {
    qvFileWriter::init(options);
    // The base class has already taken default_ from the options, so the class's own default steps
    // in only when that gave no table.
    if (!default_.isTable()) default_ = classDefault();
    key = options.get("key").isString() ? options.get("key").str() : std::string();
    nocrypt = options.get("nocrypt") == Value(true);
    ornew = options.get("ornew") == Value(true);
    background = options.get("background") == Value(true);
    Value ks = options.get("enckey");
    if (!ks.isNil()) {
        enckey = qvKeySet::fromValue(ks);
        if (!enckey) {
            setError(ERR_USAGE, "qvSessionManager: the key set is not a key set");
            Log::error("{}", err);
            // Stops before checkKeys and load: with a rejected key set no file is touched and this
            // error stays in place.
            return;
        }
    }
    if (!checkKeys()) return;
    if (options.get("noload") != Value(true)) load();
}

// Exactly one of nocrypt and enckey must be given. save asks again because both are public and can
// change after init.
bool qvSessionManager::checkKeys() {
    if (!nocrypt && !enckey) {
        setError(ERR_USAGE, "qvSessionManager: an encrypted file needs a key set");
    } else if (nocrypt && enckey) {
        setError(ERR_USAGE, "qvSessionManager: a plain file takes no key set");
    } else {
        return true;
    }
    Log::error("{}", err);
    return false;
}

const std::string& qvSessionManager::derivedKey() const {
    static const std::string none;
    // An explicit key option wins over the derived key in the key set. The static empty string
    // gives the returned reference something that outlives the call.
    if (!key.empty()) return key;
    return enckey ? enckey->key : none;
}

bool qvSessionManager::save(const Value& record) {
    // Anything but a table leaves data as it is, so save() without an argument writes the current
    // record.
    if (record.isTable()) data = record;
    if (!checkKeys()) return false;
    if (asidePending_) {
        // The damaged file must be out of the way before anything can be promoted over it.
        if (!keepAside(filename, Folder::Documents)) {
            setError(ERR_WRITE, std::string(TEXT_WRITE) + "the damaged file " + filename + " could not be set aside");
            return false;
        }
        // Cleared only after the move succeeded; after a failed one the next save tries again
        // before it writes.
        asidePending_ = false;
    }
    if (background) return saveInBackground();
    return writefile(data, filename, Folder::Documents);
}

bool qvSessionManager::saveInBackground() {
    std::string text = prewrite(data);  // the snapshot: later changes to the record don't reach it
    // Nothing to write counts as success, and no job or event follows.
    if (text.empty()) return true;
    const std::string shadow = filename + "tmp";
    std::string path = platform::pathFor(shadow, Folder::Documents);
    if (path.empty()) return writetodisk(text, shadow, Folder::Documents);  // reports the missing path
    qvSaveWriter::Seal seal;
    if (!nocrypt) {
        if (!enckey || !enckey->current) {
            setError(ERR_USAGE, "qvSessionManager: no key set to encrypt with");
            Log::error("{}", err);
            return false;
        }
        if (!cipherGuard()) return false;
        // Key and version are copied into the closure, because the worker runs it while the frame
        // thread may change or release the manager.
        seal = [key = enckey->current->key, v = version](const std::string& t, std::string* why) {
            return sealF4(key, v, t, why);
        };
    }
    // A weak pointer, so a waiting write doesn't keep the manager alive. If it is gone by then,
    // the event is still sent and only the error fields are skipped.
    std::weak_ptr<qvSessionManager> weak = std::static_pointer_cast<qvSessionManager>(shared_from_this());
    qvSaveWriter::shared().submit(fileOpsPtr(), std::move(path), std::move(text), std::move(seal),
                                  [weak, shadow](bool ok, const std::string& why) {
                                      // Heard by the game, which tells the player of a failure once.
                                      platform::runtime().dispatchEvent(platform::tbl(
                                          {{"name", "evtSaveWritten"}, {"ok", ok}, {"file", shadow}, {"reason", why}}));
                                      auto m = weak.lock();
                                      if (ok || !m) return;
                                      m->setError(ERR_WRITE, TEXT_WRITE + why);
                                      Log::error("qvSessionManager: {} could not be written: ({}) {}", shadow, m->errc, m->err);
                                  });
    // True means handed over, not written: the outcome comes later through the callback.
    return true;
}

void qvSessionManager::waitForWrites() { qvSaveWriter::shared().wait(); }

Value qvSessionManager::load() {
    data = readfile(filename, Folder::Documents);
    // A file that is there but cannot be read is no damaged file: nothing replaces it.
    if (!data.isTable() && ornew && errc != ERR_CIPHER && errc != ERR_USAGE && !unreadable()) {
        // The save below may overwrite the error, so the read's own error is kept first.
        const int readErrc = errc;
        const std::string readErr = err;
        std::string path = platform::pathFor(filename, Folder::Documents);
        // A file that is there but could not be read or decoded is the player's data: it goes
        // aside before the default record can ever be promoted over it.
        bool present = !path.empty() && fileOps().exists(path);
        if (present && (readErrc == ERR_CORRUPT || readErrc == ERR_OPEN)) asidePending_ = true;
        // A deep copy, so later changes to the record don't reach default_.
        data = qvl1100::qvUTable::deepcopy(default_);
        // After a successful save the read error is put back: for a missing file the caller gets
        // the default record together with errc 1000. If the save fails, its error stays instead.
        if (save()) {
            errc = readErrc;
            err = readErr;
        }
    }
    return data;
}

void qvSessionManager::clearError() {
    err.clear();
    errc = 0;
}

void qvSessionManager::teardown() {
    qvFileWriter::teardown();
    data = Value();
}

std::optional<std::string> qvSessionManager::encrypt(const std::string& text) {
    // Empty text passes through unchanged, so it never gets a header or digest.
    if (text.empty() || nocrypt) return text;
    if (!enckey || !enckey->current) {
        setError(ERR_USAGE, "qvSessionManager: no key set to encrypt with");
        Log::error("{}", err);
        return std::nullopt;
    }
    if (!cipherGuard()) return std::nullopt;
    std::string why;
    std::optional<std::string> out = sealF4(enckey->current->key, version, text, &why);
    if (!out) {
        setError(ERR_CIPHER, "Unable to run the file cipher: " + why);
        Log::fatal("qvSessionManager : ({}) {}", errc, err);
    }
    return out;
}

std::optional<std::string> qvSessionManager::decrypt(const std::string& text, bool silent) {
    if (text.empty() || nocrypt) return text;
    if (!enckey) {
        setError(ERR_USAGE, "qvSessionManager: no key set to decrypt with");
        Log::error("{}", err);
        return std::nullopt;
    }
    if (!cipherGuard()) return std::nullopt;
    // F1 and F2 can only be told by decoding them, so plain is already filled for those. For 3 and
    // 4 the header and version decide, and the decoding is still to come.
    auto [format, plain] = d0(text);
    switch (format) {
        case 1:
        case 2:
            break;
        case 3:
            plain = d3(text);
            if (!plain) setError(ERR_CORRUPT, TEXT_BAD_F3);
            break;
        case 4:
            plain = d4(text);
            if (!plain) setError(ERR_CORRUPT, TEXT_BAD_F4);
            break;
        default:
            plain.reset();
            setError(ERR_CORRUPT, TEXT_BAD_FORMAT);
            break;
    }
    // Silent drops the error text and code; the missing result remains the sign of failure. A
    // missing key set or a cipher that can't run returned earlier, so those errors stay even when
    // silent.
    if (silent) {
        err.clear();
        errc = 0;
    } else if (errc != 0) {
        Log::error("qvSessionManager : ({}) {}", errc, err);
    }
    return std::move(plain);  // a structured binding is not moved from on its own: the whole text
}

std::pair<int, std::optional<std::string>> qvSessionManager::d0(const std::string& text) {
    // Rotating by 13 twice gives the letters back, so r2d2 both writes and reads the stored
    // header. After a match the older formats are not tried: 150 gives 4, 145 gives 3, and 120 or
    // a non-number gives 0.
    if (text.size() >= kHeaderLen && r2d2(std::string_view(text).substr(0, kHeaderLen)) == HEADER) {
        std::optional<int> v = version3(text, kHeaderLen);
        if (v && *v >= 150) return {4, std::nullopt};
        if (v && *v >= 140) return {3, std::nullopt};
        return {0, std::nullopt};
    }
    // F2 is tried before F1 because it has a header to look for; F1 has none and is told only by
    // its digest.
    if (auto p = d2(text)) return {2, std::move(p)};
    if (enckey && enckey->legacy) {
        if (auto p = d1(text)) return {1, std::move(p)};
    }
    return {0, std::nullopt};
}

std::optional<std::string> qvSessionManager::d4(const std::string& text) {
    // d0 has checked this already, but the method is public and must hold up when called directly.
    // The length check also keeps the substr calls below within the text.
    if (text.size() < kCipherAt || r2d2(std::string_view(text).substr(0, kHeaderLen)) != HEADER) return std::nullopt;
    std::optional<int> v = version3(text, kHeaderLen);
    if (!v || *v < 150) return std::nullopt;
    // Set before deciphering, so the version is known even when the content turns out to be
    // damaged.
    detectedFileVersion = *v;
    if (!enckey || !enckey->current) return std::nullopt;
    const std::string& k = enckey->current->key;
    auto plain = decipher(crypto::Cipher::Rc2_64_Cbc, k, std::string_view(text).substr(kCipherAt));
    if (!plain) return std::nullopt;
    // Deciphering with a wrong key can still give some bytes; the digest decides whether they are
    // the stored text.
    if (crypto::hmacMd5Hex(k, *plain) != r2d2(std::string_view(text).substr(kHeaderLen + 3, kDigestLen)))
        return std::nullopt;
    return plain;
}

std::optional<std::string> qvSessionManager::d3(const std::string& text) {
    if (text.size() < kCipherAt || r2d2(std::string_view(text).substr(0, kHeaderLen)) != HEADER) return std::nullopt;
    std::optional<int> v = version3(text, kHeaderLen);
    if (!v || *v < 140) return std::nullopt;
    detectedFileVersion = *v;
    if (!enckey) return std::nullopt;
    const std::string digest = r2d2(std::string_view(text).substr(kHeaderLen + 3, kDigestLen));
    std::string_view cipher = std::string_view(text).substr(kCipherAt);
    // Version 140 was ciphered with the derived key, 141 to 149 with the key of the current table.
    // d0 sends 150 and above to d4.
    if (*v == 140) {
        const std::string& k = derivedKey();
        auto plain = decipher(crypto::Cipher::Rc2_64_Cbc, k, cipher);
        if (!plain || crypto::hmacMd5Hex(*plain, k) != digest) return std::nullopt;
        return plain;
    }
    if (!enckey->current) return std::nullopt;
    const std::string& k = enckey->current->key;
    auto plain = decipher(crypto::Cipher::Rc2_64_Cbc, k, cipher);
    if (!plain) return std::nullopt;
    if (crypto::hmacMd5Hex(*plain, k) != digest) {
        // Here a wrong digest is forgiven if the text is valid JSON. For version 140 above, a
        // mismatch is final.
        if (!validJson(*plain)) return std::nullopt;
        Log::debug("Possible F3 key mismatch, but data appears to be valid so assume it is OK.");
    }
    return plain;
}

std::optional<std::string> qvSessionManager::d2(const std::string& text) {
    constexpr size_t kCipher2 = kDigestLen + kHeaderLen;  // 50
    if (text.size() < kCipher2) return std::nullopt;
    // In F2 the whole file is rotated, cipher bytes included, not just header and digest.
    // Afterwards the digest is at 0, the header at 32 and the cipher text from 50. The view taken
    // below points into rot, which must outlive both attempts.
    std::string rot = r2d2(text);
    if (rot.compare(kDigestLen, kHeaderLen, HEADER) != 0) return std::nullopt;
    const std::string digest = rot.substr(0, kDigestLen);
    std::string_view cipher = std::string_view(rot).substr(kCipher2);
    auto attempt = [&](const std::string& k) -> std::optional<std::string> {
        auto plain = decipher(crypto::Cipher::Aes256Cbc, k, cipher);
        if (!plain || crypto::hmacMd5Hex(*plain, k) != digest) return std::nullopt;
        return plain;
    };
    auto plain = attempt(derivedKey());
    // The legacy phrase is the second choice. Each key must also satisfy the digest, so a text
    // deciphered with the wrong one is refused.
    if (!plain && enckey && enckey->legacy) plain = attempt(enckey->legacy->phrase);
    return plain;
}

std::optional<std::string> qvSessionManager::d1(const std::string& text) {
    if (!enckey || !enckey->legacy) return std::nullopt;
    const qvLegacyKeyTable& table = *enckey->legacy;
    std::string clear = _crypt(text, table, true);
    // After the ring cipher come 32 digest characters, then the payload in base64. Without this
    // check substr would throw on a shorter text.
    if (clear.size() < kDigestLen) return std::nullopt;
    std::string payload;
    if (!crypto::base64Decode(std::string_view(clear).substr(kDigestLen), payload)) return std::nullopt;
    // The digest covers the decoded payload, not its base64 form.
    if (crypto::hmacMd5Hex(payload, table.phrase) != clear.substr(0, kDigestLen)) return std::nullopt;
    return payload;
}

char qvSessionManager::_convert(unsigned char c, int shift, bool reverse) {
    int s = reverse ? -shift : shift;
    // Works on 0 to 94, the distance from the space character. With shift 3, '~' (126) is 94 + 3 =
    // 97, wraps to 2 and becomes 34. In reverse 2 - 3 = -1, and since % keeps the sign, the added
    // 95 brings it back to 94. Only bytes 32 to 126 survive the round trip.
    int m = ((static_cast<int>(c) - 32 + s) % 95 + 95) % 95;
    return static_cast<char>(m + 32);
}

std::string qvSessionManager::_crypt(std::string_view text, const qvLegacyKeyTable& table, bool reverse) {
    size_t n = text.size();
    if (reverse) {
        size_t filler = table.filler > 0 ? static_cast<size_t>(table.filler) : 0;
        // With 10 characters and a filler of 4 only the first 6 are deciphered. A filler longer
        // than the text leaves none, and a negative one counts as 0.
        n = n > filler ? n - filler : 0;
    }
    std::string out;
    out.reserve(n + (reverse ? 0 : static_cast<size_t>(std::max(table.filler, 0))));
    // i starts at 1, so the characters take shifts 1, 2, 3, 0, 1 and so on. Starting at 0 would
    // break every stored F1 file.
    for (size_t i = 1; i <= n; ++i)
        out.push_back(_convert(static_cast<unsigned char>(text[i - 1]), table.shifts[i % 4], reverse));
    if (!reverse) {
        for (int i = 0; i < table.filler; ++i)
            out.push_back(static_cast<char>(qvl1000::rng().random(32, 126)));
    }
    return out;
}

std::string qvSessionManager::r2d2(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // 'p' is 15, and 15 + 13 = 28 wraps to 2, which is 'c'; the same step turns 'c' back into
        // 'p'. Digits stay, so in a hex digest only a to f change.
        if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    return out;
}

}  // namespace qvl1100
