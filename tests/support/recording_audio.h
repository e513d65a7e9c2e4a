#pragma once
// The silent backend, with the named sounds' files pretended 60 s long (and loaded), in place of the
// application's audio service while it lives: plays keep their places, so a test can read where a
// channel stands.

#include <initializer_list>
#include <memory>
#include <string>

#include "game/app/Application.h"
#include "game/addons/addonAudio.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace testsupport {

struct RecordingAudio {
    std::shared_ptr<game::Application> app;
    std::unique_ptr<platform::audio::Audio> device;
    std::shared_ptr<addons::addonAudio> keep;
    // streams: the files loaded as streams (music, which keeps its place between plays).
    RecordingAudio(std::shared_ptr<game::Application> a, std::initializer_list<const char*> files, bool streams = false)
        : app(std::move(a)) {
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        for (const char* f : files)
            b->pretend(platform::folderPath(platform::Folder::Resources) + "/sound/" + f + ".ogg", 60000);
        device = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        keep = app->audio;
        app->audio = std::make_shared<addons::addonAudio>(device.get(), [](const std::string&) { return platform::Value(); }, ".ogg");
        for (const char* f : files) streams ? app->audio->loadStream(f) : app->audio->loadSound(f);
        auto* d = device.get();
        platform::engine().addPoller("testAudio", [d](double ms) { d->update(ms); });
    }
    ~RecordingAudio() {
        platform::engine().removePoller("testAudio");
        app->audio = keep;
    }
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;
};

}  // namespace testsupport
