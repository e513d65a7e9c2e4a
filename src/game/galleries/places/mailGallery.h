#pragma once
// The developer gallery's "Mail" page: the online world's own invitations fetched into the mailbox
// (charms topped up to 100 for the sugar egg), the mailbox with one message of every kind, the empty
// mailbox, the message scene with gifts and with each invitation body (a price in coins, paid by
// the inviter, charms short, expired, called off), and the friend-invitation scene with friends
// and without an online name.

namespace game::views::mailGallery {

void addGalleryRows();

}  // namespace game::views::mailGallery
