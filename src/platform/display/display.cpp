/*
 * Builds display objects, masks, sheets and sounds, and places visible objects in the scene.
 * Groups, containers, pictures, sheets, masks and audio go through replaceable hooks with built-in
 * fallbacks, while shapes, text and sprites are created directly; place() then inserts each
 * visible object into the given parent or the stage. Picture files are resolved to a path, perhaps
 * swapped for a suffixed variant, and measured through a cache. The shared state lives in
 * function-local statics, created on first use, and reset() renews the stage, hooks, defaults and
 * caches among them.
 */
#include "platform/display/display.h"

#include <sys/stat.h>

#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/display/imagefile.h"
#include "platform/display/log.h"
#include "platform/display/touch.h"


namespace platform::display {

namespace {

StagePtr& stageSlot() {
    static StagePtr s;
    return s;
}

// What was learnt about a picture file, valid while its mtime and size stay the same. Files that
// could not be read as pictures are kept too, with ok false, so they are not parsed again on every
// request.
struct PictureInfo {
    int64_t mtime = 0, size = 0;
    int width = 0, height = 0;
    bool ok = false;
};
std::unordered_map<std::string, PictureInfo>& pictureCache() {
    static std::unordered_map<std::string, PictureInfo> c;
    return c;
}

// Only regular files count, so a folder with a picture's name is treated as absent. Both outputs
// are optional and stay untouched on failure.
bool statFile(const std::string& path, int64_t* mtime = nullptr, int64_t* size = nullptr) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Kept in nanoseconds so that two writes within one second can still be told apart where the
    // file system records it.
    if (mtime) *mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (size) *size = static_cast<int64_t>(st.st_size);
    return true;
}

std::string withSuffix(const std::string& file, const std::string& suffix) {
    size_t slash = file.rfind('/');
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::shared_ptr<ImagePaint> picturePaint(const std::string& file, const std::string& path, const std::string& baseDir) {
    auto p = std::make_shared<ImagePaint>();
    p->file = file;
    p->path = path;
    p->baseDir = baseDir;
    p->texture = defaults().texture;
    return p;
}

// Three cases: a sheet frame, a file with a size given by the caller, and a file drawn at its own
// size. A frame that is not in the sheet gives null, whereas a missing file still gives an object,
// marked missing, so callers can go on using it.
ImageObjectPtr defaultNewImage(const ImageRequest& r) {
    if (r.sheet) {
        const ImageSheet::Frame* f = r.sheet->frame(r.frame);
        if (!f) {
            warn("newImage: frame " + std::to_string(r.frame) + " is not in image sheet \"" + r.sheet->file + "\"");
            return nullptr;
        }
        auto p = picturePaint(r.sheet->file, r.sheet->path, r.sheet->baseDir);
        p->sheet = r.sheet;
        p->frame = r.frame;
        p->missing = r.sheet->missing;
        if (p->missing) noteStandIn(r.sheet->file);
        // Replaces the current defaults that picturePaint() filled in: frames use the settings
        // held by their sheet.
        p->texture = r.sheet->texture;
        return ImageObject::create(p, r.sized ? r.width : f->cellWidth(), r.sized ? r.height : f->cellHeight());
    }
    if (r.sized) {
        // The caller fixes the drawn size here, so a larger variant can be picked without changing
        // the layout; w and h serve only to prove the file readable.
        auto p = picturePaint(r.file, choosePicture(r.file, r.baseDir), r.baseDir);
        int w = 0, h = 0;
        if (p->path.empty() || !pictureSize(p->path, w, h)) {
            p->missing = true;
            warnOnce("missing:" + r.file, "image not found: \"" + r.file + "\" (drawn as a stand-in)");
            noteStandIn(r.file);
        }
        return ImageObject::create(p, r.width, r.height);
    }
    // The object's size comes from the file's pixels, so the variant lookup is skipped: an "@2x"
    // file would come out twice as large.
    auto p = picturePaint(r.file, resolvePath(r.file, r.baseDir), r.baseDir);
    int w = 0, h = 0;
    if (p->path.empty() || !pictureSize(p->path, w, h)) {
        p->missing = true;
        warnOnce("missing:" + r.file, "image not found: \"" + r.file + "\" (drawn as a stand-in)");
        noteStandIn(r.file);
        return ImageObject::create(p, kStandInSize, kStandInSize);
    }
    return ImageObject::create(p, w, h);
}

MaskPtr defaultNewMask(const std::string& file, const std::string& baseDir) {
    std::string path = resolvePath(file, baseDir);
    int w = 0, h = 0;
    if (path.empty() || !pictureSize(path, w, h)) {
        warnOnce("missing:" + file, "mask not found: \"" + file + "\" (the object stays unmasked)");
        return nullptr;
    }
    auto m = std::make_shared<Mask>();
    m->file = file;
    m->path = path;
    m->baseDir = baseDir;
    m->width = w;
    m->height = h;
    m->texture = defaults().texture;
    return m;
}

Value noAudio(const std::string& file, const std::string&) {
    // The key leaves out the file name, so the missing loader is one warning rather than one per
    // sound.
    warnOnce("noaudio", "no audio loader is installed; \"" + file + "\" is not loaded");
    return {};
}

// What the audio layer registered; the default hooks call through these.
struct AudioLoaders {
    std::function<Value(const std::string&, const std::string&)> sound, stream;
};
AudioLoaders& audioLoaders() {
    static AudioLoaders a;
    return a;
}

Value defaultLoadSound(const std::string& file, const std::string& baseDir) {
    // The loader is looked up at each call, so one registered after the hooks were copied still
    // takes effect.
    auto& f = audioLoaders().sound;
    return f ? f(file, baseDir) : noAudio(file, baseDir);
}

Value defaultLoadStream(const std::string& file, const std::string& baseDir) {
    auto& f = audioLoaders().stream;
    return f ? f(file, baseDir) : noAudio(file, baseDir);
}

Hooks& defaultsSlot() {
    // This table is handed out only as const and hooks() works on a copy, so replacing a hook
    // cannot alter what reset() restores.
    static Hooks h = [] {
        Hooks d;
        d.newGroup = [] { return Group::create(); };
        d.newContainer = [](double w, double h) { return Container::create(w, h); };
        d.newImage = defaultNewImage;
        d.newImageSheet = [](const std::string& file, const std::string& baseDir, const Value& options) {
            return ImageSheet::create(file, baseDir, options);
        };
        d.newMask = defaultNewMask;
        d.loadSound = defaultLoadSound;
        d.loadStream = defaultLoadStream;
        return d;
    }();
    return h;
}

template <class T>
std::shared_ptr<T> place(const GroupPtr& parent, std::shared_ptr<T> obj) {
    // Null passes straight through, which lets callers place the result of a hook or create()
    // without testing it first.
    if (!obj) return obj;
    // The two branches have different pointer types, so the conditional makes a temporary
    // GroupPtr; binding it to a const reference keeps it alive until the insert is done.
    const GroupPtr& g = parent ? parent : stage();
    g->insert(obj);
    return obj;
}

}  // namespace

StagePtr stage() {
    auto& s = stageSlot();
    if (!s) s = Stage::create();
    return s;
}

// Starts over with a fresh stage and built-in hooks. The content object loses its configuration
// and screen size, so both must be set again. Registered audio loaders, the picture listener and
// the GPU capabilities are kept. A stage pointer taken earlier still refers to the old stage,
// while new objects without a parent go to the new one.
void reset() {
    stageSlot() = Stage::create();
    defaults() = Defaults{};
    hooks() = defaultHooks();
    SpriteObject::clearAll();
    input().reset();
    content() = Content();
    forgetWarnings();
    forgetStandIns();
    pictureCache().clear();
    clock() = nullptr;
}

// An empty result means failure, for an unknown folder word or an empty name; callers test for it
// before touching the disk. A returned path does not mean that the file exists.
std::string resolvePath(const std::string& file, const std::string& baseDir) {
    Folder folder;
    if (baseDir.empty() || baseDir == "resource") folder = Folder::Resources;
    else if (baseDir == "documents") folder = Folder::Documents;
    else if (baseDir == "caches") folder = Folder::Caches;
    else if (baseDir == "temporary") folder = Folder::Temporary;
    else {
        warnOnce("dir:" + baseDir, "unknown folder \"" + baseDir + "\"");
        return {};
    }
    if (file.empty()) return {};
    return pathFor(file, folder);  // refuses names that leave the folder
}

Hooks& hooks() {
    // Copied from the defaults on first use; later assignments to a hook change this copy only.
    static Hooks h = defaultHooks();
    return h;
}

const Hooks& defaultHooks() { return defaultsSlot(); }

void setDefaultAudioLoaders(std::function<Value(const std::string&, const std::string&)> sound,
                            std::function<Value(const std::string&, const std::string&)> stream) {
    audioLoaders().sound = std::move(sound);
    audioLoaders().stream = std::move(stream);
}

// The frame number is used only when the value holds an image sheet; anything else is turned into
// text and taken as a file name.
ImageRequest imageRequest(const Value& fileOrSheet, int frame, const std::string& baseDir) {
    ImageRequest r;
    r.baseDir = baseDir;
    if (auto sheet = fileOrSheet.as<ImageSheet>()) {
        r.sheet = sheet;
        r.frame = frame;
    } else {
        r.file = fileOrSheet.toString();
    }
    return r;
}

// ---- Constructors ----

GroupPtr newGroup(const GroupPtr& parent) {
    // A hook may be set empty; creation then falls back to the built-in way. The other hooked
    // functions follow the same rule.
    auto& h = hooks();
    return place(parent, h.newGroup ? h.newGroup() : Group::create());
}

ContainerPtr newContainer(const GroupPtr& parent, double width, double height) {
    auto& h = hooks();
    return place(parent, h.newContainer ? h.newContainer(width, height) : Container::create(width, height));
}

ImageObjectPtr newImage(const GroupPtr& parent, const ImageRequest& request) {
    // The remaining newImage() and newImageRect() overloads only fill in a request and end here,
    // so a single hook sees them all.
    auto& h = hooks();
    return place(parent, h.newImage ? h.newImage(request) : defaultNewImage(request));
}

ImageObjectPtr newImage(const GroupPtr& parent, const std::string& file, const std::string& baseDir) {
    ImageRequest r;
    r.file = file;
    r.baseDir = baseDir;
    return newImage(parent, r);
}

ImageObjectPtr newImage(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame) {
    ImageRequest r;
    r.sheet = sheet;
    r.frame = frame;
    return newImage(parent, r);
}

ImageObjectPtr newImageRect(const GroupPtr& parent, const std::string& file, double width, double height,
                            const std::string& baseDir) {
    ImageRequest r;
    r.file = file;
    r.baseDir = baseDir;
    // Without this flag the default hook ignores width and height and uses the picture's own size.
    r.sized = true;
    r.width = width;
    r.height = height;
    return newImage(parent, r);
}

ImageObjectPtr newImageRect(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame, double width, double height) {
    ImageRequest r;
    r.sheet = sheet;
    r.frame = frame;
    r.sized = true;
    r.width = width;
    r.height = height;
    return newImage(parent, r);
}

ImageSheetPtr newImageSheet(const std::string& file, const Value& options, const std::string& baseDir) {
    auto& h = hooks();
    return h.newImageSheet ? h.newImageSheet(file, baseDir, options) : ImageSheet::create(file, baseDir, options);
}

SpriteObjectPtr newSprite(const GroupPtr& parent, const ImageSheetPtr& sheet, const Value& sequenceData) {
    std::vector<SpriteSequence> seqs;
    std::string err;
    // Sequences are parsed before anything is created, so bad data returns null and leaves the
    // parent unchanged.
    if (!SpriteSequence::listFromValue(sequenceData, seqs, &err)) {
        warn("newSprite: " + err);
        return nullptr;
    }
    return place(parent, SpriteObject::create(sheet, std::move(seqs)));
}

TextObjectPtr newText(const GroupPtr& parent, const TextOptions& options) {
    return place(parent, TextObject::create(options));
}

TextObjectPtr newText(const GroupPtr& parent, const std::string& text, double x, double y, const std::string& font,
                      double fontSize) {
    TextOptions o;
    o.text = text;
    o.x = x;
    o.y = y;
    o.font = font;
    o.fontSize = fontSize;
    return newText(parent, o);
}

EmbossedTextPtr newEmbossedText(const GroupPtr& parent, const TextOptions& options) {
    return place(parent, EmbossedText::create(options));
}

RectObjectPtr newRect(const GroupPtr& parent, double x, double y, double width, double height) {
    auto r = RectObject::create(width, height);
    // Positioned before place(), so the object already has its coordinates when it enters the
    // group.
    r->setPosition(x, y);
    return place(parent, r);
}

RoundedRectObjectPtr newRoundedRect(const GroupPtr& parent, double x, double y, double width, double height,
                                    double cornerRadius) {
    auto r = RoundedRectObject::create(width, height, cornerRadius);
    r->setPosition(x, y);
    return place(parent, r);
}

CircleObjectPtr newCircle(const GroupPtr& parent, double x, double y, double radius) {
    auto c = CircleObject::create(radius);
    c->setPosition(x, y);
    return place(parent, c);
}

LineObjectPtr newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2) {
    return place(parent, LineObject::create(x1, y1, x2, y2));
}

