// SiteTreeBox::reload of 3000 sites x 16 cameras (51,000 items) beside a batch-filled QStandardItemModel of
// the same texts and images in the same shape shown in a QTreeView, interleaved; then the search filter over
// the full table. Prints both sides' times, their ratio and the machine's load; fails when our time is more
// than 1.3 times theirs or a filter takes more than 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/support/LoadAverage.h"
#include "../support/MedianRates.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "uikit/ControlClasses.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"

using namespace platform::ui;

namespace {
constexpr int32_t kSites = 3000;
constexpr int64_t kItems = kSites * (1 + Site::kCameras);

class Host : public SiteTreeBox::Host {
public:
    int32_t treeMode() const override { return 0; }
    void editSite() override {}
    void removeSite() override {}
    void editGroup(int32_t) override {}
    void removeGroup(int32_t) override {}
};

// The window the trees sit in; it lives in main, inside the application's life.
CWnd* parent = nullptr;

CWnd* parentWindow() {
    return parent;
}

void reloadPath(benchmark::State& state) {
    Host host;
    SiteTreeBox tree(host);
    tree.create(0, 0, 220, 580, parentWindow(), SiteTreeBox::kControlId, LnfAttributes(), nullptr, nullptr);
    for (auto _ : state) {
        tree.reload();
        benchmark::DoNotOptimize(tree.getCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The plain way: every site read from the table and made into an item with its cameras below it, its text
// and titles as they are, the cameras appended to their site in one call and the sites to the model in one
// call, the model shown in a bare QTreeView, with no sorting, nodes or locks.
void plainTree(benchmark::State& state) {
    SiteContainer& sites = *SiteContainer::getInstance();
    QTreeView tree;
    const QIcon siteImage(QPixmap(16, 16)), cameraImage(QPixmap(16, 16));
    for (auto _ : state) {
        QStandardItemModel model;
        QList<QStandardItem*> siteItems;
        siteItems.reserve(kSites);
        for (const auto& [id, site] : sites.records()) {
            auto* item = new QStandardItem(
                siteImage, QString::fromStdString(std::string(site->getName()) + " (" + site->getAddress() + ")"));
            QList<QStandardItem*> cameras;
            cameras.reserve(Site::kCameras);
            for (int32_t camera = 0; camera < Site::kCameras; ++camera) {
                cameras.append(new QStandardItem(cameraImage, QString::fromStdString(site->getCameraTitle(camera))));
            }
            item->appendRows(cameras);
            siteItems.append(item);
        }
        model.invisibleRootItem()->appendRows(siteItems);
        tree.setModel(&model);
        benchmark::DoNotOptimize(model.rowCount());
        tree.setModel(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Two texts in turn, each matching a tenth of the sites (the same text twice would do nothing).
void filterPath(benchmark::State& state) {
    Host host;
    SiteTreeBox tree(host);
    tree.create(0, 0, 220, 580, parentWindow(), SiteTreeBox::kControlId, LnfAttributes(), nullptr, nullptr);
    tree.reload();
    bool first = true;
    for (auto _ : state) {
        tree.filterSites(first ? L"e 1" : L"e 2");
        first = !first;
        benchmark::DoNotOptimize(tree.getCount());
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}

void fillTable(const std::string& path) {
    SiteContainer& sites = *SiteContainer::getInstance();
    sites.open(path, false);
    GroupContainer::getInstance(0)->open(path);
    for (int32_t i = 0; i < kSites; ++i) {
        auto site = std::make_unique<Site>();
        site->setName("Site " + std::to_string((i * 7919) % kSites));
        site->setAddress("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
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
    registerControlClasses();
    CWnd window;
    window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 600), nullptr, 0);
    parent = &window;
    fillTable(folder.file("app.db"));

    benchmark::RegisterBenchmark("reload", reloadPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain", plainTree)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter", filterPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["reload"], plain = reporter.rates["plain"];
    const double filter = reporter.rates["filter"];
    const double ratio = ours > 0 ? plain / ours : 0.0;
    const double filterMs = filter > 0 ? 1000.0 * kSites / filter : 0.0;
    std::printf("reload %.1f ms (%.0f items/s), batch model in a QTreeView %.1f ms (%.0f items/s): time ratio %.3f "
                "(target <= 1.3); filter %.1f ms over %d sites (target <= 30); load %s\n",
                ours > 0 ? 1000.0 * kItems / ours : 0.0, ours, plain > 0 ? 1000.0 * kItems / plain : 0.0, plain,
                ratio, filterMs, kSites, benchsupport::loadAverage().c_str());
    SiteContainer::getInstance()->close();
    GroupContainer::getInstance(0)->close();
    OemIdentifier::getInstance()->release();
    return ours > 0 && ratio <= 1.3 && filter > 0 && filterMs <= 30.0 ? 0 : 1;
}
