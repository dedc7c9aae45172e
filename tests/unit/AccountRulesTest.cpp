#include "AppSettings.h"
#include "EmailForm.h"
#include "EmailPattern.h"
#include "HeaderView.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "UrlUtils.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// A pasted line break would sit invisibly in a single-line field and refuse the address.
TEST(EmailForm, SingleLineFieldsDropLineBreaks) {
    EmailForm form;
    form.setEmail(QStringLiteral("reader@example.com"));
    QSignalSpy changes(&form, &EmailForm::fieldsChanged);
    form.setEmail(QStringLiteral("reader@example.com\r\n"));
    EXPECT_EQ(form.email(), "reader@example.com");
    EXPECT_EQ(changes.count(), 1); // the view, which holds the break, is told to show the line again
    form.setPassword(QStringLiteral("pass\nword\u2028"));
    EXPECT_EQ(form.password(), "password");
    form.setEmail(QStringLiteral("reader@example.com"));
    EXPECT_EQ(changes.count(), 2); // nothing new: nothing told
}

TEST(EmailPattern, AcceptsAndRefusesWholeAddressesAsTyped) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"user@example.com", true},
        {"first.last@mail.example.co", true},
        {"a-b_c+tag@sub-domain.example.org", true},
        {"UPPER@EXAMPLE.COM", true},
        {"\"quoted local\"@example.com", true},
        {"\"a\"@example.com", true},
        {"user@[192.168.1.1]", true},
        {"user@[1.2.3.999]", true}, // one to three digits each; the value is not checked
        {"用户@example.com", true},  // any character outside the listed ones may stand in the local part
        {"", false},
        {"user@example.com ", false}, // no trimming
        {" user@example.com", false},
        {"user @example.com", false},
        {"user\u3000@example.com", false}, // a full-width blank is a blank too
        {"user@example.c", false},          // at least two letters at the end
        {"user@example.c0m", false},
        {"user@example", false},
        {"user@localhost", false},
        {".user@example.com", false},
        {"user.@example.com", false},
        {"us..er@example.com", false},
        {"user@@example.com", false},
        {"us(er@example.com", false},
        {"us,er@example.com", false},
        {"us\"er@example.com", false},
        {"\"\"@example.com", false}, // a quoted local part needs a character
        {"user@[192.168.1]", false},
        {"user@[1234.1.1.1]", false},
        {"user@192.168.1.1", false},
        {"user@exa_mple.com", false},
        {"user@.example.com", false},
        {"user@例子.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmailPattern::matches(QString::fromUtf8(c.address)), c.accepted) << c.address;
}

TEST(AccountCard, LongNamesAreShortenedAroundThreeStars) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"", "Pelna"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},        // 16: whole
        {"abcdefghijklmnopq", "abcdef***mnopq"},         // 17: 6 + "***" + 5
        {"用户名字很长很长的一个名字啊真的很长", "用户名字很长***啊真的很长"},
        {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀***😀😀😀😀😀"}, // counted in characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderView::displayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

class PolicyUrls : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::await(SpUtil::getInstance()); }
};

TEST_F(PolicyUrls, TheStoredLanguagePicksTheChineseOrEnglishPage) {
    struct Case {
        const char* lan; // nullptr: not stored
        bool chinese;
    };
    const Case cases[] = {{nullptr, true}, {"zh_CN", true}, {"zh_TW", true}, {"zh", true},
                          {"en_US", false}, {"", false},   {"zhs_CN", false}, {"ZH_CN", false}};
    for (const Case& c : cases) {
        if (c.lan)
            SpUtil::setDataNow(QStringLiteral("lan"), QString::fromUtf8(c.lan));
        else
            TestSupport::await(SpUtil::remove(QStringLiteral("lan")));
        const QString terms = UrlUtils::getTeamOfServiceUrl();
        const QString policy = UrlUtils::getPolicyUrl();
        EXPECT_TRUE(terms.startsWith(AppSettings::website())) << terms.toStdString();
        EXPECT_TRUE(terms.endsWith(c.chinese ? "/TermsofServiceCn.html" : "/TermsofServiceEng.html")) << (c.lan ? c.lan : "absent");
        EXPECT_TRUE(policy.endsWith(c.chinese ? "/PrivacyPolicyCn.html" : "/PrivacyPolicyEng.html")) << (c.lan ? c.lan : "absent");
        EXPECT_EQ(UrlUtils::agreementUrl(1), terms);
        EXPECT_EQ(UrlUtils::agreementUrl(2), policy);
    }
}
