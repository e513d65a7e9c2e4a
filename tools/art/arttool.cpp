// The art tool: renders the SVG sources of one atlas at single and double resolution, trims the
// frames that are trimmed, packs them, and writes the atlas image, its @2x image and its
// sprite-sheet table side by side, so a table always holds exactly the rectangles of its image.
//
//   arttool MANIFEST --src ART_DIR --out ASSETS_DIR [--depfile FILE]
//
// MANIFEST is ART_DIR/tables/<path>.json and describes the table art/<path> (docs/art.md has the
// form). The outputs are ASSETS_DIR/art/<path>.json, .png and @2x.png; files are written under a
// temporary name and renamed, so a reader never sees half an image. A manifest under
// ART_DIR/images/ describes a plain picture: only the two images are written. A prop sheet,
// ART_DIR/tables/props/<folder>/<sheet>.json, keeps its image at ASSETS_DIR/art/props/<folder>/ and
// its table where the prop loader finds it, ASSETS_DIR/data/props/<sheet>.json.

#include <SDL_image.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "template.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using arttool::Vars;

namespace {

// Turns a manifest into a flat list of frames, draws each frame's SVG at scale 1 and 2, finds
// places for the rectangles and copies the pixels into two atlases. Builder fills in the cell and
// the expanded source, run adds the surfaces and the stored rectangle, pack sets the position, and
// compose and tableJson read the finished frames, so the steps must keep that order. Positions and
// sizes are held in single-resolution pixels and multiplied by the scale only when drawing. An
// error is thrown by die and ends up in main, which prints it and returns 1.
struct Frame {
    std::string name;  // empty: a frame without a name
    bool named = false;
    std::string svg;   // the expanded source
    std::string source;  // its file, for messages
    int cellW = 0, cellH = 0;
    bool trim = false;
    bool fixedStored = false;  // the stored rectangle inside the cell is given
    int sx = 0, sy = 0, w = 0, h = 0;
    bool fixedAt = false;
    int x = 0, y = 0;
    int sameAs = 0;  // this frame repeats the rectangle of an earlier frame (its number)
    cairo_surface_t* px1 = nullptr;
    cairo_surface_t* px2 = nullptr;
};

struct Failure {
    std::string what;
};

[[noreturn]] void die(const std::string& what) { throw Failure{what}; }

// The text a JSON value has inside a source: true becomes 1, false 0, and null or a list its JSON
// text. Integers are tested before numbers in general, because is_number holds for them too.
std::string valueText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return arttool::formatNumber(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return v.dump();
}

struct Builder {
    arttool::Expander ex;
    json style;
    json manifest;
    std::string manifestPath;
    std::vector<Frame> frames;

    // The expander reports trouble through its error field and not by throwing, so the field is
    // checked after the expansion and turned into a Failure that names the manifest.
    std::string sub(const std::string& s, const Vars& vars) {
        std::string r = ex.expand(s, vars);
        if (!ex.error.empty()) die(manifestPath + ": " + ex.error);
        return r;
    }
    // Accepts a number or a string that expands to one, so sizes may be written with variables.
    // Halves round away from zero: 2.5 gives 3. The whole text must be numeric, so "12px" and an
    // empty string are refused.
    int number(const json& v, const Vars& vars, const char* what) {
        if (v.is_number()) return static_cast<int>(std::lround(v.get<double>()));
        if (v.is_string()) {
            std::string t = sub(v.get<std::string>(), vars);
            char* end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            if (end && *end == '\0' && !t.empty()) return static_cast<int>(std::lround(d));
        }
        die(manifestPath + ": " + what + " is not a number: " + v.dump());
    }
    std::vector<int> numbers(const json& v, size_t n, const Vars& vars, const char* what) {
        if (!v.is_array() || v.size() != n) die(manifestPath + ": " + what + " needs " + std::to_string(n) + " numbers");
        std::vector<int> out;
        for (auto& e : v) out.push_back(number(e, vars, what));
        return out;
    }
    // A named set of the style table ("egg/circuit") laid over the variables.
    void applyStyle(const std::string& path, Vars& vars) {
        // Walks down one level per path part through a pointer, so the style table is neither
        // copied nor changed.
        const json* at = &style;
        std::stringstream ss(path);
        std::string part;
        while (std::getline(ss, part, '/')) {
            if (!at->is_object() || !at->contains(part)) die(manifestPath + ": no style set " + path);
            at = &(*at)[part];
        }
        if (!at->is_object()) die(manifestPath + ": style " + path + " is not a set");
        // Nested sets are skipped: applying "egg" takes its plain values but not those of
        // "egg/circuit". A value laid down here replaces a variable of the same name.
        for (auto& [k, v] : at->items())
            if (!v.is_object()) vars[k] = valueText(v);
    }

