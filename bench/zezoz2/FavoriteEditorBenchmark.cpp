// Opening the favorite editor on 3000 sites x 16 cameras (the site tree and the 64-slot list filled)
// beside a batch-filled QStandardItemModel of the same 51,000 items shown in a QTreeView, interleaved.
// Prints both sides' times, their ratio and the machine's load; fails below a ratio of 0.7.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <filesystem>

#include "bench/support/LoadAverage.h"
#include "../support/MedianRates.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "uikit/ControlClasses.h"
#include "zezoz2/dialogs/favorites/FavoriteGroupSetupDialog.h"

using namespace platform::ui;

namespace {
constexpr int32_t kSites = 3000;
constexpr int64_t kItems = kSites * (1 + Site::kCameras);

// Each round makes the editor modeless, which fills it as the modal one does, and destroys it.
void editorPath(benchmark::State& state) {
    Favorite favorite;
    for (auto _ : state) {
        FavoriteGroupSetupDialog dialog(favorite, true);
        dialog.create(FavoriteGroupSetupDialog::kTemplateId);
        benchmark::DoNotOptimize(dialog.siteTree().getCount());
        dialog.destroyWindow();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The plain way: every site and its cameras made into items, the cameras appended to their site in one
// call and the sites to the model in one call, the model then shown in a bare QTreeView, with no sorting or
// records.
void plainTree(benchmark::State& state) {
    SiteContainer& sites = *SiteContainer::getInstance();
    for (auto _ : state) {
        QStandardItemModel model;
        QList<QStandardItem*> siteItems;
        siteItems.reserve(kSites);
        for (const auto& [id, site] : sites.records()) {
            auto* item = new QStandardItem(QString::fromStdString(site->getName()));
            QList<QStandardItem*> cameras;
            cameras.reserve(Site::kCameras);
            for (int32_t camera = 0; camera < Site::kCameras; ++camera) {
                cameras.append(new QStandardItem(QString::fromStdString(site->getCameraTitle(camera))));
            }
            item->appendRows(cameras);
            siteItems.append(item);
        }
        model.invisibleRootItem()->appendRows(siteItems);
        QTreeView tree;
        tree.setModel(&model);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void fillTable(const std::string& path) {
    SiteContainer& sites = *SiteContainer::getInstance();
    sites.open(path, false);
    FavoriteContainer::getInstance()->open(path);
    GroupContainer::getInstance(1)->open(path);
    for (int32_t i = 0; i < kSites; ++i) {
        auto site = std::make_unique<Site>();
        site->setName("Site " + std::to_string((i * 7919) % kSites));
        site->setAddress("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        site->setCameraCount(Site::kCameras);
        sites.add(site);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication application(argc, argv);
    TempDir folder;
    std::filesystem::copy(std::filesystem::path(DVR_BIN_DIR) / "lnf", folder.file("lnf"),
                          std::filesystem::copy_options::recursive);
    OemFactory factory;
    OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(folder.file("lnf/zezoz2")));
    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
    LanguageIdentifier::getInstance()->setLanguage(1033);
    registerControlClasses();
    fillTable(folder.file("app.db"));

    benchmark::RegisterBenchmark("editor", editorPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain", plainTree)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["editor"], plain = reporter.rates["plain"];
    const double ratio = plain > 0 ? ours / plain : 0.0;
    std::printf("editor %.1f ms (%.0f items/s), batch model in a QTreeView %.1f ms (%.0f items/s): ratio %.3f "
                "(target >= 0.7); load %s\n",
                ours > 0 ? 1000.0 * kItems / ours : 0.0, ours, plain > 0 ? 1000.0 * kItems / plain : 0.0, plain,
                ratio, benchsupport::loadAverage().c_str());
    SiteContainer::getInstance()->close();
    FavoriteContainer::getInstance()->close();
    GroupContainer::getInstance(1)->close();
    LanguageIdentifier::getInstance()->clear();
    OemIdentifier::getInstance()->release();
    return ratio >= 0.7 ? 0 : 1;
}
