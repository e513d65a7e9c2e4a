#pragma once
// qvSessionManager: one record in one encrypted file of the documents folder ("session.dat" by
// default), on the file writer's shadow-file scheme. Writes format F4; reads F1 to F4, told apart
// by their content. docs/persistence.md gives every format byte by byte.
//
// A missing or undecodable record becomes the default record when `ornew` is set; an undecodable
// or unreadable file is first set aside ("<name>.damaged-<time>") so the game never destroys the
// player's data itself. When the cipher cannot run on this machine (OpenSSL's legacy provider
// missing) nothing is read, judged or written: errc is ERR_CIPHER and the game must stop.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/qvl1100/qvFileWriter.h"
#include "framework/qvl1100/qvKeySet.h"

namespace qvl1100 {

class qvSessionManager : public qvFileWriter {
public:
    // The header literal of F2 to F4 (stored rotated in F3 and F4).
    static constexpr const char* HEADER = "ptF0CaP2kaMwIObpJB";
    static constexpr int VERSION = 150;

    static constexpr const char* TEXT_BAD_F3 = "File corrupt: Unable to load detected F3 file format - data corrupt";
    static constexpr const char* TEXT_BAD_F4 = "File corrupt: Unable to load detected F4 file format - data corrupt";
    static constexpr const char* TEXT_BAD_FORMAT = "File corrupt: Unable to load unknown file format - data corrupt";

    const char* typeName() const override { return "qvSessionManager"; }

    // Options: key (text), enckey (key set list), nocrypt, ornew, noload, background (flags), default (map).
    static std::shared_ptr<qvSessionManager> create(const platform::Value& options = {}) {
        return make<qvSessionManager>(options);
    }

    void init(const platform::Value& options) override;

    // A given record becomes `data`; `data` is written to the shadow file. With `background` the
    // frame only takes the record's text: the shared save writer ciphers and writes it, and a failed
    // write sets err / errc (1001) later, on the frame thread (waitForWrites reports at once).
    bool save(const platform::Value& record = {});
    // Blocks until the writes handed to the save writer are done and their results reported.
    static void waitForWrites();
    // Reads the file into `data` (and returns it).
    platform::Value load();
    void clearError();

    std::optional<std::string> encrypt(const std::string& text) override;
    std::optional<std::string> decrypt(const std::string& text, bool silent) override;

    // Format detection: 0 unknown, 1-4; with the plain text for F1 and F2.
    std::pair<int, std::optional<std::string>> d0(const std::string& text);
    std::optional<std::string> d1(const std::string& text);
    std::optional<std::string> d2(const std::string& text);
    std::optional<std::string> d3(const std::string& text);
    std::optional<std::string> d4(const std::string& text);

    // The ring cipher over the 95 printable characters.
    static char _convert(unsigned char c, int shift, bool reverse);
    // Forward appends `filler` random characters from the game's generator; reverse drops them.
    static std::string _crypt(std::string_view text, const qvLegacyKeyTable& table, bool reverse);
    // ROT13 of the ASCII letters; every other byte stays.
    static std::string r2d2(std::string_view text);

    // The key set in C++ form (the option enckey as a list works too).
    void setKeySet(std::optional<qvKeySet> ks) { enckey = std::move(ks); }

    // Whether the ciphers of the formats can run here (OpenSSL's legacy provider loaded); the first
    // call loads the providers. On false, *why says what is missing.
    static bool ciphersReady(std::string* why = nullptr);
    // Tests: pretend the ciphers cannot run (a reason) or put the real answer back (none).
    static void simulateCipherFailure(std::optional<std::string> reason);

    std::string filename = "session.dat";
    bool ornew = false;
    bool nocrypt = false;
    int version = VERSION;
    std::string key;
    std::optional<qvKeySet> enckey;
    std::optional<int> detectedFileVersion;
    bool background = false;

protected:
    virtual platform::Value classDefault() const;
    void teardown() override;
    // The rule of init and save: a key set exactly when the file is encrypted.
    bool checkKeys();

private:
    const std::string& derivedKey() const;
    bool cipherGuard();
    bool saveInBackground();
    bool asidePending_ = false;
};

}  // namespace qvl1100