    // The entry's own value wins over the manifest's default, even when it is null. An entry can
    // therefore switch off a default with "trim": null or "style": null.
    json field(const json& entry, const char* key) {
        if (entry.contains(key)) return entry[key];
        if (manifest.contains(key)) return manifest[key];
        return json();
    }

    // The variables come by value, so what one frame sets does not reach the next. Later steps
    // win: the styles overwrite what the manifest and "each" supplied, and the entry's own "vars"
    // overwrite the styles.
    void addFrame(const json& entry, Vars vars) {
        json styles = field(entry, "style");
        if (styles.is_string()) styles = json::array({styles});
        if (styles.is_array())
            for (auto& s : styles) applyStyle(sub(s.get<std::string>(), vars), vars);
        // The values are expanded one after another in the order of the file, which ordered_json
        // keeps, so a later variable may use an earlier one.
        if (entry.contains("vars"))
            for (auto& [k, v] : entry["vars"].items()) vars[k] = sub(valueText(v), vars);
        Frame f;
        json cell = field(entry, "cell");
        // Read before W and H are set below, so the cell size cannot be written in terms of this
        // frame's own W and H. The name and the source can use them.
        auto c = numbers(cell, 2, vars, "cell");
        f.cellW = c[0];
        f.cellH = c[1];
        if (f.cellW <= 0 || f.cellH <= 0) die(manifestPath + ": empty cell");
        vars["W"] = std::to_string(f.cellW);
        vars["H"] = std::to_string(f.cellH);
        // Frames are numbered from 1, the same numbering that "sameas" and the table's name index
        // use.
        vars["frame"] = std::to_string(frames.size() + 1);
        if (entry.contains("name") && !entry["name"].is_null()) {
            f.name = sub(entry["name"].get<std::string>(), vars);
            f.named = true;
        }
        json trim = field(entry, "trim");
        f.trim = trim.is_boolean() && trim.get<bool>();
        if (entry.contains("stored")) {
            auto s = numbers(entry["stored"], 4, vars, "stored");
            f.fixedStored = true;
            // A given rectangle counts as trimmed, so the table also writes its offset and the
            // full cell size. In a 64 x 64 cell, [10, 5, 30, 20] passes because 10 + 30 and 5 + 20
            // stay within 64; [40, 5, 30, 20] fails because 40 + 30 is 70.
            f.trim = true;
            f.sx = s[0], f.sy = s[1], f.w = s[2], f.h = s[3];
            if (f.sx < 0 || f.sy < 0 || f.w <= 0 || f.h <= 0 || f.sx + f.w > f.cellW || f.sy + f.h > f.cellH)
                die(manifestPath + ": stored rectangle of frame " + std::to_string(frames.size() + 1) + " leaves its cell");
        }
        if (entry.contains("at")) {
            auto a = numbers(entry["at"], 2, vars, "at");
            f.fixedAt = true;
            f.x = a[0], f.y = a[1];
        }
        if (entry.contains("sameas")) {
            f.sameAs = number(entry["sameas"], vars, "sameas");
            // The frame itself is not in the list yet, so the upper bound rules out a reference to
            // itself or to a later frame.
            if (f.sameAs < 1 || f.sameAs > int(frames.size()))
                die(manifestPath + ": frame " + std::to_string(frames.size() + 1) + " repeats no earlier frame");
            // A repeated frame has no source and no surfaces, and its rectangle stays empty until
            // run copies it after packing. Loops that render, pack, draw or free must skip it.
            frames.push_back(std::move(f));
            return;
        }
        json svg = field(entry, "svg");
        if (!svg.is_string()) die(manifestPath + ": frame " + std::to_string(frames.size() + 1) + " has no svg");
        // The path is expanded first and then the text of the file, so one SVG can serve many
        // frames with different variables, and a variable can also choose the file.
        f.source = sub(svg.get<std::string>(), vars);
        f.svg = sub(ex.readSource(f.source), vars);
        if (!ex.error.empty()) die(manifestPath + ": " + ex.error);
        frames.push_back(std::move(f));
    }

