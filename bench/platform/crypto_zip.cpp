// Our cipher and zip wrappers against the raw library calls, measured side by side in the same run.
// Each benchmark alternates ours and the baseline per iteration and reports ratio = ours / baseline
// (1.0 = no overhead). The time shown is ours.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/archive/archive.h"
#include "platform/crypto/crypto.h"

namespace {

namespace fs = std::filesystem;
using platform::crypto::Cipher;

// Runs f once and returns its wall time in seconds. steady_clock cannot jump when the system time
// is adjusted, so a difference is never negative.
template <typename F>
double timed(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds one megabyte of repeatable pseudo-random bytes on the first call and hands out the same
// string afterwards, so the ciphers all work on identical input and generation stays out of the
// timings.
const std::string& megabyte() {
    static const std::string data = [] {
        std::string s(1 << 20, '\0');
        uint32_t x = 12345;
        for (char& c : s) {
            // The 32-bit product wraps on purpose. The byte is taken from the top of x because the
            // low bits of such a generator repeat after short cycles; the first step gives x =
            // 3554416254, so the first byte is 211.
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        return s;
    }();
    return data;
}

void ensureProviders() {
    // The static initialiser runs the load once per process, however many benchmarks call this. It
    // has to come before EVP_CIPHER_fetch, since OpenSSL 3 keeps RC2 in its legacy provider. A
    // failed load ends the whole run.
    static const bool ok = [] {
        std::string error;
        if (!platform::crypto::loadProviders(&error)) {
            std::fprintf(stderr, "FATAL: %s\n", error.c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)ok;
}

// What a caller would write with EVP alone: the cipher fetched once, key and IV derived per call.
bool evpDirect(const EVP_CIPHER* cipher, const std::string& pass, const std::string& in, std::string& out, int enc) {
    unsigned char key[EVP_MAX_KEY_LENGTH], iv[EVP_MAX_IV_LENGTH];
    // No salt and a count of 1 make key and IV depend on the passphrase alone, so repeated calls
    // give the same output and can be compared byte for byte with ours.
    EVP_BytesToKey(cipher, EVP_md5(), nullptr, reinterpret_cast<const unsigned char*>(pass.data()),
                   int(pass.size()), 1, key, iv);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex2(ctx, cipher, key, iv, enc, nullptr);
    // CBC padding adds 1 to 16 bytes with AES and 1 to 8 with RC2, so 16 spare bytes cover both.
    // Encrypting 1048576 bytes with AES gives 1048592, a whole extra block, because the input
    // already ends on a block boundary.
    out.resize(in.size() + 16);
    int n = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The final call writes the padded last block right after the n bytes already produced, so the
    // two must run in this order; n + last is then the true length.
    bool ok = EVP_CipherUpdate(ctx, dst, &n, reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, dst + n, &last) == 1;
    out.resize(size_t(n + last));
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

void BM_Cipher(benchmark::State& state, Cipher c, bool enc) {
    ensureProviders();
    const std::string key = "bench-key-text";
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, platform::crypto::cipherName(c), nullptr);
    if (!cipher) {
        state.SkipWithError("cipher not available");
        return;
    }
    std::string input = megabyte();
    // For decryption the input becomes the ciphertext of the shared megabyte, made once outside
    // the timers. The plaintext argument is the static string, not input itself, so source and
    // destination do not overlap.
    if (!enc) platform::crypto::encrypt(c, key, megabyte(), input);
    std::string ours, theirs;
    double tOurs = 0, tBase = 0;
    bool flip = false;
    for (auto _ : state) {
        double o = 0, b = 0;
        auto runOurs = [&] {
            o = timed([&] {
                if (enc) platform::crypto::encrypt(c, key, input, ours);
                else platform::crypto::decrypt(c, key, input, ours);
            });
        };
        auto runBase = [&] { b = timed([&] { evpDirect(cipher, key, input, theirs, enc ? 1 : 0); }); };
        // flip starts false and is toggled first, so ours leads in iterations 1, 3, 5 and the
        // baseline in 2, 4, 6. This spreads the benefit of warm caches over both sides.
        if ((flip = !flip)) {
            runOurs();
            runBase();
        } else {
            runBase();
            runOurs();
        }
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
        tOurs += o;
        tBase += b;
        state.SetIterationTime(o);
    }
    // Checked once, on the buffers left by the last iteration. A mismatch means the two sides did
    // different work, which would make the ratio meaningless.
    if (ours != theirs) state.SkipWithError("outputs differ");
    EVP_CIPHER_free(cipher);
    state.counters["ratio"] = tBase > 0 ? tOurs / tBase : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}

BENCHMARK_CAPTURE(BM_Cipher, rc2_64_cbc_encrypt_1MB, Cipher::Rc2_64_Cbc, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cipher, rc2_64_cbc_decrypt_1MB, Cipher::Rc2_64_Cbc, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cipher, aes_256_cbc_encrypt_1MB, Cipher::Aes256Cbc, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cipher, aes_256_cbc_decrypt_1MB, Cipher::Aes256Cbc, false)->UseManualTime()->Unit(benchmark::kMillisecond);

// 500 small files in 10 folders, as a content package looks.
struct ZipFixture {
    fs::path dir;
    std::string zipPath;
    // Writes the archive into a fresh temporary folder, which later also receives the extracted
    // trees and is deleted whole by the destructor.
    ZipFixture() {
        std::string t = (fs::temp_directory_path() / "hw-bench-zip-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer rather than a
        // literal.
        dir = ::mkdtemp(t.data());
        zipPath = (dir / "pkg.zip").string();
        int code = 0;
        zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        static std::vector<std::string> bodies;
        // libzip does not copy these buffers and reads them only in zip_close, so the strings must
        // stay put until then. Reserving all 500 places keeps push_back from moving them.
        bodies.reserve(500);
        for (int i = 0; i < 500; ++i) {
            std::string body;
            // Bodies hold 20 to 79 records depending on i, so the files differ in size; item 75
            // gets 20 + 15 = 35.
            for (int j = 0; j < 20 + i % 60; ++j) body += "{\"frame\":" + std::to_string(i * j) + ",\"x\":1},";
            bodies.push_back(std::move(body));
            std::string name = "data/set" + std::to_string(i % 10) + "/item" + std::to_string(i) + ".json";
            zip_file_add(za, name.c_str(), zip_source_buffer(za, bodies.back().data(), bodies.back().size(), 0), 0);
        }
        zip_close(za);
    }
    ~ZipFixture() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// libzip alone: read each entry and write it with stdio, making folders as needed.
bool libzipDirect(const std::string& zipPath, const fs::path& dest) {
    int code = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (!za) return false;
    std::string buf(1 << 16, '\0');
    fs::path lastParent;
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), 0);
        fs::path out = dest / name;
        // Only the previous folder is remembered. The fixture deals its entries out over set0 to
        // set9 in turn, so the parent changes with each entry; create_directories accepts a folder
        // that already exists.
        if (out.parent_path() != lastParent) {
            fs::create_directories(out.parent_path());
            lastParent = out.parent_path();
        }
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        FILE* f = std::fopen(out.c_str(), "wb");
        zip_int64_t got;
        while ((got = zip_fread(zf, buf.data(), buf.size())) > 0) std::fwrite(buf.data(), 1, size_t(got), f);
        std::fclose(f);
        zip_fclose(zf);
    }
    // Nothing was changed, so the archive is closed by discarding it, without any attempt to write
    // it back.
    zip_discard(za);
    return true;
}

void BM_Extract500(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count; the archive is built once and shared.
    static ZipFixture fx;
    double tOurs = 0, tBase = 0;
    bool flip = false;
    int round = 0;
    for (auto _ : state) {
        fs::path a = fx.dir / ("ours" + std::to_string(round));
        fs::path b = fx.dir / ("base" + std::to_string(round++));
        double o = 0, t = 0;
        bool failed = false;
        auto runOurs = [&] { o = timed([&] { failed |= platform::archive::extract(fx.zipPath, a.string()).isError; }); };
        auto runBase = [&] { t = timed([&] { failed |= !libzipDirect(fx.zipPath, b); }); };
        if ((flip = !flip)) {
            runOurs();
            runBase();
        } else {
            runBase();
            runOurs();
        }
        // SkipWithError only marks the run as failed and does not leave the loop, hence the break.
        // The folders of that round go when the fixture is destroyed.
        if (failed) {
            state.SkipWithError("extraction failed");
            break;
        }
        tOurs += o;
        tBase += t;
        state.SetIterationTime(o);
        state.PauseTiming();
        // Each round extracts into new folders, so neither side overwrites existing files.
        // Deleting them here keeps the disk from filling and lies outside both timed calls.
        fs::remove_all(a);
        fs::remove_all(b);
        state.ResumeTiming();
    }
    state.counters["ratio"] = tBase > 0 ? tOurs / tBase : 0;
    state.counters["files"] = 500;
}

BENCHMARK(BM_Extract500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
