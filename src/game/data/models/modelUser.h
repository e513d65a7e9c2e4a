#pragma once
// The saved record of the player: wallet, inventory, owned houses, baskets, backyard and eggs, the
// online-world record, the mailbox, the tutorial's progress and the session flags (`sess`). There
// is one user per installation; its record lives inside the session record.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/models/modelBase.h"
#include "platform/core/timer.h"

namespace comps {
class dbmanager;
}

namespace data::models {

class modelEgg;
class modelHouse;
class modelStore;

// Wallet and inventory
// --------------------
// `coins` and `charms` never fall below 0 through these operations. Every coin change raises
// "evtCoinsUpdated" {numCoins} and, unless noevent, "coinupdate" {coins, delta, source "user",
// customsrc}; charms alike with "evtCharmsUpdated" {numCharms} and source "bank".
//
// InventoryEntry (the record's `inv`): {id, src, count, uses, extra, durability}: src is the item
// table's short name or none, count > 0 (the entry goes when it reaches 0 or less), uses from 1
// to the definition's uses (surplus uses roll into the count), extra is carried untouched,
// durability from the definition. At most one entry per id, in the order made.
//
// Rewards: {item, quantity, src} or a bare item text; item is "coins", "charms", "ticket",
// "lifepotion", a store product id ("PZ_PID_..."), "basket." and a basket number (or anything
// else for the lowest basket not owned), or an item id. Rewards come from outside the model
// (mail, gifts, downloaded tables): one with a wrong kind of field or a quantity beyond
// kMaxRewardQuantity is dropped with a log line.
//
// Ownership
// ---------
// `purchases`: {iap_id, date}, each product id once. `houses`: house ids in display order;
// `houseType` the type of the house the player is in. `baskets` / `goldenBaskets`: basket
// numbers 1 to 6, each once. `backyard`: yards {critters, harvestObject, template}; the first is
// free, MAX_BACKYARD_EXPANSIONS more can be added; yard n gets a template of n's parity.
// `eggs`: the ids of the player's eggs.

class modelUser : public modelBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelUser";
    static constexpr int64_t kVersion = 1016;
    static constexpr int MAX_BACKYARD_EXPANSIONS = 12;
    static constexpr int kBasketCount = 6;
    // The largest quantity one reward may carry; larger ones are refused as damaged.
    static constexpr double kMaxRewardQuantity = 1000000;
    static constexpr const char* kPhantomEgg = "zariri.egg.phantom";
    static constexpr const char* kTicketsProduct = "PZ_PID_Tickets";

    static std::shared_ptr<modelUser> create(const platform::Value& options = {}) {
        return make<modelUser>(options);
    }
    const char* typeName() const override { return "modelUser"; }

    // The tuning table `B` that the default record and loading read (start-up sets it); where it
    // lacks a value the shipped one is used: startUserCoins 0, startHouseCoins 1000,
    // startUserCharms 0, appLovinInitialAdDelay 300 seconds.
    static inline platform::Value B;
    // Whether the device's application store is Google's (start-up sets it from the platform flags).
    static inline std::function<bool()> isGoogleStore;

    // The class's default record, built at first use (B is read then). resetClassDefault forgets
    // it, so the next use builds it again.
    static platform::Value classDefault();
    static void resetClassDefault();
    // The default online-world record (a new copy each call).
    static platform::Value defaultNestara();
    // The default request weights (a new copy each call).
    static platform::Value defaultRequests();

    modelUser();

    void init(const platform::Value& options) override;

    // A session flag: without a record true; a value given that differs from the stored one is
    // stored and marks the model dirty; the result is the stored value (nil when absent).
    platform::Value sess(const std::string& key, const platform::Value& value = {});
    // Removes a session flag and saves at once; nothing without a record.
    void clearSess(const std::string& key);

    // Loading: fills fields added since older records, resets the filter flags, fixes the wallet
    // and stamps the current version.
    void onDataLoaded(const platform::Value& record) override;
    // `updated` becomes now, unless the clock was set back before it.
    void onSave() override;

    // The item database to look definitions up in; the process-wide one when not set.
    std::shared_ptr<comps::dbmanager> items;

    // ---- Wallet ----
    double getCoins() const;
    double getCharms() const;
    // {coins (the change), noevent, eventArgs {customsrc}}: the new total (0 without a record; a
    // change that is not a finite number changes nothing).
    double adjustCoins(const platform::Value& options);
    // {charms, noevent, eventArgs}: as adjustCoins, without the watch.
    double adjustCharms(const platform::Value& options);
    // "coinupdate" {coins = total, source "user", delay}.
    void showCoins(double delayMs);
    // Sends {coins = the user's and the current house's coins, charms} to the watch as "coins".
    void syncCoinsWithWatch();