    // An entry, or a group that repeats its entry over "each".
    void addEntry(const json& entry, const Vars& vars) {
        if (!entry.contains("each")) {
            addFrame(entry, vars);
            return;
        }
        json rest = entry;
        // Without "each" the copy goes straight to addFrame in the recursive call, which is what
        // ends the recursion.
        rest.erase("each");
        const json& each = entry["each"];
        if (each.is_array()) {
            int n = 0;
            for (auto& set : each) {
                Vars v = vars;
                // Set before the item's own keys, so an item may replace n. An empty list adds no
                // frames here, whereas an empty set of lists is refused below.
                v["n"] = std::to_string(++n);
                for (auto& [k, val] : set.items()) v[k] = valueText(val);
                addEntry(rest, v);
            }
            return;
        }
        if (!each.is_object() || each.empty()) die(manifestPath + ": \"each\" is neither a list nor a set of lists");
        // Cartesian product; the first key changes slowest.
        std::vector<std::pair<std::string, json>> keys;
        for (auto& [k, v] : each.items()) {
            json list = v;
            if (v.is_string()) {
                // "A..B" is a range of whole numbers.
                std::string t = sub(v.get<std::string>(), vars);
                size_t d = t.find("..");
                if (d == std::string::npos) die(manifestPath + ": bad range " + t);
                list = json::array();
                // Both ends belong to the range: "1..3" gives 1, 2 and 3. A range that runs
                // backwards gives an empty list and is refused by the next check.
                for (int i = std::stoi(t.substr(0, d)); i <= std::stoi(t.substr(d + 2)); ++i) list.push_back(i);
            }
            if (!list.is_array() || list.empty()) die(manifestPath + ": \"each\" " + k + " is no list");
            keys.emplace_back(k, list);
        }
        // One counter per key, turned like an odometer with the last key fastest. With a = [1, 2]
        // and b = [x, y] the frames come as 1x, 1y, 2x, 2y, and n runs from 1 to 4.
        std::vector<size_t> idx(keys.size(), 0);
        int n = 0;
        for (;;) {
            Vars v = vars;
            v["n"] = std::to_string(++n);
            for (size_t i = 0; i < keys.size(); ++i) {
                v[keys[i].first] = valueText(keys[i].second[idx[i]]);
                // Besides its value, each key offers its place in the list, counted from 1: the
                // second value of "color" sets color_i to 2.
                v[keys[i].first + "_i"] = std::to_string(idx[i] + 1);
            }
            addEntry(rest, v);
            size_t i = keys.size();
            while (i > 0) {
                --i;
                if (++idx[i] < keys[i].second.size()) break;
                idx[i] = 0;
                // The first key has wrapped round as well, so every combination has been used.
                if (i == 0) return;
            }
        }
    }
};

// The caller owns the returned surface. run keeps the two of each frame until the atlases and any
// separate files are written.
cairo_surface_t* render(const Frame& f, int scale, const std::string& manifestPath) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(f.svg.data()), f.svg.size(), &err);
    if (!h) {
        std::string why = err ? err->message : "unreadable";
        if (err) g_error_free(err);
        die(manifestPath + ": " + f.source + ": " + why);
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.cellW * scale, f.cellH * scale);
    cairo_t* cr = cairo_create(s);
    // The document is fitted to the scaled cell, so the double-size picture is drawn anew from the
    // vectors and is not an enlargement of the small one.
    RsvgRectangle vp{0, 0, double(f.cellW * scale), double(f.cellH * scale)};
    bool ok = rsvg_handle_render_document(h, cr, &vp, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    if (!ok) {
        std::string why = err ? err->message : "cannot render";
        if (err) g_error_free(err);
        cairo_surface_destroy(s);
        die(manifestPath + ": " + f.source + ": " + why);
    }
    // Finishes pending drawing before opaqueBox reads the pixel memory directly.
    cairo_surface_flush(s);
    return s;
}

