// The window runner under a real X server: hatchwell in a window on an Xvfb display, clicked and
// typed at with xdotool, captured by the server, closed as a window manager closes a window. Runs
// where Debian's xvfb and xdotool are installed (scripts/setup installs them).
#include <poll.h>

#include <cstdio>

#include "game/run/hatchwell_process.h"
#include "platform/render/image_io.h"

// Last: Xlib's macros (Status, None, True) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A command's output and exit code.
int command(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[256];
    std::string text;
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HatchwellWindow : public hwrun::HatchwellProcess {
protected:
    pid_t xvfb = -1;
    std::string display;
    Display* x = nullptr;

    void SetUp() override {
        HatchwellProcess::SetUp();
        if (IsSkipped()) return;
        if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // Xvfb picks a free display and writes its number into the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // the write end alone goes to Xvfb
        testsupport::Spawn server{"Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"}};
        server.searchPath = true;
        server.open(2, root + "/xvfb.txt", O_WRONLY | O_CREAT | O_TRUNC);
        xvfb = server.start();
        close(fds[1]);
        ASSERT_GT(xvfb, 0) << "Xvfb could not be started";
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr) << display;
    }
    void TearDown() override {
        if (x) XCloseDisplay(x);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        HatchwellProcess::TearDown();
    }
    std::string xdotool(const std::string& args, int* code = nullptr) {
        std::string out;
        // real time: xdotool talks only to the test's own X server, never waiting on the game (the
        // window search is polled without --sync); a bound on it tells a stalled server only.
        const int rc = command("DISPLAY=" + display + " timeout 60 xdotool " + args + " 2>&1", &out);
        if (code) *code = rc;
        return out;
    }

    // The window's picture as the X server holds it.
    platform::render::Pixels capture(Window w) {
        platform::render::Pixels p;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x, w, &a)) return p;
        XImage* img = XGetImage(x, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return p;
        p = platform::render::Pixels::make(a.width, a.height);
        for (int y = 0; y < a.height; ++y)
            for (int i = 0; i < a.width; ++i) {
                const unsigned long v = XGetPixel(img, i, y);
                uint8_t* o = p.at(i, y);
                o[0] = (v & img->red_mask) >> 16;
                o[1] = (v & img->green_mask) >> 8;
                o[2] = v & img->blue_mask;
                o[3] = 255;
            }
        XDestroyImage(img);
        return p;
    }
    static bool blank(const platform::render::Pixels& p) {
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i] || p.rgba[i + 1] || p.rgba[i + 2]) return false;
        return true;
    }
    // What a window manager does when the user closes the window.
    void closeWindow(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, w, False, NoEventMask, &e);
        XFlush(x);
    }
};

}  // namespace

TEST_F(HatchwellWindow, ClickTypeCaptureAndCloseSave) {
    const std::string data = path("data"), shot = path("game.png");
    pid_t pid = start({"--data-dir", data, "--screenshot", shot}, display);
    ASSERT_GT(pid, 0);

    // The window, looked for again and again while the game makes progress: one look answers at
    // once (found or not), and the game is judged hung by its own progress, not by a clock.
    int rc = 0;
    std::string found, hang;
    testsupport::waitFor([&] {
        found = xdotool("search --onlyvisible --name '^Hatchwell$'", &rc);
        if (rc == 0 && !found.empty()) return true;
        hang = watchOf(pid).hang();
        return !hang.empty();
    }, {}, std::chrono::hours(24), std::chrono::milliseconds(100));
    ASSERT_EQ(rc, 0) << "no window: " << found << hang;
    const Window w = std::stoul(found);

    // Drawn once the picture is no longer black.
    platform::render::Pixels seen;
    testsupport::waitFor([&] {
        seen = capture(w);
        if (!seen.empty() && !blank(seen)) return true;
        hang = watchOf(pid).hang();
        return !hang.empty();
    }, {}, std::chrono::hours(24), std::chrono::milliseconds(100));
    ASSERT_FALSE(seen.empty() || blank(seen)) << "the window shows nothing: " << hang;
    EXPECT_EQ(seen.width, 1440);
    EXPECT_EQ(seen.height, 960);

    // Input through the X server: a click on the screen and typed keys.
    const std::string id = std::to_string(w);
    std::string out = xdotool("windowfocus --sync " + id + " mousemove --window " + id +
                                  " 300 300 click 1 mousemove --window " + id + " 900 600 click 1 type --delay 20 abc",
                              &rc);
    EXPECT_EQ(rc, 0) << out;
    // real time: the game takes the input in its own time; a crash after it still fails at the end
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the game ended on its input";
    seen = capture(w);

    // Kept for a look: the server's picture and the game's own.
    platform::render::writePng(std::string(HW_BUILD_DIR) + "/window_x_server.png", seen);

    closeWindow(w);
    hwrun::Result r = finish(pid);
    EXPECT_EQ(r.code, 0) << r.err;

    // The game's own screenshot (the 960 x 640 content) and the server's picture of the window
    // (the content at 1.5) show the same screen, but for the edges of what scaling blurs.
    platform::render::Pixels own;
    std::string err;
    ASSERT_TRUE(platform::render::readImageFile(shot, own, &err)) << err;
    std::filesystem::copy_file(shot, std::string(HW_BUILD_DIR) + "/window_own.png",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(own.width, 960);
    ASSERT_EQ(own.height, 640);
    int same = 0, all = 0;
    for (int y = 5; y < 640; y += 10)
        for (int i = 5; i < 960; i += 10) {
            const uint8_t* a = own.at(i, y);
            const uint8_t* b = seen.at(i * seen.width / 960, y * seen.height / 640);
            ++all;
            same += std::abs(a[0] - b[0]) <= 24 && std::abs(a[1] - b[1]) <= 24 && std::abs(a[2] - b[2]) <= 24;
        }
    EXPECT_GE(same * 100, all * 95) << same << " of " << all << " points agree";

    // Closing the window saved the game, and the save loads.
    EXPECT_FALSE(std::filesystem::exists(data + "/session.dattmp")) << "the exit settled the last save";
    platform::Value saved = readBack(data);
    ASSERT_TRUE(saved.isTable());
    EXPECT_TRUE(saved["user"].isTable());
}
