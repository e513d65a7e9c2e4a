/*
 * Checks the ciphers (RC2 and AES in CBC mode), MD5, HMAC-MD5 and base64 against answers made
 * elsewhere and against their own inverse. The cipher tests share a fixture that loads the OpenSSL
 * providers before the first of them runs; the digest and base64 tests use no fixture. A fixed
 * table and a live run of the openssl command pin the cipher format, while round trips cover
 * sizes, reused buffers and binary data. The failing load of a provider is tried in a child
 * process, because this one may have loaded it already.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/crypto/crypto.h"

using namespace platform::crypto;
namespace fs = std::filesystem;

namespace {

// Reads two digits at a time, so "5dba" gives the bytes 0x5d and 0xba. A digit left over at the
// end is dropped, and std::stoi throws when a pair holds no number.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Bytes 0..255 repeated: every byte value, NULs included.
std::string binaryText(size_t n) {
    // 7 shares no factor with 256, so 256 bytes in a row hold each value once. The text starts 3,
    // 10, 17 and has its first NUL at index 219, so 219 bytes or fewer contain none.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + 3) & 255);
    return s;
}

struct TempDir : hwtest::TempDir {
    TempDir() : hwtest::TempDir("crypto") {}
};
using hwtest::readFile;
using hwtest::writeFile;

class Crypto : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so a Crypto test picked out by a filter also finds
    // the providers loaded.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(loadProviders(&error)) << error;
    }
};

// Cipher texts made with the command line, e.g.
//   printf 'hello world' | openssl enc -rc2-64-cbc -nosalt -md md5 -provider legacy
//       -provider default -pass pass:secret | xxd -p
struct KnownAnswer {
    Cipher cipher;
    // A passphrase, not the raw cipher key: the command above derives key and IV from it with MD5
    // and no salt, which is why one key and plain text have one fixed cipher text.
    const char* key;
    std::string plain;
    const char* cipherHex;
};

// Both strings must stay above kKnownAnswers, which copies them: objects in one source file are
// initialised in the order of their definition.
const std::string kJson = R"({"name":"egg","level":3,"items":[1,2,3]})";
// The literal is split after the 0x80 escape because the b of "binary" is a hex digit and would be
// read as part of it. The length, 6 + 6 + 1 = 13, is passed so that the NULs do not end the text.
const std::string kBinary("\x00\x01\x02\xff\xfe\x80" "binary" "\x00", 13);
const char* kLongKey = "a much longer key text, with spaces & symbols!";

const KnownAnswer kKnownAnswers[] = {
    {Cipher::Rc2_64_Cbc, "secret", "", "5df7852900b5fdd7"},
    {Cipher::Rc2_64_Cbc, "secret", "hello world", "7a1d9b32150f1273f721f62f9fafc303"},
    {Cipher::Rc2_64_Cbc, "secret", "12345678", "6ca8733c696b42f0085d302ed6ee2796"},
    {Cipher::Rc2_64_Cbc, "secret", "0123456789abcdef", "c6ef35603095d38674c52c9b2d5ff6d570d11dfb2f0f99c3"},
    {Cipher::Rc2_64_Cbc, "secret", kJson,
     "378fe87e0295b9fe888561fae7394e6621148fe03b85de72d63759066be141b43b0959b7e1a44ce4572a2223ac84695d"},
    {Cipher::Rc2_64_Cbc, "secret", kBinary, "fdd611104c173a77424ec0e592b3f0b5"},
    {Cipher::Rc2_64_Cbc, "", "hello world", "4c2e3112167f630cf2672d921e6d28b6"},
    {Cipher::Rc2_64_Cbc, kLongKey, "hello world", "1c83fa17eb0bd4a0749bd6a28871014f"},
    {Cipher::Aes256Cbc, "secret", "", "1aa110fe1658a74bc82264235dd221aa"},
    {Cipher::Aes256Cbc, "secret", "hello world", "a9f0851fedd11d76a5c833c3468248d6"},
    {Cipher::Aes256Cbc, "secret", "12345678", "bbdab0f4876ec74b9feb1d7e1475d220"},
    {Cipher::Aes256Cbc, "secret", "0123456789abcdef",
     "4dde5f730cfad14f3f706e2189f9abccd61c1a0a03ceb43362c2037f01a1ba74"},
    {Cipher::Aes256Cbc, "secret", kJson,
     "8f42a3c9963831ef5a5b893f97ff7779eee62faa2bb2cf7edba25f5f9c5d5d8a48534bf3446537d7870daabf416a309d"},
    {Cipher::Aes256Cbc, "secret", kBinary, "a298d8b00d7edd43d3813efbcfacd6bc"},
    {Cipher::Aes256Cbc, "", "hello world", "8b514e9695dcf9a9ee1b70cb136ffd78"},
    {Cipher::Aes256Cbc, kLongKey, "hello world", "f2c6b94e647c89c16d1b9a47023925e5"},
};

TEST_F(Crypto, CiphersMatchOpensslCommandLine) {
    for (const KnownAnswer& k : kKnownAnswers) {
        SCOPED_TRACE(std::string(cipherName(k.cipher)) + " key '" + k.key + "' plain '" + k.plain + "'");
        std::string out, back, error;
        ASSERT_TRUE(encrypt(k.cipher, k.key, k.plain, out, &error)) << error;
        EXPECT_EQ(toHex(out), k.cipherHex);
        // Decrypts the table's bytes, not out, so that a mistake shared by encrypt and decrypt
        // cannot cancel itself.
        ASSERT_TRUE(decrypt(k.cipher, k.key, fromHex(k.cipherHex), back, &error)) << error;
        EXPECT_EQ(back, k.plain);
    }
}

TEST_F(Crypto, RoundTripsEverySizeAroundTheBlock) {
    for (Cipher c : {Cipher::Rc2_64_Cbc, Cipher::Aes256Cbc}) {
        for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 4096, 100000}) {
            SCOPED_TRACE(std::string(cipherName(c)) + " size " + std::to_string(n));
            std::string plain = binaryText(n), enc, dec;
            ASSERT_TRUE(encrypt(c, "k", plain, enc));
            // For n = 8 RC2 gives (8 / 8 + 1) * 8 = 16 bytes, a whole block of them padding; AES
            // gives (8 / 16 + 1) * 16 = 16 as well, with 8 bytes of padding.
            size_t block = c == Cipher::Rc2_64_Cbc ? 8 : 16;
            EXPECT_EQ(enc.size(), (n / block + 1) * block);  // PKCS#7 always adds 1..block bytes
            ASSERT_TRUE(decrypt(c, "k", enc, dec));
            EXPECT_EQ(dec, plain);
        }
    }
}

// Output strings may be reused (larger or smaller than the result) and may be the input itself.
TEST_F(Crypto, ReusedAndInPlaceBuffers) {
    for (Cipher c : {Cipher::Rc2_64_Cbc, Cipher::Aes256Cbc}) {
        SCOPED_TRACE(cipherName(c));
        std::string reused = binaryText(50000);
        // Goes from 50000 bytes down to nothing and up again to 700, so reused is longer than the
        // result at times and shorter at others.
        for (size_t n : {20000, 3, 0, 700}) {
            std::string plain = binaryText(n), expected;
            ASSERT_TRUE(encrypt(c, "k", plain, expected));
            ASSERT_TRUE(encrypt(c, "k", plain, reused));
            EXPECT_EQ(reused, expected);
            ASSERT_TRUE(decrypt(c, "k", expected, reused));
            EXPECT_EQ(reused, plain);
        }
        std::string s = binaryText(1001);
        // 1001 bytes encrypt to 1008 with either cipher, so s has to grow while it is still the
        // input.
        ASSERT_TRUE(encrypt(c, "k", s, s));
        ASSERT_TRUE(decrypt(c, "k", s, s));
        EXPECT_EQ(s, binaryText(1001));
        std::string sub = "xxxx" + binaryText(64);  // input a view into the middle of out
        // The view covers the last 64 of sub's 68 bytes. If encrypt resized or cleared its output
        // before it had read the input, the view would dangle or show changed bytes.
        ASSERT_TRUE(encrypt(c, "k", std::string_view(sub).substr(4), sub));
        std::string back;
        ASSERT_TRUE(decrypt(c, "k", sub, back));
        EXPECT_EQ(back, binaryText(64));
    }
}

// A wrong key or damaged cipher text fails instead of giving garbage. These inputs were checked to
// fail the padding test; CBC cannot catch every wrong key (see crypto.h).
TEST_F(Crypto, WrongKeyOrDamagedDataFails) {
    struct Case {
        const char* what;
        Cipher cipher;
        const char* key;
        std::string data;
    };
    const std::string rc2 = fromHex("378fe87e0295b9fe888561fae7394e6621148fe03b85de72d63759066be141b43b0959b7e1a44ce4572a2223ac84695d");
    const std::string aes = fromHex("8f42a3c9963831ef5a5b893f97ff7779eee62faa2bb2cf7edba25f5f9c5d5d8a48534bf3446537d7870daabf416a309d");
    // Changing one bit of a CBC cipher block scrambles the whole plain block made from it, so
    // damage to the last byte reaches the padding. The text must not be empty.
    auto flipLast = [](std::string s) {
        s.back() = char(s.back() ^ 0x5a);
        return s;
    };
    // Some cases fail by length: 47 bytes for RC2 and 8 for AES are not whole blocks, and an empty
    // text lacks even the padding block. Others, such as the 32 bytes of plain text, have a valid
    // length and are caught by the padding alone.
    const Case cases[] = {
        {"rc2 wrong key", Cipher::Rc2_64_Cbc, "Secret", rc2},
        {"rc2 empty key instead of one", Cipher::Rc2_64_Cbc, "", rc2},
        {"rc2 last byte damaged", Cipher::Rc2_64_Cbc, "secret", flipLast(rc2)},
        {"rc2 cut by one byte", Cipher::Rc2_64_Cbc, "secret", rc2.substr(0, rc2.size() - 1)},
        {"rc2 empty", Cipher::Rc2_64_Cbc, "secret", ""},
        {"rc2 text read as aes", Cipher::Aes256Cbc, "secret", rc2.substr(0, 32)},
        {"aes wrong key", Cipher::Aes256Cbc, "secret2", aes},
        {"aes last byte damaged", Cipher::Aes256Cbc, "secret", flipLast(aes)},
        {"aes cut to 8 bytes", Cipher::Aes256Cbc, "secret", aes.substr(0, 8)},
        {"aes empty", Cipher::Aes256Cbc, "secret", ""},
        {"plain text, not cipher text", Cipher::Aes256Cbc, "secret", "this is not encrypted at all!!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with text, so that finding it empty afterwards proves decrypt cleared it.
        std::string out = "stale", error;
        EXPECT_FALSE(decrypt(c.cipher, c.key, c.data, out, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(Crypto, InteroperatesWithOpensslCommandLine) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command";
    TempDir dir;
    const std::string plain = binaryText(1000);
    for (Cipher c : {Cipher::Rc2_64_Cbc, Cipher::Aes256Cbc}) {
        SCOPED_TRACE(cipherName(c));
        // Naming a provider stops OpenSSL from loading the default one by itself, so both are
        // listed; RC2 comes from the legacy one.
        std::string opt = c == Cipher::Rc2_64_Cbc ? "-rc2-64-cbc -provider legacy -provider default" : "-aes-256-cbc";
        // The shell accepts a redirection anywhere in a command, so the options appended after it
        // still reach openssl.
        std::string base = "openssl enc " + opt + " -nosalt -md md5 -pass pass:hatch 2>/dev/null ";
        // Ours -> command line.
        std::string enc;
        ASSERT_TRUE(encrypt(c, "hatch", plain, enc));
        writeFile(dir.file("ours.bin"), enc);
        ASSERT_EQ(std::system((base + "-d -in " + dir.file("ours.bin") + " -out " + dir.file("theirs.txt")).c_str()), 0);
        EXPECT_EQ(readFile(dir.file("theirs.txt")), plain);
        // Command line -> ours.
        writeFile(dir.file("plain.bin"), plain);
        ASSERT_EQ(std::system((base + "-in " + dir.file("plain.bin") + " -out " + dir.file("cli.bin")).c_str()), 0);
        std::string dec;
        ASSERT_TRUE(decrypt(c, "hatch", readFile(dir.file("cli.bin")), dec));
        EXPECT_EQ(dec, plain);
    }
}

TEST_F(Crypto, CipherNames) {
    EXPECT_EQ(cipherFromName("RC2-64-CBC"), Cipher::Rc2_64_Cbc);
    EXPECT_EQ(cipherFromName("rc2-64-cbc"), Cipher::Rc2_64_Cbc);
    EXPECT_EQ(cipherFromName("aes-256-cbc"), Cipher::Aes256Cbc);
    EXPECT_EQ(cipherFromName("AES-256-CBC"), Cipher::Aes256Cbc);
    // Letter case is ignored but nothing else is: one trailing space is enough to be refused.
    for (const char* bad : {"", "rc2", "aes-128-cbc", "RC2-64-CBC ", "des"}) EXPECT_FALSE(cipherFromName(bad)) << bad;
    EXPECT_STREQ(cipherName(Cipher::Rc2_64_Cbc), "RC2-64-CBC");
}

TEST_F(Crypto, LoadProvidersIsIdempotent) {
    std::string error;
    // The fixture has loaded the providers already, so both of these are repeat calls, the second
    // without a place for the error.
    EXPECT_TRUE(loadProviders(&error));
    EXPECT_TRUE(loadProviders(nullptr));
}

// RFC 1321 and RFC 2202 vectors, and a few checked with `openssl dgst -md5 [-hmac KEY]`.
TEST(Digests, Md5AndHmacMd5) {
    struct Md5Case {
        std::string data;
        const char* hex;
    };
    // kBinary begins with a NUL, so code that hashed it as a C string would return the digest of
    // the empty text.
    const Md5Case md5s[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {kBinary, "86bf7f5da5a24e57aa79bf62f09eaaca"},
    };
    for (const Md5Case& c : md5s) EXPECT_EQ(md5Hex(c.data), c.hex) << c.data;

    struct HmacCase {
        std::string key;
        std::string message;
        const char* hex;
    };
    // HMAC-MD5 works with 64-byte blocks: the 80-byte key is hashed first, the shorter ones are
    // filled up with zeros.
    const HmacCase hmacs[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {"", "message", "b32797ea4b4b90a5d6fe744b33b97632"},
        {"secret", kJson, "1f0698fa805113feff9c0e5f902e0224"},
    };
    for (const HmacCase& c : hmacs) EXPECT_EQ(hmacMd5Hex(c.key, c.message), c.hex) << c.message;
}

TEST(Digests, Md5OfFile) {
    TempDir dir;
    std::string big = binaryText(300000);  // several read chunks
    writeFile(dir.file("big.bin"), big);
    std::string hex, error;
    ASSERT_TRUE(md5FileHex(dir.file("big.bin"), hex, &error)) << error;
    EXPECT_EQ(hex, md5Hex(big));
    // hex still holds the digest of the big file here, so the next check proves that a failed call
    // clears it.
    EXPECT_FALSE(md5FileHex(dir.file("missing.bin"), hex, &error));
    EXPECT_TRUE(hex.empty());
    EXPECT_NE(error.find("missing.bin"), std::string::npos);
}

TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
    // Three bytes make four characters. "f" is 01100110, split into 011001 (25, Z) and 10, which
    // is filled up to 100000 (32, g); the two = stand for the missing bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {kBinary, "AAEC//6AYmluYXJ5AA=="},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(base64Encode(plain), text);
        std::string back;
        ASSERT_TRUE(base64Decode(text, back)) << text;
        EXPECT_EQ(back, plain);
    }
    std::string all = binaryText(1000), back;
    ASSERT_TRUE(base64Decode(base64Encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, DecodeAcceptsLineBreaksAndMissingPadding) {
    // Padding may be left out entirely: two characters left over then give one byte, and three
    // give two.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v\nYmFy\n", "foobar"}, {"Zm9v\r\nYg==\r\n", "foob"}, {"  Zm8=  ", "fo"},
        {"Zg", "f"}, {"Zm8", "fo"}, {"Zm9vYg", "foob"},
    };
    for (const auto& [text, plain] : cases) {
        std::string out;
        EXPECT_TRUE(base64Decode(text, out)) << text;
        EXPECT_EQ(out, plain) << text;
    }
}

TEST(Base64, DecodeRejectsBadInput) {
    // One character left over carries 6 bits, too few for a byte (Z, Zm9vY). Padding that is
    // present must be complete, and nothing may follow it. The - and _ of the URL alphabet are
    // refused, as are control bytes and bytes above 127, which are negative where char is signed.
    for (const char* bad : {"Z", "Zm9vY", "Zg=", "Zg===", "=", "====", "Zm=v", "Zg==Zg==", "Zm9v!", "Zm9v-_",
                            "Zm9v\x01", "\xc3\xa9t\xc3\xa9"}) {
        std::string out = "stale";
        EXPECT_FALSE(base64Decode(bad, out)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
}

// Without the legacy module RC2 cannot work: loading says so plainly. Runs in a fresh process so that
// no provider is loaded yet and OPENSSL_MODULES is still read.
TEST(CryptoProvidersDeathTest, MissingLegacyModuleIsAClearError) {
    // The threadsafe style starts the test program again for the child and runs just this test
    // there, so the Crypto fixture does not load anything first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed EXPECT in the child would not reach the parent, so the results are folded into the
    // exit code: both loads must fail with the same message, and RC2 must fail too. The message is
    // printed because EXPECT_EXIT matches its pattern against the child's stderr.
    EXPECT_EXIT(
        {
            ::setenv("OPENSSL_MODULES", "/nonexistent/hw-ossl-modules", 1);
            std::string error;
            bool ok = loadProviders(&error);
            std::string again;
            bool ok2 = loadProviders(&again);
            std::string enc;
            bool rc2 = encrypt(Cipher::Rc2_64_Cbc, "k", "data", enc);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::fflush(stderr);
            std::_Exit(!ok && !ok2 && again == error && !rc2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "cannot load OpenSSL's \"legacy\" provider");
}

}  // namespace
