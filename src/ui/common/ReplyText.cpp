/*
 * The reply's own message wins; its code only picks the fallback.
 */
#include "ReplyText.h"

namespace ReplyText {

QString of(const BaseResponse& reply) {
    if (!reply.message.isEmpty()) return reply.message;
    return reply.code == BaseResponse::kFailureCode ? kNetworkFailure : kRefused;
}

} // namespace ReplyText
