#pragma once
// Sprites: frames of image sheets played as named sequences.
//
// A sequence runs its frames one after another, each for time / frame count ms (one display frame when
// no time is given). "forward" runs 1..n and starts again; "bounce" runs 1..n..1 and
// on, a loop being n..1 back to the first frame. loopCount 0 plays for ever; otherwise the sprite
// stops on the last frame of the last loop (frame n forward, frame 1 bounce) once that frame has had
// its time. Sprite events {name = "sprite", phase, target}: "began" when play starts, "next" when
// the frame changes, "loop" when a loop starts again, "ended" when it stops by itself.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/object.h"

namespace platform {

class SpriteObject;
using SpriteObjectPtr = std::shared_ptr<SpriteObject>;

struct SpriteSequence {
    std::string name;
    std::vector<int> frames;  // 1-based frames of the sheet; repeats allowed
    double time = 0;          // ms for the whole sequence; 0 = one display frame per frame
    int loopCount = 0;        // 0 = for ever
    bool bounce = false;      // loopDirection "bounce"
    ImageSheetPtr sheet;      // the sprite's sheet when null

    // One sequence {name, start, count | frames, time, loopCount, loopDirection, sheet} or a list of
    // them. False, with a message naming the fault, for bad data.
    static bool listFromValue(const Value& v, std::vector<SpriteSequence>& out, std::string* error);
};

class SpriteObject : public DisplayObject {
public:
    // Null when there is no sequence or a frame is outside its sheet.
    static SpriteObjectPtr create(ImageSheetPtr sheet, std::vector<SpriteSequence> sequences,
                                  std::string* error = nullptr);
    DisplayType type() const override { return DisplayType::Sprite; }

    // Chooses a sequence and shows its first frame; playing stops. False for an unknown name.
    bool setSequence(const std::string& name);
    const std::string& sequence() const { return seq().name; }
    void play();
    void pause();
    // Shows the sequence's frame at a 1-based index (clamped); playing goes on from it.
    void setFrame(int index);
    int frame() const;  // 1-based index in the sequence
    int numFrames() const { return static_cast<int>(seq().frames.size()); }
    bool isPlaying() const { return playing_; }
    double timeScale = 1;

    // The sheet and frame shown now.
    const ImageSheetPtr& currentSheet() const;
    int sheetFrame() const;
    const ImageSheet::Frame* currentFrame() const;

    // Advances to the display time nowMs, sending the sprite events due.
    void update(double nowMs);

    // The full cell of the current frame; resized by scaling.
    double width() const override;
    double height() const override;
    void setWidth(double w) override;
    void setHeight(double h) override;
    Bounds drawnBox() const override;

    const std::vector<SpriteSequence>& sequences() const { return sequences_; }

    // The registry of playing sprites that display::update advances.
    static void updateAll(double nowMs);
    static void clearAll();

protected:
    SpriteObject(ImageSheetPtr sheet, std::vector<SpriteSequence> sequences);
    void onRemoved() override;
    const SpriteSequence& seq() const { return sequences_[current_]; }
    double frameTime() const;
    int64_t cycle() const;
    int64_t totalSteps() const;  // -1 = for ever
    int positionOf(int64_t step) const;
    void send(const char* phase);

    ImageSheetPtr sheet_;
    std::vector<SpriteSequence> sequences_;
    size_t current_ = 0;
    int64_t step_ = 0;      // steps since the sequence started
    int64_t baseStep_ = 0;  // step when play (or setFrame) anchored the timing
    double startTime_ = 0;
    bool playing_ = false;
    bool ended_ = false;
    bool registered_ = false;
};

}  // namespace platform
