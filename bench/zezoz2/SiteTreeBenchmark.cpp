// SiteTreeBox::reload of 3000 sites x 16 cameras (51,000 items) beside a bare tree control filled with the
// same texts and images in the same shape, interleaved; then the search filter over the full table.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "../support/MedianRates.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "uikit/ControlClasses.h"
#include "zezoz2/SiteTreeBox.h"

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

CWnd* parentWindow() {
    static CWnd window;
    if (!window.getSafeHwnd()) {
        window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 600), nullptr, 0);
    }
    return &window;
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

// The plain way: the same items inserted last under their parents, sorted names in hand.
void plainTree(benchmark::State& state) {
    std::vector<std::wstring> names;
    std::vector<std::vector<std::wstring>> titles;
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        for (const auto& [id, site] : sites.records()) {
            names.push_back(platform::sys::ansiToWide(site->getName()) + L" (" +
                            platform::sys::ansiToWide(site->getAddress()) + L")");
            titles.emplace_back();
            for (int32_t camera = 0; camera < Site::kCameras; ++camera) {
                titles.back().push_back(platform::sys::ansiToWide(site->getCameraTitle(camera)));
            }
        }
    }
    CTreeCtrl tree;
    tree.create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 580), parentWindow(), 2399);
    for (auto _ : state) {
        tree.deleteAllItems();
        for (size_t i = 0; i < names.size(); ++i) {
            const HTREEITEM site = tree.insertItem(names[i], 4, 4, TVI_ROOT, TVI_LAST);
            for (const std::wstring& title : titles[i]) {
                tree.insertItem(title, 8, 8, site, TVI_LAST);
            }
        }
        benchmark::DoNotOptimize(tree.getCount());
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
    fillTable(folder.file("app.db"));

    benchmark::RegisterBenchmark("reload", reloadPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain", plainTree)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter", filterPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["reload"], plain = reporter.rates["plain"];
    std::printf("reload %.0f items/s, plain tree %.0f items/s: ratio %.3f (target <= 1.3); filter %.1f ms over %d "
                "sites\n",
                ours, plain, ours > 0 ? plain / ours : 0.0, reporter.rates["filter"] > 0 ? 1000.0 * kSites / reporter.rates["filter"] : 0.0,
                kSites);
    SiteContainer::getInstance()->close();
    GroupContainer::getInstance(0)->close();
    OemIdentifier::getInstance()->release();
    return 0;
}