// The box of the pixels that are not fully transparent; false when there are none.
bool opaqueBox(cairo_surface_t* s, int& x0, int& y0, int& x1, int& y1) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The box starts inside out, so the first visible pixel sets all four sides. If none is found,
    // x1 stays -1, and that is what the return value tests.
    x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, since cairo may pad a row beyond its width times four
        // bytes.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                // Alpha is the top byte of an ARGB32 pixel and any value above 0 counts, so faint
                // antialiased edges stay inside the box. Both ends are inclusive: columns 3 to 7
                // make a width of 5.
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    return x1 >= 0;
}

struct Rect {
    int x, y, w, h;
};
// A JSON file in which no object holds a key twice: with a repeated key the parser keeps the last
// value, so a default meant for one source silently replaces another's (a box border that became
// a sticker's box width drew every box in ink).
json parseStrict(std::istream& in, const std::string& path) {
    // A stack with one set of keys for each object still open. The same key may therefore appear
    // in a nested object or in a neighbouring one, but not twice in the same object.
    std::vector<std::set<std::string>> keys;
    return json::parse(in, [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        else if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == json::parse_event_t::key && !keys.empty() &&
                 !keys.back().insert(parsed.get<std::string>()).second)
            die(path + ": the key \"" + parsed.get<std::string>() + "\" is given twice in one object");
        // True tells the parser to keep the value; the callback only watches and filters nothing
        // out.
        return true;
    });
}

// True when the gap between the two is smaller than pad on both axes. For a frame at x = 0 with
// width 10 and pad 2, a neighbour at x = 11 is too close and one at x = 12 is free.
bool overlaps(const Rect& a, const Rect& b, int pad) {
    return a.x < b.x + b.w + pad && b.x < a.x + a.w + pad && a.y < b.y + b.h + pad && b.y < a.y + a.h + pad;
}

// Places the frames that have no fixed place: lowest row first, then leftmost, around the fixed
// ones. Gives the width and height of the picture needed.
void pack(std::vector<Frame>& frames, int pad, int fixedW, int fixedH, int& outW, int& outH,
          const std::string& manifestPath) {
    std::vector<Rect> placed;
    long area = 0;
    int widest = 0;
    for (auto& f : frames) {
        // Repeated frames take no room; they share the place of the frame they name.
        if (f.sameAs) continue;
        if (f.fixedAt) placed.push_back({f.x, f.y, f.w, f.h});
        else {
            area += long(f.w + pad) * (f.h + pad);
            widest = std::max(widest, f.w + 2 * pad);
        }
    }
    int width = fixedW;
    if (width == 0) {
        // Aims at a roughly square picture with 15 percent to spare. Four 30 x 30 frames with pad
        // 2 have an area of 4 x 32 x 32 = 4096; times 1.15 the root rounds up to 69, and the pad
        // makes 71. That holds two frames a row, at x = 2 and x = 34.
        width = std::max(widest, int(std::ceil(std::sqrt(double(area) * 1.15))) + pad);
        for (auto& r : placed) width = std::max(width, r.x + r.w + pad);
        // Keeps the chosen width at 2048 or less, unless a single frame needs more.
        width = std::min(width, std::max(widest, 2048));
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < frames.size(); ++i)
        if (!frames[i].fixedAt && !frames[i].sameAs) order.push_back(i);
    // Tallest first, then widest, so small frames can fill the gaps left by large ones. The sort
    // is stable: frames of equal size keep the order of the manifest, and the same input gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return frames[a].h != frames[b].h ? frames[a].h > frames[b].h : frames[a].w > frames[b].w;
    });
    for (size_t i : order) {
        Frame& f = frames[i];
        // Only the pad border, the edges of placed frames and the spots just past them are tried,
        // not every pixel. Sorted upwards, the first free spot is the lowest row and, within it,
        // the leftmost column.
        std::vector<int> xs{pad}, ys{pad};
        for (auto& r : placed) {
            xs.push_back(r.x + r.w + pad);
            ys.push_back(r.y + r.h + pad);
            xs.push_back(r.x);
            ys.push_back(r.y);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        bool done = false;
        for (int y : ys) {
            // The rows are in ascending order, so once one runs past the fixed height the later
            // ones do too. The break on the width below rests on the same order.
            if (fixedH && y + f.h > fixedH) break;
            for (int x : xs) {
                if (x + f.w > width) break;
                Rect c{x, y, f.w, f.h};
                bool free = std::none_of(placed.begin(), placed.end(), [&](const Rect& r) { return overlaps(c, r, pad); });
                if (free) {
                    f.x = x, f.y = y;
                    placed.push_back(c);
                    done = true;
                    break;
                }
            }
            if (done) break;
        }
        if (!done) die(manifestPath + ": frame \"" + f.name + "\" does not fit the picture");
    }
    // A side given as 0 is measured from the placed frames, with the pad added after the last one.
    // A given side is kept as it is, even if the frames need less.
    outW = fixedW, outH = fixedH;
    if (!fixedW) {
        outW = 1;
        for (auto& r : placed) outW = std::max(outW, r.x + r.w + pad);
    }
    if (!fixedH) {
        outH = 1;
        for (auto& r : placed) outH = std::max(outH, r.y + r.h + pad);
    }
    // Frames with a given place were accepted unchecked above, so their bounds are tested here,
    // once the size of the picture is known.
    for (auto& r : placed)
        if (r.x < 0 || r.y < 0 || r.x + r.w > outW || r.y + r.h > outH)
            die(manifestPath + ": a frame lies outside the " + std::to_string(outW) + " x " + std::to_string(outH) + " picture");
    // Tested without padding: frames placed by hand may stand closer than the pad and may even
    // touch, but may not share a pixel.
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b)
            if (overlaps(placed[a], placed[b], 0)) die(manifestPath + ": two frames overlap");
}

