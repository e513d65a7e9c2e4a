// A mailbox row opens its message on a tap, and not after a slide past the dead zone, sideways
// (along the axis the list does not scroll) or down the list.
#include "game/mail/mail_fixture.h"

#include "game/views/online/vMailbox.h"
#include "game/views/online/vMailboxMessage.h"

namespace {

using namespace testmail;
using platform::display::TouchPhase;

struct MailboxRow : MailFixture {};

TEST_F(MailboxRow, OnlyATapOpensTheMessageNotASlide) {
    struct Case {
        const char* what;
        double dx, dy;
        bool returns;  // the finger comes back to where it began before it lifts
        bool opens;
    };
    const Case cases[] = {
        {"a tap", 0, 0, false, true},
        {"a slide sideways of 400 points", 400, 0, false, false},
        {"a slide sideways just past the dead zone", 30, 0, false, false},
        {"a slide sideways and back", 200, 0, true, false},
        {"a slide down the list and back", 0, 60, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user()->data.set("messages", platform::arr({}));
        message("news", "hello");
        open("views.vMailbox");
        auto v = scene<game::views::vMailbox>();
        ASSERT_TRUE(v && v->rows.size() == 1);
        const auto b = v->rows[0].tapArea->contentBounds();
        const double x = 200, y = (b.yMin + b.yMax) / 2;
        auto& in = platform::display::input();
        in.touch(TouchPhase::Began, x, y);
        for (int i = 1; i <= 8; ++i) {
            run(17);
            in.touch(TouchPhase::Moved, x + c.dx * i / 8, y + c.dy * i / 8);
        }
        if (c.returns) {
            run(17);
            in.touch(TouchPhase::Moved, x, y);
        }
        in.touch(TouchPhase::Ended, c.returns ? x : x + c.dx, c.returns ? y : y + c.dy);
        run(1200);
        EXPECT_EQ(static_cast<bool>(scene<game::views::vMailboxMessage>()), c.opens);
    }
}

}  // namespace
