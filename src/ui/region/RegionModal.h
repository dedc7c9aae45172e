#pragma once

#include "RegionModel.h"

#include <QString>

#include <functional>

// The region picker's dialog. It stores nothing: every choice, also of the region already
// selected, goes to the opener's callback; the close button goes nowhere.
namespace RegionModal {

inline const QString kKind = QStringLiteral("RegionModal");

// Opens the picker over the current screen with `region` selected and returns at once (the
// dialog's id).
int show(std::function<void(const RegionModel&)> onChanged, const RegionModel& region);
// Hands a choice made in dialog `id` to its opener; the dialog closes afterwards.
void deliver(int id, const RegionModel& region);

} // namespace RegionModal
