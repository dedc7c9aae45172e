#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

// The region class of the user: mainland China ("CN") or not ("OTHER"). It selects which
// configuration the backend serves and which cache slot holds it.
namespace RegionDecision {

// True for mainland China. The first call decides from the public IP's country and the
// account's origin and stores "CN" or "OTHER"; later calls answer from the stored class
// without network access. Never raises; a failed decision counts as "OTHER".
QCoro::Task<bool> isFromCN();

// Where the signed-in account's origin ("source") comes from. The session lives beside this
// layer, so the composition root sets this at start-up; until then the origin is "".
void setAccountSource(std::function<QString()> source);

} // namespace RegionDecision
