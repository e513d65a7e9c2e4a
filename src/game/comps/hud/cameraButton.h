#pragma once
// The camera button: a game button that is switched off while the screen is being recorded.
// Created disabled when a recording runs; "evtReplaysStartedRecording" disables it and
// "evtReplaysStoppedRecording" enables it, through the creator's functions; removing the button
// removes both listeners.
//
// Options: parent, defaultFile, x, y, onRelease, disableFunction, enableFunction (functions of
// the button).

#include <memory>

#include "game/widgets/button.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace comps {

class cameraButton : public std::enable_shared_from_this<cameraButton> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.cameraButton";
    static std::shared_ptr<cameraButton> create(const platform::Value& options);
    ~cameraButton();

    widgets::ButtonPtr button;
    void disable();
    void enable();

private:
    cameraButton() = default;
    platform::Value disableFn_, enableFn_;
    std::vector<platform::ListenerId> listeners_;
    void removeListeners();
};

}  // namespace comps
