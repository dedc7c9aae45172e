#pragma once

#include "AppSettings.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace TestSupport {

// AES-256-CBC encryption as the backend does it, for building test answers. With `pad` false
// no PKCS#7 padding is added, so a whole-block plain text gives a ciphertext with bad padding.
inline QByteArray encryptConfig(const QByteArray& plain, const QByteArray& iv,
                                const QByteArray& key = AppSettings::configKey().toUtf8(), bool pad = true) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    return out;
}

} // namespace TestSupport