void writeAtomically(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary file lies beside its target so that the rename stays within one file system.
    // The process id keeps tools running at the same time from writing to the same temporary file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the file is
        // renamed.
        std::ofstream out(tmp, std::ios::binary);
        out << bytes;
        if (!out) die("cannot write " + tmp);
    }
    fs::rename(tmp, path);
}

void writePng(cairo_surface_t* s, const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    if (cairo_surface_write_to_png(s, tmp.c_str()) != CAIRO_STATUS_SUCCESS) die("cannot write " + tmp);
    fs::rename(tmp, path);
}

// A picture with no transparency (the egg-balance road) ships as JPEG: cairo's premultiplied BGRA
// rows, opaque, handed to SDL_image's writer.
void writeJpeg(cairo_surface_t* s, const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!out) die("cannot make a picture for " + path);
    const unsigned char* src = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        // Each picture has its own row length: SDL may pad its rows, so the pitch is used and not
        // three times the width.
        auto* dst = static_cast<unsigned char*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // Reorders one pixel into red, green and blue bytes and drops the alpha: 0xff204060
            // becomes 20, 40, 60 in hex. Areas no frame covers are zero in cairo's surface and
            // come out black.
            dst[3 * x] = (p >> 16) & 0xff, dst[3 * x + 1] = (p >> 8) & 0xff, dst[3 * x + 2] = p & 0xff;
        }
    }
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const int rc = IMG_SaveJPG(out, tmp.c_str(), 90);
    SDL_FreeSurface(out);
    if (rc != 0) die("cannot write " + tmp);
    fs::rename(tmp, path);
}

cairo_surface_t* compose(const std::vector<Frame>& frames, int W, int H, int scale) {
    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W * scale, H * scale);
    cairo_t* cr = cairo_create(atlas);
    // Copies colour and alpha as they are, without blending them with what is already there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (auto& f : frames) {
        if (f.sameAs) continue;
        cairo_save(cr);
        cairo_rectangle(cr, f.x * scale, f.y * scale, f.w * scale, f.h * scale);
        // The clip is needed twice over. It cuts away the part of the cell outside the stored
        // rectangle, and it stops the SOURCE operator from clearing the rest of the atlas, frames
        // already drawn included.
        cairo_clip(cr);
        // Shifts the whole cell so that its stored corner lands on the frame's place. With x = 34,
        // sx = 5 and scale 2 the cell starts at 58, and its pixel 10 falls on 68, which is 34 x 2.
        cairo_set_source_surface(cr, scale == 1 ? f.px1 : f.px2, (f.x - f.sx) * scale, (f.y - f.sy) * scale);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return atlas;
}

