#pragma once

#include "AppSettings.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The about page: the program's icon, name and version chip, and the two policy pages.
class AboutPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString versionText READ versionText NOTIFY packageInfoChanged)
public:
    static const QString kPageName; // "AboutPage"

    explicit AboutPage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { loadPackageInfo(); }
    void loadPackageInfo();

    // "v" + version + "." + build number; v1.0.3.12 until the program has said what it is.
    QString versionText() const;

Q_SIGNALS:
    void packageInfoChanged();

private:
    std::optional<AppSettings::PackageInfo> m_package;
};
