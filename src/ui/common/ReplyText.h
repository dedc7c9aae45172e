#pragma once

#include "BaseResponse.h"

#include <QString>

// What the user is told of a backend call that was refused or failed: the backend's own
// message, or else a fixed text that says which of the two it was.
namespace ReplyText {

inline const QString kRefused = QStringLiteral("请求失败，请稍后重试");
inline const QString kNetworkFailure = QStringLiteral("网络异常，请稍后重试");

QString of(const BaseResponse& reply);

} // namespace ReplyText
