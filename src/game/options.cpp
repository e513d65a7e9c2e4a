// The options each factory accepts, one declaration each: its name (a module path, "effect.NAME"
// for the display effects, "verb.NAME" for the tutorial's verbs, "emitter"), its options
// with their kinds and defaults (platform/core/seams.h gives the form; `+set` takes another set's
// options). Debug and test builds refuse an options table naming an option its factory does not
// declare, and a read of one (docs/ARCHITECTURE.md "Declared seams"). A factory that reads a new
// option gets it here in the same change.

#include "game/declarations.h"

#include "platform/core/seams.h"

namespace game {

#if HW_SEAM_CHECKS
// Registers the whole table once. The function-local static runs its initializer on the first
// call, and later calls find it set and pass the table over, so calling this from several places
// costs nothing and declares nothing twice. The initializer is also what makes the registration
// happen: the bool itself is never read, and the void cast at the end only keeps the compiler from
// warning about it. The first argument gives the path of this source file along with the table.
// This body is built only where HW_SEAM_CHECKS is on.
void declareOptions() {
    // Shared sets chain: parts.partfood takes particle.bounded, which takes particle, which takes
    // display, so it accepts imgs, left, vx and parent alike. An option added to display therefore
    // reaches views, dialogs and particles at once, while one meant for a single factory belongs
    // in that factory's own entry. An entry may repeat a name from its set to give it a default:
    // effect.enlarge restates xScale with 1.4, where effect leaves it without one. Each set named
    // after a plus sign has its own entry above its first use, so renaming a set means changing
    // every entry that takes it.
    static const bool declared = platform::seams::declareOptions("game/options.cpp", {
        {"display", "parent?:obj(group) x?:num y?:num z?:num friction?:any bounce?:any scale?:num visible?:any alpha?:any rotation?:any"},
        {"particle", "+display pargs?:table vx?:any vy?:any vz?:any gx?:num gy?:num gz?:num target?:table alphaRate?:any alphaDie?:any rotRate?:any scaleRate?:any scaleSlow?:any velRate?:any dampening?:any timek?:num gravity?:any rot?:list"},
        {"particle.bounded", "+particle left?:any right?:any up?:any down?:any vpad?:any hpad?:any ignoreTop?:any ignoreLeft?:any ignoreRight?:any ignoreDown?:any parentOffset?:any"},
        {"dialog", "+display callback?:fn fn?:any gy?:num gx?:num"},
        {"view", "+display fromView?:text noCollapse?:bool"},
        {"effect", "object?:obj group?:text subgroup?:text parentGroup?:any norestore?:bool xScale?:num yScale?:num"},
        {"com.qorvath.qvl1000.transitions.qvTransitionBase", "+display vout?:obj vin?:text vinargs?:table"},
        {"com.vantorel.zariri.microgames.mgCleaning", "host?:obj(vGame) debug?:any room?:obj(svBathroom) selected?:obj(InventoryItem)"},
        {"com.vantorel.zariri.microgames.mgCombos", "host?:obj(vGame) debug?:bool room?:any"},
        {"com.vantorel.zariri.microgames.mgConsume", "host?:obj(vGame) debug?:any room?:obj(svBathroom) selected?:obj(InventoryItem)"},
        {"com.vantorel.zariri.microgames.mgPoke", "host?:obj(vGame) debug?:bool room?:any"},
        {"com.vantorel.zariri.microgames.mgReading", "host?:obj(vGame) debug?:any room?:obj(svPlayroom) selected?:obj(InventoryItem)"},
        {"com.vantorel.zariri.microgames.mgTickle2", "host?:obj(vGame) debug?:bool room?:any playmode?:any"},
        {"com.vantorel.zariri.views.svBathroom", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.svBedroom", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.svKitchen", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.svPlayroom", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.svSleepMinigame", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.svWardrobe", "+view host?:obj(vGame) roomKey?:text"},
        {"com.vantorel.zariri.views.vAdoption", "+view eggToBuy?:any isMultiplayer?:bool ownerList?:list friendToAdd?:any"},
        {"com.vantorel.zariri.views.vAdoptionPen", "+view eggType?:text=normal cost?:num=0 costType?:text=coins isMultiplayer?:any isReferral?:any ownerList?:any addUserNameToOwner?:any basketid?:any"},
        {"com.vantorel.zariri.views.vAvatarList", "+view backBtnCallBack?:fn viewTitle?:any scrollHeight?:any contextButtonFileName?:any contextButtonCallback?:any"},
        {"com.vantorel.zariri.views.vDevGallery", "+view page?:text"},
        {"com.vantorel.zariri.views.vEggLab", "+view eggtype?:any=normal"},
        {"com.vantorel.zariri.views.vGame", "+view firstRoom?:text hauntingAdoption?:bool debug?:any=true"},
        {"com.vantorel.zariri.views.vMultiplayerInvite", "+view gy?:any=0 gx?:any=0 target?:table displayreg?:any"},
        {"com.vantorel.zariri.views.vNestaraCentral", "+view register?:any noRegister?:any postRegistrationView?:text postRegistrationArgs?:table event?:text"},
        {"com.vantorel.zariri.views.vNestaraProfile", "+view"},
        {"com.vantorel.zariri.views.vNhood", "+view from?:any housetype?:any oldhousetype?:any"},
        {"com.vantorel.zariri.views.vNursery", "+view showreg?:any reviveMPEgg?:any ignoreRefAccept?:any acceptReferralEgg?:any endHaunting?:any buyBasket?:bool postBuyArgs?:any"},
        {"com.vantorel.zariri.views.vRainbowLake", "+view"},
        {"com.vantorel.zariri.views.vSplash", "+view"},
        {"com.vantorel.zariri.views.vTitle", "+view"},
        {"com.vantorel.zariri.views.vTutorialIntro", "+view"},
        {"dialogAdoptView", "+display eggtype?:text cost?:num=0 callback?:any fn?:any gy?:any=0 gx?:any=0 egg?:obj(adoptionactor)"},
        {"dialogCritterRelease", "+display critter?:obj(critter) callback?:any fn?:any gy?:any=0 gx?:any=0"},
        {"dialogCritterReleasing", "+display critter?:obj(critter) callback?:any fn?:any gy?:any=0 gx?:any=0"},
        {"dialogEggSelect", "+display callback?:any fn?:any gy?:any=0 gx?:any=0 egg?:obj(modelEgg) title?:text"},
        {"dialogGrow", "+display callback?:any fn?:any gy?:any=0 gx?:any=0 fromHouse?:bool egg?:obj(modelEgg) house?:any"},
        {"dialogRedeemCode", "+display fn?:any useCode?:text callback?:fn gy?:any=0 gx?:any=0"},
        {"dialogRedeemResult", "+display callback?:any fn?:any gy?:any=0 gx?:any=0 rewards?:list errors?:num=0"},
        {"dialogReportCard", "+display egg?:obj(modelEgg) callback?:any fn?:any gy?:any=0 gx?:any=0"},
        {"effect.shake", "+effect"},
        {"effect.singletap", "+effect"},
        {"effect.pinch", "+effect"},
        {"effect.swing", "+effect"},
        {"effect.glow", "+effect time?:num=400"},
        {"effect.brighten", "+effect time?:num=400 startExposure?:num=-2 endExposure?:num=1"},
        {"effect.enlarge", "+effect time?:num=300 xScale?:num=1.4 yScale?:num=1.4"},
        {"effect.bounce", "+effect time?:num"},
        {"effect.circle", "+effect target?:obj|table x?:num y?:num offsetx?:num offsety?:num angle?:num=0 radius?:num=100 direction?:num=1 time?:num=1999 xScale?:num=1 yScale?:num=1"},
        {"effect.doubletap", "+effect target?:obj|table x?:num y?:num loop?:bool xScale?:num=1 yScale?:num=1"},
        {"effect.linetrail", "+effect thickness?:num target?:obj|table parent?:obj maxlines?:num color?:list damping?:num alpha_decay?:num line_thickness_decay?:num line_damping_decay?:num line_alpha_decay?:num"},
        {"effect.simpletrail", "+effect dampening?:num thickness?:num target?:obj|table color?:list"},
        {"effect.follow", "+effect offsetx?:num offsety?:num totaltime?:num path?:any time?:num"},
        {"effect.hover", "+effect amplitude?:num=10 frequency?:num=4"},
        {"effect.pointto", "+effect x?:num y?:num target?:obj|table offsetx?:num offsety?:num angle?:num=0 radius?:num=100 offset?:any=50 time?:any=1999 yScale?:any=1 xScale?:any=1"},
        {"effect.pulow", "+effect startIntensity?:any=0 endIntensity?:any=1.2 time?:num=300 xScale?:num=1.4 yScale?:num=1.4"},
        {"effect.pulse", "+effect xScale?:num=2 yScale?:num=2 time?:any=300 numpulses?:any"},
        {"effect.sparkle", "+effect emittype?:num|text distance?:num emitregionwidth?:num emitregionheight?:num x1?:num y1?:num x2?:num y2?:num target?:obj|table rate?:num=12 rotatevel?:num=12 minlife?:any=1000 maxlife?:any=3000 minscale?:any=0.101 scalevariance?:any=0 maxscale?:any=1 maxscalevariance?:any=0.3 usetargetbounds?:bool cancelwhenfinished?:any usetrailmode?:any parent?:obj(group)"},
        {"effect.travel", "+effect x?:num y?:num target?:obj|table source?:any sourcex?:any sourcey?:any targetoffsetx?:num targetoffsety?:num sourceoffsetx?:num sourceoffsety?:num useTapAnimation?:any yScale?:any=1 xScale?:any=1 useLineTrail?:any time?:num=300 scale?:num"},
        {"emitter", "name?:text efn?:fn duration?:num count?:num rate?:num emitDie?:bool useTargetVelocity?:any offset?:list offMin?:list offMax?:list forMin?:list forMax?:list gMin?:list|bool gMax?:list|bool alpha?:any rot?:any scale?:num|list timek?:num target?:any x?:num y?:num z?:num maxpercycle?:any pargs?:table dampenMin?:any dampenMax?:any classes?:list|text|fn autostart?:bool countmin?:num countmax?:num offsetMin?:list offsetMax?:list"},
        {"fx.partrewardcoin", "+particle"},
        {"particles.bubbles", "+particle.bounded"},
        {"parts.parteggattribute", "+particle"},
        {"parts.partfood", "+particle.bounded imgs?:any"},
        {"parts.partspit", "+particle.bounded imgs?:any"},
        {"verb", "verb?:text delay?:num=0"},
        {"verb.applyEffect", "+verb effect:text object?:obj|table time?:num=0.3 duration?:num=2 brightness?:num=0.5 scale?:num=1.2 width?:num=64 color?:list"},
        {"verb.cancel", "+verb event:text"},
        {"verb.closePopup", "+verb"},
        {"verb.completeScript", "+verb script?:text"},
        {"verb.createItem", "+verb item:text|table"},
        {"verb.flip", "+verb object?:obj|table"},
        {"verb.floatingText", "+verb text:text time?:num=0.3 position?:table|obj target?:table|obj transition?:any font?:text fontSize?:num fontColor?:list"},
        {"verb.giveItem", "+verb item:text|table quantity?:num src?:text"},
        {"verb.hide", "+verb object?:obj|table time?:num=0.3"},
        {"verb.lockControls", "+verb exclude?:any"},
        {"verb.lookAt", "+verb egg?:obj target?:obj|table"},
        {"verb.mirror", "+verb object?:obj|table"},
        {"verb.move", "+verb object?:obj|table target?:table|obj offset?:table time?:num=0.3 transition?:any"},
        {"verb.openPopup", "+verb template?:text=Ok title?:text body?:text icon?:text id?:text closeOnRelease?:bool viewToOpen?:text pageToOpen?:text"},
        {"verb.playSound", "+verb sound:text"},
        {"verb.reset", "+verb event:text"},
        {"verb.resumeScript", "+verb script?:text"},
        {"verb.setSequence", "+verb object?:obj|table sequence:text"},
        {"verb.setSize", "+verb object:obj|table size:table|obj retainAspectRatio?:bool time?:num=0.3 transition?:any"},
        {"verb.setText", "+verb object?:obj|table text?:text fontSize?:num subFontSize?:num width?:num"},
        {"verb.setTipTarget", "+verb object?:obj|table target:obj|table"},
        {"verb.show", "+verb object?:obj|table position?:table|obj offset?:table time?:num=0.3"},
        {"verb.spawnWeatherEvent", "+verb event?:text"},
        {"verb.unlockControls", "+verb"},
        {"verb.wait", "+verb fn?:fn"},
        {"verb.showMrZaru", "+verb object?:obj|table position?:table|obj bubble?:any duration?:num sequence?:text text?:text textWithoutVideos?:text zaru?:any"},
        {"verb.hideMrZaru", "+verb"},
        {"verb.showRaVudezMailTruck", "+verb view?:obj|table"},
        {"tutorial.rule", "name:text event:text|list cancelEvent?:text|list action?:list finished?:list priority?:num script?:text"},
        {"tutorial.native", "native:text width?:num delay?:num rule?:text"},
        {"badge", "order:num icon:text rewards:list platformId?:table boxOffset?:table rule:text total:num event:text flag?:text flagEvent?:text tutorial?:bool view?:text"},
        {"pigwizard.visit", "name:text event:text wizard?:text blocking?:bool pageinfo?:list"}
    });
    (void)declared;
}
#else
// With the checks off the function still exists but does nothing, so callers need no condition of
// their own and the build carries none of the strings above. A misspelled or undeclared option is
// then not reported through this table; run a build with HW_SEAM_CHECKS on after changing a
// factory's options. Keep the signature the same in both branches, since callers compile against
// one declaration whichever is chosen.
void declareOptions() {}
#endif

}  // namespace game
