/*
 * Encrypts small plaintexts with a test-side cipher, passes the Base64 text to the production
 * decryption and checks either the result or the kind of error. The first tests stay with
 * CryptoUtils: decoding to text, malformed input and strict Base64. The later ones go through
 * normaliseConfig, which decrypts, refuses what is not a JSON object of limited depth, and returns
 * compact JSON with the port moved. One fixed IV and the key from AppSettings are shared, so a
 * failing case points at the input it varies.
 */
#include "AppSettings.h"
#include "CryptoUtils.h"
#include "JsonText.h"
#include "ProxyNodeController.h"
#include "TestCipher.h"

#include <gtest/gtest.h>

namespace {

// Mind the order: this takes the key before the IV, encryptConfig takes the IV before the key.
// Both are QByteArray, so a swap would still compile. With pad off, the plaintext has to fill
// whole AES blocks by itself; the one caller that does so passes exactly 16 bytes.
QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv, bool pad = true) {
    return TestSupport::encryptConfig(plain, iv, key, pad);
}

// Sixteen bytes, the length of one AES block. 16 bytes encode to 24 Base64 characters ending in
// two padding characters, which the strictness cases below depend on.
const QByteArray kIv = QByteArray("0123456789abcdef");

QByteArray key() { return AppSettings::configKey().toUtf8(); }

QString normalised(const QByteArray& plain) {
    return ProxyNodeController::normaliseConfig(encrypt(plain, key(), kIv).toBase64(), kIv.toBase64(), key());
}

TEST(ConfigCrypto, DecryptsWithTheConfiguredKey) {
    const QByteArray plain = QByteArray("{\"name\":\"日本\"}");
    // No key is passed here, so a match shows that this function finds the configured key by
    // itself.
    EXPECT_EQ(CryptoUtils::decryptAES(QString::fromLatin1(encrypt(plain, key(), kIv).toBase64()),
                                     QString::fromLatin1(kIv.toBase64())),
              QString::fromUtf8(plain));
}

TEST(ConfigCrypto, InvalidUtf8DoesNotFailDecryption) {
    // The bytes FF and FE cannot occur in UTF-8. The second escape ends before the y because y is
    // not a hex digit; a letter from a to f in its place would be read as part of the escape.
    const QByteArray plain = QByteArray("{\"a\":\"x\xff\xfey\"}");
    const QString text = CryptoUtils::decryptAES(QString::fromLatin1(encrypt(plain, key(), kIv).toBase64()),
                                                QString::fromLatin1(kIv.toBase64()));
    EXPECT_TRUE(text.contains(QChar(0xFFFD)));
    // and the document is still usable: the replacement character is ordinary JSON text
    EXPECT_TRUE(normalised(plain).startsWith(QStringLiteral("{\"a\":\"x\uFFFD")));
}

// The byte fields hold Base64 already, so a case can damage the encoding itself and not just the
// bytes under it.
struct BadInput {
    const char* name;
    QByteArray encrypted; // Base64
    QByteArray iv;        // Base64
};

// GoogleTest finds this overload by argument lookup and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

std::vector<BadInput> badInputs() {
    const QByteArray good = encrypt("{\"a\":1}", AppSettings::configKey().toUtf8(), kIv);
    // With padding off, the last decrypted byte is the letter f, value 102. No padding length in a
    // 16-byte block can be that large, so the block decrypts but its padding is refused.
    const QByteArray unpadded = encrypt("0123456789abcdef", AppSettings::configKey().toUtf8(), kIv, false);
    return {
        {"BadBase64Ciphertext", good.toBase64().replace(2, 1, "*"), kIv.toBase64()},
        {"BadBase64Iv", good.toBase64(), "MDEyMzQ1Njc4OWFiY2Rl!"},
        {"FifteenByteIv", good.toBase64(), QByteArray("0123456789abcde").toBase64()},
        {"CiphertextNotWholeBlocks", good.left(good.size() - 1).toBase64(), kIv.toBase64()},
        {"EmptyCiphertext", QByteArray(), kIv.toBase64()},
        {"BadPadding", unpadded.toBase64(), kIv.toBase64()},
    };
}

class ConfigCryptoBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(ConfigCryptoBadInput, Raises) {
    const BadInput& c = GetParam();
    EXPECT_THROW(CryptoUtils::decryptAESBytes(c.encrypted, c.iv, key()), CryptoUtils::DecryptError);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigCryptoBadInput, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigCrypto, Base64IsStrict) {
    const QByteArray plain = "{\"k\":\"v\"}";
    const QByteArray cipher = encrypt(plain, key(), kIv).toBase64();
    const QByteArray iv = kIv.toBase64(); // 16 bytes: "...Zg==" (two padding characters)
    ASSERT_TRUE(iv.endsWith("=="));
    struct Case {
        const char* name;
        QByteArray encrypted;
        QByteArray iv;
        // True when decryption must give back the plaintext, false when it must raise. Padding may
        // be complete or absent but not partial: the IV passes with 24 or 22 characters and fails
        // with 23.
        bool valid;
    } cases[] = {
        {"canonical", cipher, iv, true},
        {"padding left out", cipher, iv.chopped(2), true},
        {"one padding character of two", cipher, iv.chopped(1), false},
        {"padding inside", cipher, iv.left(8) + "=" + iv.mid(9), false},
        {"three padding characters", cipher, iv + "=", false},
        {"line break inside", cipher.left(16) + "\n" + cipher.mid(16), iv, false},
        {"trailing line break", cipher + "\n", iv, false},
        {"url-safe alphabet", cipher, QByteArray(iv).replace('M', '-').replace('Z', '_'), false},
        {"one stray character", cipher + "Q", iv, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid)
            EXPECT_EQ(CryptoUtils::decryptAESBytes(c.encrypted, c.iv, key()), plain);
        else
            EXPECT_THROW(CryptoUtils::decryptAESBytes(c.encrypted, c.iv, key()), CryptoUtils::DecryptError);
    }
}

TEST(ConfigNormalise, KeepsOrderAndNonAsciiAndMovesThePort) {
    // The port changes as plain text, not as a JSON value: 13564 becomes 33564 inside the number
    // 2135640 and the text a13564b too. The member zeta stands before alpha to show that members
    // are not sorted.
    const QByteArray plain = R"({
        "log": {"level": "warn"},
        "zeta": 1, "alpha": {"y": 2, "b": [1, 2]},
        "title": "日本 東京 – ünïcödé",
        "experimental": {"clash_api": {"external_controller": "127.0.0.1:13564"}},
        "inside": 2135640, "text": "a13564b"
    })";
    EXPECT_EQ(normalised(plain),
              QStringLiteral(R"({"log":{"level":"warn"},"zeta":1,"alpha":{"y":2,"b":[1,2]},)"
                             R"("title":"日本 東京 – ünïcödé",)"
                             R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:33564"}},)"
                             R"("inside":2335640,"text":"a33564b"})"));
}

// What the core cannot run is refused before it can take the place of a cached configuration.
// A document nested deep enough to overflow the stack while it is copied or printed is refused
// before it is parsed; brackets inside texts do not count.
TEST(ConfigNormalise, PlainTextThatIsNotAnObjectOfSaneDepthRaises) {
    const int levels = 90'000;
    const QByteArray deep = "{\"route\":" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
    struct Case {
        const char* name;
        QByteArray plain;
    } cases[] = {
        {"not json", "not json {"},
        {"an array", "[{\"outbounds\":[]}]"},
        {"a text", "\"config\""},
        {"a number", "13564"},
        {"null", "null"},
        {"nested 90 000 levels", deep},
        {"nested one level too deep", "{\"a\":" + QByteArray(JsonText::kMaxDepth, '[') + QByteArray(JsonText::kMaxDepth, ']') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(normalised(c.plain), ProxyNodeController::ConfigError);
    }
    // The outer object counts as a level, so kMaxDepth - 1 arrays inside it reach the limit
    // exactly, while kMaxDepth arrays, as in the last case above, go one past it.
    const QByteArray atTheLimit = "{\"a\":" + QByteArray(JsonText::kMaxDepth - 1, '[') + QByteArray(JsonText::kMaxDepth - 1, ']') + "}";
    EXPECT_NO_THROW(normalised(atTheLimit));
    // The escaped quote after the brackets must not end the text: a depth count that stopped there
    // would take the brace behind it for structure.
    const QByteArray bracketsInText = "{\"a\":\"" + QByteArray(levels, '[') + "\\\"{\"}";
    EXPECT_NO_THROW(normalised(bracketsInText));
}

} // namespace