// The offset and the full cell size let a reader put a trimmed frame back where it sat in its
// cell. They are written for each frame marked as trimmed, even if nothing was cut off.
std::string frameJson(const Frame& f) {
    std::ostringstream o;
    o << "{\"x\": " << f.x << ", \"y\": " << f.y << ", \"width\": " << f.w << ", \"height\": " << f.h;
    if (f.trim)
        o << ", \"sourceX\": " << f.sx << ", \"sourceY\": " << f.sy << ", \"sourceWidth\": " << f.cellW
          << ", \"sourceHeight\": " << f.cellH;
    o << "}";
    return o.str();
}

std::string tableJson(const std::string& shape, const std::vector<Frame>& frames, int W, int H) {
    std::ostringstream list;
    list << "[\n";
    for (size_t i = 0; i < frames.size(); ++i)
        list << "    " << frameJson(frames[i]) << (i + 1 < frames.size() ? ",\n" : "\n");
    list << "  ]";
    std::ostringstream names;
    names << "{";
    bool first = true;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames without a name stay in the list and keep their number, so the index may have
        // gaps.
        if (!frames[i].named) continue;
        // The name goes through the JSON writer so that quotes and backslashes in it are escaped.
        names << (first ? "\n" : ",\n") << "    " << json(frames[i].name).dump() << ": " << i + 1;
        first = false;
    }
    names << (first ? "}" : "\n  }");
    std::ostringstream o;
    // This form is the list alone, without the names. run has already refused shapes that none of
    // these branches handles.
    if (shape == "bare") {
        o << "[\n";
        for (size_t i = 0; i < frames.size(); ++i) o << "  " << frameJson(frames[i]) << (i + 1 < frames.size() ? ",\n" : "\n");
        o << "]\n";
    } else if (shape == "atlas") {
        o << "{\n  \"sheet\": " << list.str() << ",\n  \"frameIndex\": " << names.str() << "\n}\n";
    } else if (shape == "sized") {
        std::string l = list.str();
        o << "{\n  \"sheet\": {\"frames\": " << l << ", \"sheetContentWidth\": " << W << ", \"sheetContentHeight\": " << H
          << "},\n  \"frameIndex\": " << names.str() << "\n}\n";
    } else if (shape == "framesonly") {
        o << "{\n  \"sheet\": {\"frames\": " << list.str() << "},\n  \"frameIndex\": " << names.str() << "\n}\n";
    } else if (shape == "proplist") {
        o << "{\n  \"frames\": " << list.str() << ",\n  \"nameToIndex\": " << names.str() << "\n}\n";
    }
    return o.str();
}

std::string depEscape(const std::string& p) {
    std::string o;
    for (char c : p) {
        // In a make-style dependency file a bare space ends a path, so it gets a backslash in
        // front.
        if (c == ' ' || c == '#' || c == '$') o += '\\';
        o += c;
    }
    return o;
}

