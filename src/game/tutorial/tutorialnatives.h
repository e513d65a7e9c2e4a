#pragma once
// The native steps of the tutorial rule table (tutorial/tutorialrules), registered by name:
//   "registerForNotifications"  asks the push service to register (the nursery's first start);
//   "reshowSpeechBubble"        shows the speech bubble again at once where it stood, unless the
//                               button bubble is up;
//   "ringImageWidth"            sizes the ring's own image (not the ring group) to `width` at once,
//                               after `delay`;
//   "gestureUnfollow"           lets the gesture go from whatever it follows;
//   "deliverPackages"           hands over every waiting package of the shop-keeper's store, once,
//                               emptying the queue before the mail truck flies in;
//   "clearMailTruck"            the delivery's finish: stops the truck's sparkles and removes a
//                               truck that is still shown;
//   "buttonBubbleEndsTutorial"  gives the button bubble a button that ends the shown scene's
//                               first-run machine and then cancels the rule `rule`.

namespace tutorial::tutorialnatives {

void install();

}  // namespace tutorial::tutorialnatives