    // ---- Inventory ----
    void clearInv();
    bool hasItem(const std::string& id) const;
    // raw: the entry itself; else the item database's item (an ItemBase object) for the id in the
    // entry's table (a loaded one), joined with the entry. nil when the user holds no entry.
    platform::Value getItem(const std::string& id, bool raw = false) const;
    // {id, src, count, uses, durability, skipvalidation}: adds count, uses and durability to the
    // entry's, then updateItem. Results as updateItem.
    std::pair<platform::Value, bool> adjustItem(const platform::Value& options);
    // Writes the entry (or makes one from the item's definition): the entry or nil, and whether
    // the id had no entry before.
    std::pair<platform::Value, bool> updateItem(const platform::Value& options);
    // The item database's items of those types joined with `inv` and the store's stock (the flag
    // has no effect).
    std::vector<comps::ItemPtr> getInv(const platform::Value& typeNames, bool flag = false,
                                       const std::shared_ptr<modelStore>& store = nullptr);

    // ---- Unlocks ----
    void unlockItem(const std::string& id);
    // options {checkDeliveries}: counts queued deliveries as owned.
    bool isItemUnlocked(const std::string& id, const platform::Value& options = {});

    // ---- Rewards, store products and packs ----
    void giveItems(const platform::Value& rewards);
    void giveStoreItem(const std::string& productId);
    // A store pack's definition: unlocks it, its `contents.unlock` lists and `contents.eggs`, and
    // (unless skipInventory) adds `contents.inv` ({table = {{id, count}, ...}}).
    void awardStorePackItems(const platform::Value& definition, bool skipInventory = false);
    // A pack granted by a customer item code (same contents), through the session house.
    void awardPackItems(const platform::Value& pack, bool skipInventory = false);

    // ---- Tickets (the online world's visit tickets) ----
    // Regenerates tickets up to the maximum, one per B.ticketRegenTime seconds since
    // nextTicketTime (t: wall-clock seconds, now when not given).
    void refreshTickets(std::optional<double> t = std::nullopt);
    // A clock set back leaves the next ticket more than one period away: it becomes due one period
    // from now (below the maximum only). True when it moved.
    bool boundTicketWait(std::optional<double> t = std::nullopt);
    void giveTickets(double n);

    // Spends one visit ticket (t: wall-clock seconds, now when not given); whether one was spent.
    bool useTicket(std::optional<double> t = std::nullopt);
    // Gives back the ticket of a visit that failed.
    void refundTicket();

    // ---- Online world: share flag, friends, invitations, codes ----
    void setShareRequired(bool flag);
    bool isShareRequired() const;
    bool hasNestaraAccount() const;
    bool isUserInFriendsList(const std::string& userName) const;
    size_t countAcceptedInvites() const;
    // friendCode.code, made (generateRandomID "referralCode") and stored when missing.
    std::string getReferralFriendCode();
    bool isRedeemedCustomerItemCode(const std::string& code) const;
    void redeemCustomerItemCode(const std::string& code);
    // Makes a random text id of a kind (the application's generator); when unset, 8 characters of
    // record-id letters.
    static inline std::function<std::string(const std::string& kind)> generateRandomID;

    // ---- Pig-wizard visits ----
    platform::Value getActivePigWizardEvent() const;
    // nil name and state clear the active visit.
    void setActivePigWizardEvent(const platform::Value& name, const platform::Value& state);
    void setPigWizardEventState(const platform::Value& state);
    void pushPigWizardEvent(const std::string& name);
    // The first queued name, removed; nil when the queue is empty.
    platform::Value popPigWizardEvent();

    // ---- Shop-keeper deliveries and store visits ----
    // {itemID, db, count, isStoreItem}: appended as a clean copy; a package without a text itemID,
    // with a count that is no number from 1 to kMaxRewardQuantity or naming an unknown item table
    // is ignored (logged).
    void packageItemForDelivery(const platform::Value& package);
    size_t numPackagesForDelivery() const;
    platform::Value getPackageForDelivery(const platform::Value& position) const;
    platform::Value getPackagesForDelivery();
    void clearPackagesForDelivery();
    void countPurchasesAtRaVudez(double purchases);

    // ---- Mailbox (the record's `messages`) ----
    // MailboxMessage {type, subject, sender, viewed, content, items, timestamp, expiry, stickied}
    // and, by kind, cid (creature letters), egg, multiplayerId, activityFeed, currentUser
    // (invitations). Stickied messages stand first, then the others, newest first.
    static constexpr size_t kMaxMessages = 500;        // a full mailbox refuses further messages
    static constexpr size_t kMaxMessageItems = 50;     // rewards one message may carry
    static constexpr size_t kMaxMessageText = 16384;   // characters of a subject, sender or body
    static constexpr size_t kMaxActivityFeed = 1000;   // entries of an invitation's activity feed
    static constexpr double kCreatureLetterLifetime = 30 * 86400.0;
    static constexpr double kInvitationLifetime = 86400;

    // Whether a message (from outside or stored) is fit for the mailbox: a known kind with every
    // field of its kind in the expected form. Missing viewed, items and stickied are filled in;
    // damaged rewards are dropped from its items. Every refusal is logged.
    static bool checkMessage(const platform::Value& message);