PolygonObjectPtr newPolygon(const GroupPtr& parent, double x, double y, const std::vector<double>& vertices) {
    auto p = PolygonObject::create(vertices);
    // Tested here, before setPosition() would dereference the null pointer; place() alone would
    // come too late.
    if (!p) {
        warn("newPolygon: needs at least three points (an even count of numbers)");
        return nullptr;
    }
    p->setPosition(x, y);
    return place(parent, p);
}

MaskPtr newMask(const std::string& file, const std::string& baseDir) {
    auto& h = hooks();
    return h.newMask ? h.newMask(file, baseDir) : defaultNewMask(file, baseDir);
}

Value loadSound(const std::string& file, const std::string& baseDir) {
    auto& h = hooks();
    return h.loadSound ? h.loadSound(file, baseDir) : defaultLoadSound(file, baseDir);
}

Value loadStream(const std::string& file, const std::string& baseDir) {
    auto& h = hooks();
    return h.loadStream ? h.loadStream(file, baseDir) : defaultLoadStream(file, baseDir);
}

// ---- Pictures ----

GpuCaps& gpuCaps() {
    static GpuCaps caps;
    return caps;
}

std::string choosePicture(const std::string& file, const std::string& baseDir, double* scale) {
    if (scale) *scale = 1;
    std::string path = resolvePath(file, baseDir);
    if (path.empty()) return path;
    std::string suffix = content().imageSuffix();
    if (!suffix.empty()) {
        std::string hi = resolvePath(withSuffix(file, suffix), baseDir);
        if (!hi.empty() && statFile(hi)) {
            // Fixed at 2 for any suffixed file, whatever suffix or threshold is configured.
            if (scale) *scale = 2;
            return hi;
        }
    }
    return path;
}

