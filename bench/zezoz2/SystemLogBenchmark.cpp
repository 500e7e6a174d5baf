// SystemLogDialog's Reload (the copy of 10,000 entries under the logger's lock and the first page) and one
// turn to the next page, 2000 rows into the list, beside a plain QTreeWidget cleared and filled with the
// same 2 x 1000 rows of texts made beforehand, interleaved.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "../support/MedianRates.h"
#include "appdata/Database.h"
#include "appdata/SystemLogger.h"
#include "appdata/Transaction.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messages.h"
#include "support/TempDir.h"
#include "uikit/ControlClasses.h"
#include "zezoz2/dialogs/logs/SystemLogDialog.h"

using namespace platform::ui;

namespace {
// The row count below needs two full pages in the log; at 1000 rows a page these entries make ten.
constexpr int32_t kEntries = 10000;
constexpr int64_t kRowsPerRound = 2 * SystemLogDialog::kPageSize;

// Calls the dialog's window procedure directly, with no message queue between, so the handler's
// own work falls inside the timed round. The control id goes in the low 16 bits, the notification
// code in the high ones.
void press(SystemLogDialog& dialog, uint32_t id) {
    dialog.windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0);
}

// The dialog is created before the loop and destroyed after it, so neither is timed. Each round
// starts with Reload, which puts the list back on the first page; otherwise the second press would
// walk on through older pages.
void viewerPath(benchmark::State& state) {
    SystemLogDialog dialog;
    dialog.create(SystemLogDialog::kTemplateId, nullptr);
    for (auto _ : state) {
        press(dialog, SystemLogDialog::kReloadButton);
        press(dialog, SystemLogDialog::kBackwardButton);
        benchmark::DoNotOptimize(static_cast<CListCtrl*>(dialog.getDlgItem(SystemLogDialog::kList))->getItemCount());
    }
    dialog.destroyWindow();
    state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

// The two pages' rows as the viewer shows them, newest first.
std::vector<QStringList> pageRows() {
    SystemLogDialog dialog;
    dialog.create(SystemLogDialog::kTemplateId, nullptr);
    std::vector<QStringList> rows;
    // The page is read before the button is pressed, so the first pass takes the page the dialog
    // opens on and the second the one after it.
    for (int page = 0; page < 2; ++page) {
        auto& list = *static_cast<CListCtrl*>(dialog.getDlgItem(SystemLogDialog::kList));
        for (int row = 0; row < list.getItemCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < 4; ++column) {
                texts << QString::fromStdWString(list.getItemText(row, column));
            }
            rows.push_back(texts);
        }
        press(dialog, SystemLogDialog::kBackwardButton);
    }
    dialog.destroyWindow();
    return rows;
}

void plainPath(benchmark::State& state) {
    const std::vector<QStringList> rows = pageRows();
    QTreeWidget tree;
    tree.setColumnCount(4);
    tree.setRootIsDecorated(false);
    tree.resize(800, 530);
    tree.show();
    for (auto _ : state) {
        // With 2000 rows, first is 0 and then 1000, one pass per page. The inner test against
        // rows.size() keeps a short last page from reading past the end.
        for (size_t first = 0; first < rows.size(); first += SystemLogDialog::kPageSize) {
            tree.clear();
            QList<QTreeWidgetItem*> items;
            for (size_t i = first; i < first + SystemLogDialog::kPageSize && i < rows.size(); ++i) {
                items.append(new QTreeWidgetItem(rows[i]));
            }
            // The tree takes ownership of the items here, and clear() deletes them in the next
            // pass.
            tree.addTopLevelItems(items);
        }
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

void fillLog(const std::string& path) {
    // Opened and closed first so that the log table exists for the INSERTs below and the logger is
    // closed while they run.
    SystemLogger::getInstance()->open(path);
    SystemLogger::getInstance()->close();
    {
        // The block ends the transaction, then the file, before the logger opens the path again.
        Database file;
        file.open(path, 0, false);
        Transaction transaction(file);
        for (int32_t i = 0; i < kEntries; ++i) {
            // Date and time are packed with 8 bits for each lower part: i = 29 gives 2 February
            // 2024, 05:29:29 and type 4. Days stay within 1 to 28, so they all exist in February.
            const std::string sql = "INSERT INTO log (level, date, time, type, message) VALUES (3, " +
                                    std::to_string((2024 << 16) | (2 << 8) | (1 + i % 28)) + ", " +
                                    std::to_string(((i % 24) << 16) | ((i % 60) << 8) | (i % 60)) + ", " +
                                    std::to_string(i % 2 ? 4 : 47) + ", 'operator " + std::to_string(i) + "');";
            file.execute(sql.c_str());
        }
        transaction.commit();
    }
    SystemLogger::getInstance()->open(path);
}
} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication application(argc, argv);
    registerControlClasses();
    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
    LanguageIdentifier::getInstance()->setLanguage(1033);
    TempDir folder;
    fillLog(folder.file("system.log"));

    benchmark::RegisterBenchmark("viewer", viewerPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain", plainPath)->Repetitions(9)->Unit(benchmark::kMillisecond);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["viewer"], plain = reporter.rates["plain"];
    std::printf("viewer %.0f rows/s, plain tree %.0f rows/s: ratio %.3f (target >= 0.5)\n", ours, plain,
                plain > 0 ? ours / plain : 0.0);
    SystemLogger::getInstance()->close();
    return 0;
}
