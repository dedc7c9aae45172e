#include "RegionModal.h"

#include "Dialogs.h"
#include "ServiceRegistry.h"

#include <QHash>

#include <memory>

namespace RegionModal {

namespace {
// The callbacks of the open pickers, by dialog id; a picker's goes when it closes.
QHash<int, std::function<void(const RegionModel&)>>& openers() {
    static QHash<int, std::function<void(const RegionModel&)>> table;
    return table;
}
} // namespace

int show(std::function<void(const RegionModel&)> onChanged, const RegionModel& region) {
    Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
    const int id = dialogs->open(kKind, {{QStringLiteral("regionCode"), region.code}});
    openers().insert(id, std::move(onChanged));
    auto forget = std::make_shared<QMetaObject::Connection>();
    *forget = QObject::connect(dialogs, &Dialogs::closed, dialogs, [id, forget](int closedId) {
        if (closedId != id) return;
        openers().remove(id);
        QObject::disconnect(*forget);
    });
    return id;
}

void deliver(int id, const RegionModel& region) {
    // A copy: the callback may open another picker, which changes the table.
    const auto onChanged = openers().value(id);
    if (onChanged) onChanged(region);
}

} // namespace RegionModal