namespace {
std::function<void(const std::string&)>& pictureNamedListener() {
    static std::function<void(const std::string&)> f;
    return f;
}
}  // namespace

void setPictureNamedListener(std::function<void(const std::string& path)> listener) {
    pictureNamedListener() = std::move(listener);
}

// Checks the file on disk at every call but reads its header only when the path is new or its
// mtime or size has changed. On failure width and height are left as they were.
bool pictureSize(const std::string& path, int& width, int& height) {
    int64_t mtime = 0, size = 0;
    if (!statFile(path, &mtime, &size)) return false;
    auto& cache = pictureCache();
    auto it = cache.find(path);
    if (it == cache.end() || it->second.mtime != mtime || it->second.size != size) {
        PictureInfo info;
        info.mtime = mtime;
        info.size = size;
        info.ok = imageSizeFromFile(path, info.width, info.height);
        it = cache.insert_or_assign(path, info).first;
        // The entry is stored before the listener runs, so a listener asking for the same path
        // finds it cached instead of starting another round. It is called again when a changed
        // file is re-read, but not for cache hits or unreadable pictures.
        if (info.ok && pictureNamedListener()) pictureNamedListener()(path);
    }
    if (!it->second.ok) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

// ---- Clock ----

std::function<double()>& clock() {
    static std::function<double()> c;
    return c;
}

// A function put in clock() takes precedence over the engine's time, letting a caller drive time
// by hand; reset() removes it.
double now() {
    auto& c = clock();
    return c ? c() : engine().clock.platformMs();
}

void update(double nowMs) { SpriteObject::updateAll(nowMs); }

// Sprites advance by the time the engine passes to the poller, not by now(), so replacing clock()
// does not affect these updates.
void attachToEngine() { engine().addPoller("display", [](double nowMs) { update(nowMs); }); }

}  // namespace platform::display
