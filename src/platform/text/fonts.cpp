#include "platform/text/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "platform/text/utf8.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#ifndef HW_SOURCE_ASSETS
// Relative to the working directory unless the build defines another folder.
#define HW_SOURCE_ASSETS "assets"
#endif

namespace platform::text {
namespace {

namespace fs = std::filesystem;

// The one table of font names. Each name lists candidate files, best first; when none exists the
// system font stands in.
struct NamedFont {
    const char* name;
    // Unused slots are null and are skipped when the name is resolved.
    std::array<const char*, 3> files;
};

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const NamedFont kFontTable[] = {
    {"BangoPro", {"/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                  "/usr/share/fonts/truetype/comic-neue/ComicNeue-Bold.ttf", kSystemFontBold}},
    {"Andes", {"/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf",
               "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", nullptr}},
    {"Andes-ExtraBold", {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", kSystemFontBold, nullptr}},
    {"AndesExtraBold", {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", kSystemFontBold, nullptr}},
    {"native.systemFont", {kSystemFont, nullptr, nullptr}},
    {"native.systemFontBold", {kSystemFontBold, nullptr, nullptr}},
};

// Per character, when the primary face lacks a glyph, the first of these that has it: Droid's
// fallback face (Japanese, both Chinese scripts), WenQuanYi Micro Hei (adds Korean), Noto CJK when
// present, and last the system font (symbols, the replacement mark).
const char* const kCjkFallbacks[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

// The error_code overload makes an unreadable or missing path count as "no file" instead of
// throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// One loaded font file. Lengths are divided by unitsPerEm, so a caller multiplies them by the font
// size: an advance of 1024 units in a 2048-unit face is 0.5, or 10 at size 20.
struct Face {
    std::string path;
    FT_Face ft = nullptr;
    double unitsPerEm = 1000;
    FontMetrics metrics;
    double missingAdvance = 0.5;
};

// What a FontId stands for. fallbacks and cjkDrop run in parallel, one drop for each fallback.
// Glyph results are cached here for good, in a flat array for code points below 128 and in a map
// for the rest.
struct Font {
    FaceId primary = -1;
    std::vector<FaceId> fallbacks;
    std::vector<double> cjkDrop;  // per fallback: how far its CJK glyphs move down (per unit of size)
    FontMetrics metrics;
    std::array<GlyphInfo, 128> ascii{};
    std::array<bool, 128> asciiReady{};
    std::unordered_map<uint32_t, GlyphInfo> others;
};

// Its methods take no lock themselves: the caller holds mutex, which is not recursive, so a method
// must not call back into the locking functions at the end of the file. A FaceId or FontId is an
// index into a vector that only grows, which keeps ids valid for the life of the process, whereas
// pointers and references to elements last only until the next load.
class Registry {
public:
    std::mutex mutex;

    Registry() {
        // A null library is a supported state: loadFace() then returns -1 for each path, and fonts
        // exist without a face.
        if (FT_Init_FreeType(&lib_) != 0) {
            lib_ = nullptr;
            std::fprintf(stderr, "text: FreeType failed to initialise; text is measured by estimate\n");
        }
    }
    ~Registry() {
        // Faces belong to the library, so they are released before it.
        for (Face& f : faces_)
            if (f.ft) FT_Done_Face(f.ft);
        if (lib_) FT_Done_FreeType(lib_);
    }

    // Caches the outcome under the name as given, substitutes included, so a font installed later
    // is not noticed while the process runs.
    FontId resolve(const std::string& name) {
        auto it = byName_.find(name);
        if (it != byName_.end()) return it->second;
        FontId id = resolveUncached(name);
        byName_.emplace(name, id);
        return id;
    }

    // An id that was never handed out means the system font.
    FontId valid(FontId id) {
        return id >= 0 && static_cast<size_t>(id) < fonts_.size() ? id : resolve("native.systemFont");
    }
    const Font& font(FontId id) { return fonts_[static_cast<size_t>(valid(id))]; }
    // Null for -1 and other ids out of range; callers take that as "no face". The pointer refers
    // into faces_, so loading another face can invalidate it.
    const Face* face(FaceId id) const {
        return id >= 0 && static_cast<size_t>(id) < faces_.size() ? &faces_[static_cast<size_t>(id)] : nullptr;
    }

    GlyphInfo glyph(FontId id, uint32_t cp) {
        Font& f = fonts_[static_cast<size_t>(valid(id))];
        if (cp < 128) {
            // A separate flag is needed because a zeroed entry looks no different from a real
            // result.
            if (!f.asciiReady[cp]) {
                f.ascii[cp] = lookup(f, cp);
                f.asciiReady[cp] = true;
            }
            return f.ascii[cp];
        }
        auto it = f.others.find(cp);
        if (it != f.others.end()) return it->second;
        GlyphInfo g = lookup(f, cp);
        // Misses are stored as well, so a character that no face has is searched for once per
        // font.
        f.others.emplace(cp, g);
        return g;
    }

    std::string fileOf(FontId id) {
        const Face* fc = face(font(id).primary);
        return fc ? fc->path : std::string();
    }

    // Renders one glyph to 8-bit coverage, rows top to bottom. out is cleared first, so a failure
    // leaves it empty. A glyph without ink, such as a space, succeeds with a size of zero.
    bool rasterize(FaceId id, uint32_t glyph, double pixelSize, GlyphBitmap& out) {
        out = GlyphBitmap{};
        const Face* fc = face(id);
        // Written as !(pixelSize > 0) so that NaN is refused too.
        if (!fc || !(pixelSize > 0) || pixelSize > 4096) return false;
        FT_Face ft = fc->ft;
        // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 20.3 becomes
        // 1299.7 and is cut to 1299, about 20.297 pixels. This changes the shared face, which is
        // one reason for the lock; measuring is unaffected because it loads glyphs unscaled.
        if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(pixelSize * 64.0 + 0.5), 72, 72) != 0) return false;
        if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_HINTING) != 0) return false;
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bm = ft->glyph->bitmap;
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.left = ft->glyph->bitmap_left;
        out.top = ft->glyph->bitmap_top;
        out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
        for (int y = 0; y < out.height; ++y) {
            const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                                                     : bm.buffer + static_cast<ptrdiff_t>(out.height - 1 - y) * -bm.pitch;
            for (int x = 0; x < out.width; ++x) {
                uint8_t v = 0;
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) v = row[x];
                else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = v;
            }
        }
        return true;
    }

private:
    FT_Library lib_ = nullptr;
    std::vector<Face> faces_;
    std::unordered_map<std::string, FaceId> faceByPath_;
    std::vector<Font> fonts_;
    // Names that end at the same face share one FontId and its glyph caches, as "Andes-ExtraBold"
    // and "AndesExtraBold" do.
    std::unordered_map<FaceId, FontId> fontByPrimary_;
    std::unordered_map<std::string, FontId> byName_;
    std::vector<FaceId> fallbacks_;
    bool fallbacksLoaded_ = false;
    // Once looked for, it is a face id or -1, so a failed search is not repeated.
    FaceId systemFace_ = -2;  // -2 = not looked for yet

    // Prints a message the first time its key is seen, which keeps a font asked for again and
    // again from flooding stderr.
    void logOnce(const std::string& key, const std::string& message) {
        static std::unordered_set<std::string> logged;
        if (logged.insert(key).second) std::fprintf(stderr, "text: %s\n", message.c_str());
    }

    // Returns the face for a path, loading it at first use, or -1. Failures are cached too. An
    // absent file is passed over silently, since candidates are often not installed; a file that
    // exists but will not load is logged.
    FaceId loadFace(const std::string& path) {
        auto it = faceByPath_.find(path);
        if (it != faceByPath_.end()) return it->second;
        FaceId id = -1;
        FT_Face ft = nullptr;
        if (lib_ && isFile(path) && FT_New_Face(lib_, path.c_str(), 0, &ft) == 0) {
            FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
            Face f;
            f.path = path;
            f.ft = ft;
            // Faces without outlines can report 0 units per em; 1000 avoids dividing by zero.
            f.unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000.0;
            const double em = f.unitsPerEm;
            // FreeType's descender is negative below the baseline and descent is kept positive:
            // with 2048 units per em, 1901 and -483 become 0.928 and 0.236. When both are missing,
            // the defaults of FontMetrics stay.
            if (ft->ascender > 0 || ft->descender < 0) {
                f.metrics.ascent = ft->ascender / em;
                f.metrics.descent = -ft->descender / em;
            }
            // Without a line height in the font, 1.2 times ascent plus descent is used: 0.8 and
            // 0.2 give 1.2.
            f.metrics.lineHeight = ft->height > 0 ? ft->height / em : (f.metrics.ascent + f.metrics.descent) * 1.2;
            // Glyph 0 is the missing-glyph box; its width is kept for characters that no face has.
            FT_Fixed adv = 0;
            if (FT_Get_Advance(ft, 0, FT_LOAD_NO_SCALE, &adv) == 0) f.missingAdvance = static_cast<double>(adv) / em;
            id = static_cast<FaceId>(faces_.size());
            faces_.push_back(std::move(f));
        } else if (lib_ && isFile(path)) {
            logOnce("face:" + path, "cannot load font file " + path);
        }
        faceByPath_.emplace(path, id);
        return id;
    }

    // The system font, or any DejaVu face when it is missing.
    FaceId systemFace() {
        if (systemFace_ != -2) return systemFace_;
        systemFace_ = loadFace(kSystemFont);
        if (systemFace_ < 0) {
            std::error_code ec;
            // With the error code, a missing directory gives an empty loop. The order of entries
            // is unspecified, so which DejaVu face is picked can differ between machines.
            for (const auto& entry : fs::directory_iterator(kDejaVuDir, ec)) {
                const std::string p = entry.path().string();
                if (p.size() > 4 && (p.ends_with(".ttf") || p.ends_with(".otf"))) {
                    systemFace_ = loadFace(p);
                    if (systemFace_ >= 0) break;
                }
            }
            if (systemFace_ < 0) logOnce("nosystem", "no DejaVu font found; text is measured by estimate");
        }
        return systemFace_;
    }

    // Loaded at the first font request and then shared by all fonts. The system font goes last, so
    // the CJK faces get the first chance at a character.
    const std::vector<FaceId>& fallbackFaces() {
        if (!fallbacksLoaded_) {
            fallbacksLoaded_ = true;
            for (const char* p : kCjkFallbacks) {
                FaceId f = loadFace(p);
                if (f >= 0) fallbacks_.push_back(f);
            }
            if (fallbacks_.empty()) logOnce("nocjk", "no CJK fallback font found; such characters draw as boxes");
            FaceId sys = systemFace();
            if (sys >= 0) fallbacks_.push_back(sys);
        }
        return fallbacks_;
    }

    // Finds or builds the font for a face. A primary of -1 is accepted: such a font keeps default
    // metrics but can still draw from its fallbacks.
    FontId fontFor(FaceId primary) {
        auto it = fontByPrimary_.find(primary);
        if (it != fontByPrimary_.end()) return it->second;
        Font f;
        f.primary = primary;
        // The metrics are copied before fallbackFaces() runs, since loading faces there can move
        // the one fc points to.
        if (const Face* fc = face(primary)) f.metrics = fc->metrics;
        // The primary is tried first anyway, so it is left out of its own fallbacks.
        for (FaceId fb : fallbackFaces())
            if (fb != primary) {
                f.fallbacks.push_back(fb);
                f.cjkDrop.push_back(cjkDrop(primary, fb));
            }
        FontId id = static_cast<FontId>(fonts_.size());
        fonts_.push_back(std::move(f));
        fontByPrimary_.emplace(primary, id);
        return id;
    }

    // The top and bottom of a glyph's outline, per unit above the baseline.
    bool inkOf(FaceId id, uint32_t cp, double& top, double& bottom) {
        const Face* fc = face(id);
        if (!fc) return false;
        const FT_UInt gi = FT_Get_Char_Index(fc->ft, cp);
        if (gi == 0 || FT_Load_Glyph(fc->ft, gi, FT_LOAD_NO_SCALE) != 0) return false;
        const FT_Glyph_Metrics& gm = fc->ft->glyph->metrics;
        if (gm.height <= 0) return false;
        top = static_cast<double>(gm.horiBearingY) / fc->unitsPerEm;
        bottom = static_cast<double>(gm.horiBearingY - gm.height) / fc->unitsPerEm;
        return true;
    }

    // A Latin line's ink runs from its capitals' tops down to its descenders; the square of an
    // ideograph (国, or 日) is centred on that span, so a CJK line takes the rows a Latin line takes
    // in the same box. On the shared baseline the fallback faces' ideographs reach well above the
    // capitals and hardly below the baseline, and a CJK title stood high in its banner.
    double cjkDrop(FaceId primary, FaceId fallback) {
        double top = 0, bottom = 0, capTop = 0, unused = 0, descender = 0;
        if (!inkOf(fallback, 0x56FD, top, bottom) && !inkOf(fallback, 0x65E5, top, bottom)) return 0;  // DejaVu
        if (!inkOf(primary, 'H', capTop, unused) || !inkOf(primary, 'p', unused, descender)) return 0;
        // Centre of the ideograph minus centre of the Latin span; positive moves down. Ideograph
        // ink from 0.88 to -0.12 is centred at 0.38, capitals at 0.70 with descenders at -0.20 at
        // 0.25, so the drop is 0.13, or 2.6 pixels at size 20.
        return (top + bottom) / 2 - (capTop + descender) / 2;
    }

    static bool looksLikeFile(const std::string& name) {
        return name.ends_with(".ttf") || name.ends_with(".otf") || name.ends_with(".ttc") ||
               name.ends_with(".TTF") || name.ends_with(".OTF");
    }

    // Tries the name table first, then a file path, and ends at the system font, so a FontId
    // always comes back, even when no face could be loaded.
    FontId resolveUncached(const std::string& name) {
        for (const NamedFont& nf : kFontTable) {
            if (name != nf.name) continue;
            for (const char* file : nf.files) {
                if (!file) continue;
                FaceId f = loadFace(file);
                if (f >= 0) {
                    // Comparing pointers is enough, as file was read from this same array.
                    // Anything but the first choice is reported as a substitution.
                    if (file != nf.files[0])
                        logOnce("sub:" + name, "font '" + name + "': " + nf.files[0] + " is missing, using " + file);
                    return fontFor(f);
                }
            }
            logOnce("sub:" + name, "font '" + name + "': " + nf.files[0] + " is missing, using the system font");
            return fontFor(systemFace());
        }
        if (looksLikeFile(name)) {
            // A file named by the game: absolute, or inside the assets folder (never above it).
            fs::path p(name);
            bool escapes = false;
            // Whole path components are compared, so "a..b.ttf" passes while "../x.ttf" does not.
            // Absolute paths containing ".." are turned down as well.
            for (const auto& part : p)
                if (part == "..") escapes = true;
            // With the default folder, "ui/main.ttf" becomes "assets/ui/main.ttf".
            std::string path = p.is_absolute() ? name : std::string(HW_SOURCE_ASSETS) + "/" + name;
            if (!escapes) {
                FaceId f = loadFace(path);
                if (f >= 0) return fontFor(f);
            }
            logOnce("file:" + name, "font file '" + name + "' not found, using the system font");
            return fontFor(systemFace());
        }
        logOnce("name:" + name, "unknown font '" + name + "', using the system font");
        return fontFor(systemFace());
    }

    // Picks the face for one character: the primary, then the fallbacks in order, then the
    // primary's missing-glyph box. It loads no faces or fonts, so the references its callers hold
    // stay valid.
    GlyphInfo lookup(const Font& f, uint32_t cp) {
        const auto tryFace = [&](FaceId id, GlyphInfo& out) {
            const Face* fc = face(id);
            if (!fc) return false;
            FT_UInt gi = FT_Get_Char_Index(fc->ft, cp);
            // FreeType returns index 0 for a character the face does not map, which moves the
            // search on to the next face.
            if (gi == 0) return false;
            FT_Fixed adv = 0;
            out.face = id;
            out.glyph = gi;
            // Unscaled advances are in font units and do not depend on the size last set for
            // drawing.
            out.advance = FT_Get_Advance(fc->ft, gi, FT_LOAD_NO_SCALE, &adv) == 0
                              ? static_cast<double>(adv) / fc->unitsPerEm
                              : 0.5;
            return true;
        };
        GlyphInfo g;
        if (tryFace(f.primary, g)) return g;
        for (size_t i = 0; i < f.fallbacks.size(); ++i)
            if (tryFace(f.fallbacks[i], g)) {
                // Only CJK characters are shifted; a symbol or Latin letter from the same fallback
                // face stays on the shared baseline.
                if (isCjk(cp)) g.drop = f.cjkDrop[i];
                return g;
            }
        // Nobody has it: the primary's missing-glyph box.
        g.face = f.primary;
        g.glyph = 0;
        if (const Face* fc = face(f.primary)) g.advance = fc->missingAdvance;
        return g;
    }
};

// Created at first use, which C++ guards against concurrent callers, and destroyed at process
// exit.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

FontId resolveFont(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.resolve(name);
}

std::string fontFile(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.fileOf(r.resolve(name));
}

FontMetrics fontMetrics(FontId font) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Returned by value, so the result outlives the lock and any later growth of the font list.
    return r.font(font).metrics;
}

GlyphInfo glyphFor(FontId font, uint32_t cp) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.glyph(font, cp);
}

// Takes the lock once for the whole run instead of once per character. out must have room for
// count entries.
void glyphsFor(FontId font, const uint32_t* cps, size_t count, GlyphInfo* out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < count; ++i) out[i] = r.glyph(font, cps[i]);
}

// face and glyph should come from the same GlyphInfo: a glyph index means something only within
// its own face, which may be a fallback and not the font's primary.
bool rasterizeGlyph(FaceId face, uint32_t glyph, double pixelSize, GlyphBitmap& out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.rasterize(face, glyph, pixelSize, out);
}

// Gives the file of one face, so it can name the fallback a glyph came from, where fontFile()
// names the primary. An unknown id gives an empty string.
std::string faceFile(FaceId face) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const Face* f = r.face(face);
    return f ? f->path : std::string();
}

}  // namespace platform::text
