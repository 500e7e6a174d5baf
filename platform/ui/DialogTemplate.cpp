/*
 * Keeps the dialog templates in one table under a mutex, so threads can add and look up at the
 * same time. A lookup hands out a copy, which stays as it is when the template is replaced later.
 */
#include "platform/ui/DialogTemplate.h"

#include <map>
#include <mutex>

namespace platform::ui {
namespace {
struct TemplateTable {
    std::mutex mutex;
    std::map<uint32_t, DialogTemplate> templates;
};

TemplateTable& templateTable() {
    // Made on first use, so templates can be added during static initialisation.
    static TemplateTable table;
    return table;
}
} // namespace

void DialogTemplates::add(uint32_t id, DialogTemplate dialog) {
    TemplateTable& table = templateTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.templates[id] = std::move(dialog);
}

std::optional<DialogTemplate> DialogTemplates::find(uint32_t id) {
    TemplateTable& table = templateTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    const auto found = table.templates.find(id);
    if (found == table.templates.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace platform::ui
