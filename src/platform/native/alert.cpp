/*
 * Queues modal dialogs and builds the front one from display objects. show() appends to queue_,
 * showNext() moves the oldest waiting alert into current_, and build() lays out its group. A
 * button press, the back key and a program's cancel meet in close(), which takes the dialog down,
 * calls the listener and then starts the next alert. While a dialog shows, a frame listener held
 * in frontKeeper_ keeps its group frontmost. All of this state sits in the one object alerts()
 * returns.
 */
#include "platform/native/alert.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/display/content.h"

namespace platform::native {

namespace {
// In content units; text and buttons get 560 - 2 * 32 = 496 across.
constexpr double kPanelWidth = 560;
constexpr double kMargin = 32;
constexpr double kButtonHeight = 56;
constexpr double kGap = 16;
}  // namespace

// Null also before the dialog is built and after close() has emptied buttonObjects_.
widgets::ButtonPtr Alert::button(int index) const {
    if (index < 1 || index > static_cast<int>(buttonObjects_.size())) return nullptr;
    return buttonObjects_[index - 1];
}

Alerts& alerts() {
    static Alerts a;
    return a;
}

AlertPtr Alerts::show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                      AlertListener listener) {
    auto a = std::make_shared<Alert>();
    a->title_ = title;
    a->message_ = message;
    // build() computes n - 1 on an unsigned count and back() presses button n, so both need at
    // least one label.
    if (buttons.empty()) buttons.push_back("OK");
    a->buttons_ = std::move(buttons);
    a->listener_ = std::move(listener);
    queue_.push_back(a);
    // Also true inside a listener that close() is calling, as current_ is cleared by then. An
    // alert that was already waiting still goes first, since showNext() takes the front of the
    // queue.
    if (!current_) showNext();
    return a;
}

void Alerts::showNext() {
    while (!current_ && !queue_.empty()) {
        // Set before build(), which reads current_ for the pointer its button handlers hold.
        current_ = queue_.front();
        queue_.pop_front();
        build(*current_);
    }
}

void Alerts::build(Alert& a) {
    const auto& c = display::content();
    auto g = display::newGroup(nullptr);
    g->name = "nativeAlert";
    a.group_ = g;

    // The shade over the whole screen takes every touch and tap: the alert is modal.
    auto shade = display::newRect(g, c.screenOriginX() + c.actualContentWidth() / 2,
                                  c.screenOriginY() + c.actualContentHeight() / 2, c.actualContentWidth(),
                                  c.actualContentHeight());
    shade->setAnchor(0.5, 0.5);
    shade->setFillColor(0, 0, 0, 0.45);
    shade->addEventListener("touch", [](const Value&) -> Value { return true; });
    shade->addEventListener("tap", [](const Value&) -> Value { return true; });

    // The texts are created first, since their measured heights decide the panel's size and
    // position.
    double inner = kPanelWidth - 2 * kMargin;
    TextOptions to;
    to.text = a.title_;
    to.font = "native.systemFontBold";
    to.fontSize = 28;
    to.width = inner;
    to.align = "center";
    auto title = display::newText(g, to);
    to.text = a.message_;
    to.font = "native.systemFont";
    to.fontSize = 22;
    auto message = display::newText(g, to);
    title->setFillColor(0.1, 0.1, 0.12, 1);
    message->setFillColor(0.2, 0.2, 0.24, 1);
    // An empty text counts as no height and is hidden below, so it leaves no gap.
    double titleH = a.title_.empty() ? 0 : title->height();
    double messageH = a.message_.empty() ? 0 : message->height();

    // Buttons side by side when they fit, else one above the other.
    size_t n = a.buttons_.size();
    double widest = 0;
    // Measured in the font and size the buttons use, plus 40 for space around the label.
    for (const auto& b : a.buttons_) widest = std::max(widest, text::measureWidth(b, "native.systemFontBold", 22) + 40);
    // All buttons share the widest one's width. Two at 150 need 2 * 150 + 16 = 316 and fit in 496;
    // three at 160 need 480 + 32 = 512 and are stacked. Four or more always stack.
    bool row = n <= 3 && widest * static_cast<double>(n) + kGap * static_cast<double>(n - 1) <= inner;
    double buttonsH = row ? kButtonHeight : kButtonHeight * static_cast<double>(n) + kGap * static_cast<double>(n - 1);
    // The gap between title and message counts only when both have height. With a title of 34, a
    // message of 26 and one row of buttons: 32 + 34 + 16 + 26 + 32 + 56 + 32 = 228.
    double panelH = kMargin + titleH + (titleH > 0 && messageH > 0 ? kGap : 0) + messageH + 2 * kGap + buttonsH + kMargin;
    double cx = c.contentCenterX(), cy = c.contentCenterY();
    double top = cy - panelH / 2;

    auto panel = display::newRoundedRect(g, cx, cy, kPanelWidth, panelH, 18);
    panel->setAnchor(0.5, 0.5);
    panel->setFillColor(0.97, 0.97, 0.98, 1);
    panel->setStrokeColor(0.6, 0.6, 0.65, 1);
    panel->setStrokeWidth(2);
    // The panel was added after the texts and would cover them. Sending it back first and the
    // shade second leaves the order shade, panel, texts.
    panel->toBack();
    shade->toBack();

    title->setAnchor(0.5, 0);
    title->setPosition(cx, top + kMargin);
    message->setAnchor(0.5, 0);
    message->setPosition(cx, top + kMargin + titleH + (titleH > 0 && messageH > 0 ? kGap : 0));
    title->setVisible(titleH > 0);
    message->setVisible(messageH > 0);

    double by = top + panelH - kMargin - buttonsH;
    // Two buttons in a row get (496 - 16) / 2 = 240 each, with centres at cx - 128 and cx + 128.
    // Stacked buttons take the full inner width.
    double bw = row ? (inner - kGap * static_cast<double>(n - 1)) / static_cast<double>(n) : inner;
    AlertPtr self = current_;
    // The alert owns its buttons and they own their handlers, so a strong pointer in a handler
    // would close an ownership cycle.
    std::weak_ptr<Alert> weak = self;
    for (size_t i = 0; i < n; ++i) {
        double x = row ? cx - inner / 2 + bw / 2 + static_cast<double>(i) * (bw + kGap) : cx;
        double y = row ? by + kButtonHeight / 2 : by + kButtonHeight / 2 + static_cast<double>(i) * (kButtonHeight + kGap);
        // The last button gets the accent colours; it is also the one back() answers with.
        bool last = i + 1 == n;
        int index = static_cast<int>(i) + 1;
        auto b = widgets::Button::create(tbl({{"x", x}, {"y", y}, {"width", bw}, {"height", kButtonHeight},
                                              {"label", a.buttons_[i]}, {"font", "native.systemFontBold"},
                                              {"fontSize", 22}, {"parent", g},
                                              {"fillColor", tbl({{"default", last ? arr({0.22, 0.5, 0.85}) : arr({0.86, 0.87, 0.9})},
                                                                 {"over", last ? arr({0.15, 0.35, 0.6}) : arr({0.7, 0.71, 0.75})}})},
                                              {"labelColor", tbl({{"default", last ? arr({1, 1, 1}) : arr({0.1, 0.2, 0.45})},
                                                                  {"over", last ? arr({0.9, 0.9, 0.9}) : arr({0.1, 0.2, 0.45})}})},
                                              {"onRelease", fn([weak, index](const Args&) -> Value {
                                                   // A release that arrives after this alert has ended
                                                   // must not answer the one now showing.
                                                   if (auto al = weak.lock(); al && alerts().current() == al)
                                                       alerts().press(index);
                                                   return Value();
                                               })}}));
        a.buttonObjects_.push_back(b);
    }

    // Kept in front of whatever the game adds to the stage later.
    engine().frames.removeListener(frontKeeper_);
    frontKeeper_ = engine().frames.addListener([](const Value&) -> Value {
        // Looks up the current alert on each call instead of capturing one.
        if (auto cur = alerts().current(); cur && cur->group_ && !cur->group_->isRemoved()) {
            auto st = display::stage();
            // Children count from 1, so the last index is the frontmost; the group moves only when
            // something else is there.
            if (st->numChildren() > 0 && st->child(st->numChildren()) != cur->group_) cur->group_->toFront();
        }
        return Value();
    });
}

