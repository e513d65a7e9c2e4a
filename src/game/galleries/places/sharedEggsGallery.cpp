/*
 * Registers gallery rows that each open one download popup in a fixed situation. Rows that show a
 * download at work first call sample, which puts a scripted downloader on the app, and only then
 * create the popup, so the popup meets it from the start. The rows that show just an amount push
 * the numbers straight into the popup's state. The scripted downloader stays on the app after the
 * row has run.
 */
#include "game/galleries/places/sharedEggsGallery.h"

#include "game/context.h"
#include "game/popups/backgrounddownload.h"
#include "game/popups/downloadassets.h"
#include "game/popups/storydownload.h"
#include "game/util/assetsScripted.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::sharedEggsGallery {

using platform::tbl;
using platform::Value;

namespace {

// A scripted downloader with two packages that takes its time, for the rows only.
std::shared_ptr<util::ScriptedAssetDownloader> sample(int steps, std::optional<util::ScriptedAssetDownloader::Fault> fault = {}) {
    // Sizes are in bytes: 24 and 16 megabytes, together the 40 that the background rows use as
    // their total.
    auto d = util::ScriptedAssetDownloader::create({{"eggs.zip", 24 * 1048576.0}, {"rooms.zip", 16 * 1048576.0}});
    d->progressSteps = steps;
    d->fault = fault;
    if (auto app = game::context()) app->assets = d;
    return d;
}

// The background download's popup at an amount out of a total (bytes).
void backgroundAt(double transferred, double available) {
    auto p = popups::backgrounddownload::create(tbl());
    if (auto s = popups::backgrounddownload::stateOf(p)) s->setProgress(tbl({{"transferred", transferred}, {"available", available}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "asset update", [] {
        sample(4000);
        popups::downloadassets::create(tbl());
    });
    vDevGallery::addRow(kPage, "asset update failing", [] {
        // Three steps instead of 4000, so the drive-full result does not keep the viewer waiting.
        sample(3, util::ScriptedAssetDownloader::Fault{"download", 2, util::AssetDownloader::kAssetResultDriveFull});
        popups::downloadassets::create(tbl());
    });
    vDevGallery::addRow(kPage, "background download", [] {
        sample(4000);
        // 9 of 40 megabytes is 22.5 percent of the total.
        backgroundAt(9 * 1048576.0, 40 * 1048576.0);
    });
    // A package under a megabyte: its sizes in kilobytes.
    vDevGallery::addRow(kPage, "small download", [] { backgroundAt(200 * 1024.0, 500 * 1024.0); });
    vDevGallery::addRow(kPage, "background complete", [] { backgroundAt(40 * 1048576.0, 40 * 1048576.0); });
    vDevGallery::addRow(kPage, "story download", [] {
        sample(4000);
        popups::storydownload::create(tbl());
    });
    vDevGallery::addRow(kPage, "story only", [] { popups::storydownload::create(tbl({{"skipDownload", true}})); });
}

}  // namespace game::views::sharedEggsGallery
