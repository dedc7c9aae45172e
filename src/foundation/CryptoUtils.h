#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Cryptographic helpers of the client. All functions are static.
class CryptoUtils {
public:
    // Raised for every input that cannot be decrypted: bad Base64, an IV that is not 16 bytes,
    // a ciphertext that is not whole blocks, bad padding, or a key that is not 32 bytes.
    class DecryptError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The lowercase hexadecimal MD5 digest of the text's UTF-8 bytes: the only form in which a
    // password leaves the client ("account_key").
    static QString generateMd5(const QString& text);

    // AES-256-CBC with PKCS#7 padding under the configuration key shared with the backend
    // (AppSettings::configKey()). Both arguments are Base64 texts as received. The plain bytes
    // are read as UTF-8; malformed sequences become U+FFFD instead of failing.
    static QString decryptAES(QString encrypted, QString iv);

    // The same on raw bytes: Base64 in, plain bytes out (not yet read as UTF-8), explicit key.
    static QByteArray decryptAESBytes(const QByteArray& encryptedBase64, const QByteArray& ivBase64,
                                      const QByteArray& key);
};
