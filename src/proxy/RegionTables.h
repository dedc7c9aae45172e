#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The region tables shared by the node list digest and the screens that show regions.
// Codes are upper-case two-letter codes and matching is case-sensitive.
namespace RegionTables {

// Chinese display name of a region code, or the code itself when it has no entry.
QString displayName(const QString& code);
bool hasName(const QString& code);
int nameCount();

// Position of a code in the region order. The order list names JP and SG twice; the later
// position counts, so both sort after NZ. Codes outside the list have no rank.
std::optional<int> rank(const QString& code);
const QStringList& rankOrder(); // the order list as written, duplicates included

// Used in this order (not sorted) when a configuration yields no region outbounds.
const QStringList& fallbackOutbounds();

// The node page's own display order (separate from the rank above) and a code's place in it.
const QStringList& pageOrder();
std::optional<int> pageRank(const QString& code);

// The region code of an outbound tag: the part before its first "-", or the whole tag.
QString codeOf(const QString& tag);

} // namespace RegionTables
