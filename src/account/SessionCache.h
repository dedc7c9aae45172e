#pragma once

#include "LoginInfo.h"

#include <QString>

#include <QCoroTask>

// The session's own preference keys. They belong to the CacheUtils accessors, but the session
// record and the credential store sit above the preference store, so they live here.
namespace CacheUtils {

// The stored session ("token_info") and the user identifier of the last sign-in ("sub_uuid").
// The session token itself rests in the platform credential store when one answers; only
// where none does is it kept in "token_info", in a preference file readable by its owner only.
QCoro::Task<bool> cacheLoginInfo(LoginInfo info);
// The stored session, or the default record when there is none; its token is empty when it
// rests in the credential store; `tokenInVault`, when given, says whether it does (the caller then
// asks TokenVault::load). Throws when "token_info" is not a JSON object or holds members of the
// wrong type. The caller awaits at once, so the flag outlives the call.
QCoro::Task<LoginInfo> getLoginInfo(bool* tokenInVault = nullptr);
QCoro::Task<bool> cacheUUID(QString uuid);

} // namespace CacheUtils