void Alerts::close(const AlertPtr& a, const Value& answer) {
    if (!a || a->done_) return;
    // Marked before the listener runs, so a cancel() of the same alert from inside it returns
    // false and the answer goes out once.
    a->done_ = true;
    // A waiting alert has no group yet and skips this.
    if (a->group_) {
        auto g = a->group_;
        a->group_.reset();
        a->buttonObjects_.clear();
        g->removeSelf();
    }
    // Cancelling a waiting alert leaves the one on screen alone. Otherwise current_ is emptied
    // before the listener is called, which lets the listener show another alert at once.
    if (current_ == a) current_.reset();
    auto listener = std::move(a->listener_);
    if (listener) listener(answer);
    // Skipped when another alert is still up or the listener has just shown one.
    if (!current_) {
        engine().frames.removeListener(frontKeeper_);
        frontKeeper_ = 0;
        showNext();
    }
}

bool Alerts::cancel(const AlertPtr& a) {
    if (!a || a->done_) return false;
    auto it = std::find(queue_.begin(), queue_.end(), a);
    // Taken out of the queue before close(), or showNext() would later display an alert that has
    // ended.
    if (it != queue_.end()) queue_.erase(it);
    close(a, tbl({{"name", "completion"}, {"action", "cancelled"}}));
    return true;
}

bool Alerts::press(int index) {
    // A copy, not current_ itself: close() takes a reference and resets current_ midway, which
    // would leave it reading through a null pointer.
    auto a = current_;
    if (!a || index < 1 || index > static_cast<int>(a->buttons_.size())) return false;
    close(a, tbl({{"name", "completion"}, {"action", "clicked"}, {"index", index}}));
    return true;
}

bool Alerts::back() {
    if (!current_) return false;
    return press(static_cast<int>(current_->buttons_.size()));
}

void Alerts::reset() {
    // Marking them done makes a later cancel() through a kept pointer return false. Listeners are
    // not called.
    for (auto& a : queue_) a->done_ = true;
    queue_.clear();
    if (current_) {
        current_->done_ = true;
        if (current_->group_ && !current_->group_->isRemoved()) current_->group_->removeSelf();
        current_->group_.reset();
        current_.reset();
    }
    engine().frames.removeListener(frontKeeper_);
    frontKeeper_ = 0;
}

AlertPtr showAlert(const std::string& title, const std::string& message, const Value& buttons, const Value& listener) {
    // A table gives one label per element and a string gives a single label. Anything else leaves
    // the list empty, which show() turns into "OK".
    std::vector<std::string> labels;
    if (buttons.isTable())
        for (size_t i = 1; i <= buttons.length(); ++i) labels.push_back(buttons[static_cast<int>(i)].toString());
    else if (buttons.isString())
        labels.push_back(buttons.str());
    AlertListener fnl;
    if (listener.isFunction()) fnl = [listener](const Value& e) { listener.call({e}); };
    return alerts().show(title, message, std::move(labels), std::move(fnl));
}

bool cancelAlert(const AlertPtr& alert) { return alerts().cancel(alert); }

}  // namespace platform::native
