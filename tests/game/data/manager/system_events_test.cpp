// The platform's own events reach the egg manager as the platform sends them: a resume from the
// engine carries only its type, and every listener of the manager reads only that (the grade tally
// hears both the view's opening and the resume).

#include "manager_fixture.h"
#include "platform/core/engine.h"

using namespace testmanager;

TEST_F(ManagerFixture, AResumeFromTheEngineIsReadForWhatItCarries) {
    open();
    // The seam checks fail this test on a read of a field the event does not declare.
    platform::engine().suspend();
    platform::engine().resume();
    platform::engine().stepFrames(3);
    SUCCEED();
}