    // {message}: checked, then inserted (that very record) by the order above; raises
    // "evtMessageInserted". A message that fails the check, or a full mailbox, inserts nothing.
    void insertMessage(const platform::Value& args);
    // Messages from outside (the online world, a peer): each one through insertMessage; how many
    // were taken.
    size_t receiveMessages(const platform::Value& list);
    // {index}: the message at 1..length; nil (error line) for a missing or unusable position.
    platform::Value getMessage(const platform::Value& args) const;
    // {message}: the position of that very record; nil when absent.
    platform::Value findMessage(const platform::Value& args) const;
    void markMessageViewed(const platform::Value& args);
    // {index, expired}: expired first raises "evtMultiplayerInviteExpired".
    void deleteMessage(const platform::Value& args);
    // An unread message that has not expired.
    bool hasUnreadMessage() const;
    void generateNewsMessage(const platform::Value& args);
    // {egg, username, multiplayerId, activityFeed, currentUser, timeDiff}: an invitation to share
    // an egg, from the online world; every field is checked.
    void generateInvitation(const platform::Value& args);
    // The text keys of the notes the game writes itself (transfer, referral intro, golden egg).
    static std::vector<std::string> noteKeys();
    void generateTransferMail();
    void generateReferralIntroMail();
    void generateGoldenEggReferralMail();
    // At most one creature letter per call, from a creature away in its homeland.
    void updateCreatureMessages();
    // {creature}: an encyclopaedia entry {instanceid, name, personality}.
    void generateCreatureMessage(const platform::Value& args);

    // ---- Owned products ----
    platform::Value getPurchase(const std::string& productId) const;
    // Records the product (and saves 100 ms later); false when it is already recorded or no id.
    bool addPurchased(const std::string& productId);
    bool hasPurchased() const;

    // ---- Houses ----
    std::string getHouseType() const;
    void setHouseType(const std::string& type);
    void setHouse(const std::shared_ptr<modelHouse>& house);
    // The first house of `houses` whose loaded model (the egg manager's) has the current house
    // type; nullptr when none has.
    std::shared_ptr<modelHouse> getHouseData() const;
    void removeHouse(const std::string& houseId);
    // Before the egg manager loads the user's houses from the session's house map (id -> house
    // record): a house for every owned house product without one of its type (at the front; an
    // "expanded" house at the end), then one for every premade type in season that the list
    // lacks (at the front). New records go into the map.
    void preMadeAndPurchasedHouseScan(const platform::Value& houseMap);

    // ---- Baskets ----
    platform::Value getBaskets() const;
    void unlockBasket(double basket);
    void lockBasket(double basket);
    bool isBasketGilded(double basket) const;
    void gildBasket(double basket);

    // ---- Backyard ----
    // No argument: the list of yards; a yard number 1..n: that yard; otherwise nil. Without a
    // record a single placeholder yard.
    platform::Value getBackyard(const platform::Value& yard = {}) const;
    void addBackyard();
    // A creature object (a map with `critter` true and its record under `data`) or a creature
    // record: added to its `yard` unless a yard already holds its egg id.
    void addCritter(const platform::Value& creature);
    void removeCritterByEggId(const std::string& eggId);
    platform::Value getReleasedCritters() const;
    void critterReturned(const std::string& eggId);

    // ---- Eggs ----
    // The egg manager's models of the ids in `eggs`, in order; ids without a model are passed over.
    std::vector<std::shared_ptr<modelEgg>> getEggs() const;
    size_t numEggs() const;

    // ---- Stickers ----
    // Number of stickers collected and not yet placed (state 2).
    size_t numUnstuckStickers() const;
    // {eggtype, personality ("egg" when absent)}: the state 1..3, nil when never set.
    platform::Value getStickerState(const platform::Value& which) const;
    // Stores the state (1 found, 2 collected, 3 placed) and raises "evtStickerState"; 2 and 3 also
    // move the sticker tracker's count and the scrapbook's attention icon.
    void setStickerState(const platform::Value& which, const platform::Value& state);

private:
    std::shared_ptr<comps::dbmanager> itemDb() const;
    // The record's list (or map) under the key; a missing or damaged one is replaced by a fresh one.
    platform::Value list(const char* key);
    platform::Value map(const char* key);
    platform::Value findEntry(const std::string& id) const;
    void removeEntry(const platform::Value& entry);
    // The user the session names (the session's user model), this one when there is none.
    modelUser& sessionUser();
    void giveReward(const platform::Value& reward);
    // The HOUSE product: the first of the egg manager's houses whose price is the product.
    void giveHouse(const std::string& productId);
    // Repairs the parts of a loaded record these operations rely on (lists that are no lists,
    // entries of the wrong kind, negative counts), logging what it mends.
    void repairRecord(const platform::Value& record);
    // The mailbox and the online-world parts of a loaded record.
    void repairSocial(const platform::Value& record);
    // Inserts a checked message (the insertion order).
    void placeMessage(const platform::Value& message);
};

}  // namespace data::models
