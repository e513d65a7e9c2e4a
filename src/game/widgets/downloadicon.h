#pragma once
// The spinning icon of the background download of the content packages: it downloads at once,
// counts the bytes, opens the background-download popup when tapped and offers a retry when the
// download fails. The title screen makes it where an asset downloader exists.

#include <functional>
#include <memory>

#include "platform/display/display.h"
#include "platform/display/image.h"

namespace widgets {

// What the icon needs of the background-download popup (made by the game's popups).
struct DownloadPopup {
    std::function<void(double transferred, double available)> setProgress;
    std::function<void()> close;
    std::function<void()> onClosed;  // set by the icon: forgets the popup
    std::function<void()> onCancel;  // set by the icon: removes the icon (cancel, restart)
};

class DownloadIcon : public std::enable_shared_from_this<DownloadIcon> {
public:
    static std::shared_ptr<DownloadIcon> create(const platform::GroupPtr& parent = nullptr);
    ~DownloadIcon();
    void startDownload();
    void remove();

    using PopupFn = std::function<std::shared_ptr<DownloadPopup>(double transferred, double available)>;
    static PopupFn& openPopupHook();

    platform::GroupPtr group, progress;
    platform::ImageObjectPtr base, arrows, complete;
    double transferred = 0, lastReported = 0, available = 0;
    std::shared_ptr<DownloadPopup> popup;
    bool removed = false;

private:
    void onReport(const platform::Value& report);
    void retryPopup(const char* title, const char* body, const char* icon);
    platform::ListenerId frameListener_ = 0;
};

}  // namespace widgets
