/*
 * Decrypts Base64-wrapped AES-256-CBC text through OpenSSL and hashes text with MD5. decryptAES
 * supplies the configured key and reads the result as UTF-8, while decryptAESBytes checks the
 * sizes of key, IV and ciphertext before it sets up the cipher. strictBase64 vets both texts
 * before OpenSSL decodes them. A failed check throws DecryptError, so partly decrypted bytes are
 * not returned.
 */
#include "CryptoUtils.h"

#include "AppSettings.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

constexpr int kBlock = 16;
constexpr int kKeyBytes = 32;

// Computed at compile time; indexing by uchar keeps a negative char from reaching outside the
// table.
constexpr std::array<bool, 256> base64Alphabet() {
    std::array<bool, 256> valid{};
    for (char c = 'A'; c <= 'Z'; ++c) valid[uchar(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c) valid[uchar(c)] = true;
    for (char c = '0'; c <= '9'; ++c) valid[uchar(c)] = true;
    valid[uchar('+')] = valid[uchar('/')] = true;
    return valid;
}

// Strict Base64: the standard alphabet only, "=" solely as the final padding (which may also be
// left out), no whitespace. OpenSSL decodes once the text has passed; on configuration-sized
// input that is several times faster than QByteArray's decoder.
QByteArray strictBase64(const QByteArray& text, const char* what) {
    static constexpr std::array<bool, 256> alphabet = base64Alphabet();
    const auto invalid = [what] { return CryptoUtils::DecryptError(std::string(what) + " is not valid Base64"); };
    const qsizetype size = text.size();
    qsizetype padding = 0;
    while (padding < 2 && padding < size && text[size - 1 - padding] == '=') ++padding;
    const qsizetype body = size - padding;
    for (qsizetype i = 0; i < body; ++i)
        if (!alphabet[uchar(text[i])]) throw invalid();
    const qsizetype tail = body % 4; // characters of the last, incomplete group
    // One leftover character carries 6 bits, too few for a byte. Padding, when present, must
    // complete the group: "QQ==" has tail 2 and padding 2, while "QQ=" adds up to only 3 and is
    // refused.
    if (tail == 1 || (padding > 0 && tail + padding != 4)) throw invalid();

    QByteArray padded;
    const QByteArray* input = &text;
    // EVP_DecodeBlock takes whole groups of four, so omitted padding is put back: "QQ" becomes
    // "QQ==".
    if (padding == 0 && tail > 0) {
        padded = text + QByteArray(4 - tail, '=');
        input = &padded;
    }
    const qsizetype groups = input->size() / 4;
    QByteArray decoded(groups * 3, Qt::Uninitialized);
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                        reinterpret_cast<const unsigned char*>(input->constData()), int(input->size()));
    if (written < 0) throw invalid();
    // "QQ==" decodes to 3 bytes; its tail of 2 takes off 2 and leaves the one real byte.
    decoded.truncate(written - (tail == 0 ? 0 : 4 - tail)); // OpenSSL counts padding as zero bytes
    return decoded;
}

} // namespace

QByteArray CryptoUtils::decryptAESBytes(const QByteArray& encryptedBase64, const QByteArray& ivBase64,
                                       const QByteArray& key) {
    if (key.size() != kKeyBytes) throw DecryptError("configuration key is not 32 bytes");
    const QByteArray iv = strictBase64(ivBase64, "iv");
    if (iv.size() != kBlock) throw DecryptError("iv is not 16 bytes");
    const QByteArray cipher = strictBase64(encryptedBase64, "ciphertext");
    // PKCS#7 adds at least one byte, so even an empty plaintext encrypts to one full block.
    if (cipher.isEmpty() || cipher.size() % kBlock != 0)
        throw DecryptError("ciphertext length is not a positive multiple of 16");

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) throw DecryptError("cipher context unavailable");
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v) != 1)
        throw DecryptError("cipher initialisation failed");

    // The extra block is the headroom OpenSSL asks for on top of the input length.
    QByteArray plain(cipher.size() + kBlock, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) != 1)
        throw DecryptError("decryption failed");
    // The last block is held back until the final call, which checks and strips the padding: 32
    // cipher bytes give 16 from the update and 0 to 15 here.
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &tail) != 1) throw DecryptError("bad padding");
    plain.truncate(written + tail);
    return plain;
}

// The key is measured after conversion to UTF-8, so its required 32 counts bytes, not characters.
QString CryptoUtils::decryptAES(QString encrypted, QString iv) {
    const QByteArray plain =
        decryptAESBytes(encrypted.toLatin1(), iv.toLatin1(), AppSettings::configKey().toUtf8());
    return QString::fromUtf8(plain); // lossy: malformed sequences become U+FFFD
}

QString CryptoUtils::generateMd5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