int run(int argc, char** argv) {
    std::string manifestPath, src, out, depfile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value matches none of these branches and, as it starts
        // with a dash, ends in the usage message.
        if (a == "--src" && i + 1 < argc) src = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--depfile" && i + 1 < argc) depfile = argv[++i];
        else if (manifestPath.empty() && a[0] != '-') manifestPath = a;
        else die("usage: arttool MANIFEST --src ART_DIR --out ASSETS_DIR [--depfile FILE]");
    }
    if (manifestPath.empty() || src.empty() || out.empty())
        die("usage: arttool MANIFEST --src ART_DIR --out ASSETS_DIR [--depfile FILE]");
    // Tables under tables/; plain pictures (no table: masks, a logo) under images/.
    fs::path rel;
    bool pictureOnly = false;
    for (const char* kind : {"tables", "images"}) {
        // A relative path that starts with ".." lies outside the folder being tried.
        // ART_DIR/tables/egg/road.json gives egg/road.json, and from that the table name
        // art/egg/road.
        fs::path r = fs::relative(fs::absolute(manifestPath), fs::absolute(src) / kind);
        if (!r.empty() && r.string().rfind("..", 0) != 0 && r.extension() == ".json") {
            rel = r;
            pictureOnly = std::string(kind) == "images";
            break;
        }
    }
    if (rel.empty()) die(manifestPath + ": manifests lie under " + src + "/tables or /images and end in .json");
    std::string table = "art/" + rel.replace_extension("").string();
    std::string tableFile = out + "/" + table + ".json";
    // Prop sheets go where the prop loader finds them; the clutter atlas is a plain table.
    if (!pictureOnly && table.rfind("art/props/", 0) == 0 && table.rfind("art/props/clutter/", 0) != 0)
        tableFile = out + "/data/props/" + fs::path(table).filename().string() + ".json";

    Builder b;
    b.manifestPath = manifestPath;
    b.ex.root = src;
    {
        std::ifstream in(manifestPath);
        if (!in) die("cannot read " + manifestPath);
        try {
            b.manifest = parseStrict(in, manifestPath);
        } catch (const std::exception& e) {
            // Adds the file name to the parser's own errors. A Failure thrown for a repeated key
            // is not a std::exception, so it passes by this handler and is not prefixed twice.
            die(manifestPath + ": " + e.what());
        }
        // The manifest and the style table are read here and not by the expander, so they are
        // added by hand to the set that becomes the dependency list.
        b.ex.files.insert(fs::absolute(manifestPath).string());
    }
    std::string stylePath = src + "/style.json";
    if (fs::exists(stylePath)) {
        std::ifstream in(stylePath);
        try {
            b.style = parseStrict(in, stylePath);
        } catch (const std::exception& e) {
            die(stylePath + ": " + e.what());
        }
        b.ex.files.insert(fs::absolute(stylePath).string());
    }
    const json& m = b.manifest;
    // "data": the table is a data file of that name (data/<name>.json) beside the other data
    // tables; the picture stays where the manifest's path puts it.
    if (!pictureOnly && m.contains("data")) {
        const std::string name = m["data"].is_string() ? m["data"].get<std::string>() : "";
        if (name.empty() || name.find('/') != std::string::npos || name.find('.') != std::string::npos)
            die(manifestPath + ": \"data\" names a data table without folders or extension");
        tableFile = out + "/data/" + name + ".json";
    }
    std::string shape = m.value("shape", "atlas");
    if (shape != "atlas" && shape != "sized" && shape != "framesonly" && shape != "bare" && shape != "proplist")
        die(manifestPath + ": unknown shape " + shape);
    Vars vars;
    // The house palette is known to every source.
    if (b.style.contains("palette")) b.applyStyle("palette", vars);
    // Applied after the palette and before the manifest's "vars", so for the same name the
    // manifest wins over the defaults and the defaults over the palette.
    if (b.style.contains("defaults")) b.applyStyle("defaults", vars);
    if (m.contains("vars"))
        for (auto& [k, v] : m["vars"].items()) vars[k] = valueText(v);
    if (!m.contains("frames") || !m["frames"].is_array()) die(manifestPath + ": no frames");
    for (auto& e : m["frames"]) b.addEntry(e, vars);
    if (b.frames.empty()) die(manifestPath + ": no frames");
    // The table maps each name to one number, so a name may not occur twice. Repeated frames are
    // checked too, since they are listed under their own names.
    for (size_t i = 0; i < b.frames.size(); ++i)
        for (size_t j = i + 1; j < b.frames.size(); ++j)
            if (b.frames[i].named && b.frames[j].named && b.frames[i].name == b.frames[j].name)
                die(manifestPath + ": two frames are named " + b.frames[i].name);

    for (auto& f : b.frames) {
        if (f.sameAs) continue;
        f.px1 = render(f, 1, manifestPath);
        f.px2 = render(f, 2, manifestPath);
        if (!f.trim) {
            f.sx = f.sy = 0, f.w = f.cellW, f.h = f.cellH;
        } else if (!f.fixedStored) {
            int x0, y0, x1, y1;
            // The box is measured at single resolution only and doubled for the large picture, so
            // one table fits both images. A frame with nothing visible keeps a 1 x 1 rectangle, so
            // it still has a place in the atlas.
            if (opaqueBox(f.px1, x0, y0, x1, y1)) f.sx = x0, f.sy = y0, f.w = x1 - x0 + 1, f.h = y1 - y0 + 1;
            else f.sx = f.sy = 0, f.w = f.h = 1;
        }
    }
    int fixedW = 0, fixedH = 0;
    if (m.contains("image")) {
        auto s = b.numbers(m["image"], 2, vars, "image");
        // A 0 leaves that side to be measured by pack: [512, 0] fixes the width and lets the
        // height follow from the frames.
        fixedW = s[0], fixedH = s[1];
    } else if (shape == "sized") {
        die(manifestPath + ": a sized table needs its picture size in \"image\"");
    }
    int W = 0, H = 0;
    pack(b.frames, m.value("padding", 2), fixedW, fixedH, W, H, manifestPath);
    for (auto& f : b.frames)
        if (f.sameAs) {
            // Has to come after pack, when the positions are known. Going through the list in
            // order also settles chains: if frame 3 repeats 2 and 2 repeats 1, frame 2 is already
            // filled in when 3 copies it.
            const Frame& o = b.frames[f.sameAs - 1];
            f.x = o.x, f.y = o.y, f.w = o.w, f.h = o.h, f.sx = o.sx, f.sy = o.sy;
            f.cellW = o.cellW, f.cellH = o.cellH, f.trim = o.trim;
        }

    std::string base = out + "/" + table;
    cairo_surface_t* a1 = compose(b.frames, W, H, 1);
    cairo_surface_t* a2 = compose(b.frames, W, H, 2);
    if (m.value("jpeg", false)) {
        writeJpeg(a1, base + ".jpg");
        writeJpeg(a2, base + "@2x.jpg");
    } else {
        writePng(a1, base + ".png");
        writePng(a2, base + "@2x.png");
    }
    cairo_surface_destroy(a1);
    cairo_surface_destroy(a2);
    if (!pictureOnly) writeAtomically(tableFile, tableJson(shape, b.frames, W, H));
    // Some readers load an atlas's pictures as files of their own, named after the frames, beside
    // the atlas: whole cells, untrimmed, at both resolutions.
    if (m.value("files", false)) {
        // "filesdir" (under ASSETS_DIR/art) when the readers look for them elsewhere.
        std::string folder = fs::path(base).parent_path().string();
        if (m.contains("filesdir")) {
            std::string d = m["filesdir"].get<std::string>();
            // Refuses an absolute path and any name with ".." in it, as either could lead out of
            // the art folder.
            if (d.empty() || d[0] == '/' || d.find("..") != std::string::npos)
                die(manifestPath + ": filesdir must stay under the art folder");
            folder = out + "/art/" + d;
        }
        for (auto& f : b.frames) {
            // A file needs a name, and a repeated frame has no surfaces of its own to write, so
            // both kinds are passed over.
            if (!f.named || f.sameAs) continue;
            if (f.name.empty() || f.name.find('/') != std::string::npos || f.name.find("..") != std::string::npos)
                die(manifestPath + ": frame name \"" + f.name + "\" cannot name a file");
            writePng(f.px1, folder + "/" + f.name + ".png");
            writePng(f.px2, folder + "/" + f.name + "@2x.png");
        }
    }
    // The surfaces can go only now, because the separate files above are written from them and not
    // from the atlas.
    for (auto& f : b.frames) {
        if (f.sameAs) continue;
        cairo_surface_destroy(f.px1);
        cairo_surface_destroy(f.px2);
    }
    if (!depfile.empty()) {
        std::ostringstream d;
        // The rule's target is the table, which is written after the images. A plain picture has
        // no table, so its single-resolution image stands in as the target.
        d << depEscape(fs::absolute(pictureOnly ? base + (m.value("jpeg", false) ? ".jpg" : ".png") : tableFile).lexically_normal().string()) << ":";
        for (auto& f : b.ex.files) d << " \\\n  " << depEscape(fs::absolute(f).lexically_normal().string());
        d << "\n";
        writeAtomically(depfile, d.str());
    }
    std::cout << "art: " << table << " (" << b.frames.size() << " frames, " << W << " x " << H << ")\n";
    return 0;
}

}  // namespace

// Two handlers are needed because Failure does not derive from std::exception. The second one
// catches what the libraries throw, such as a JSON value of the wrong type, a range end that
// std::stoi cannot read or a failed rename.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Failure& f) {
        std::cerr << "arttool: " << f.what << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "arttool: " << e.what() << "\n";
        return 1;
    }
}
