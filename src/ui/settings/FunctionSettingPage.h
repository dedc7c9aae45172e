#pragma once

#include "RegionModel.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The "高级设定" page: ways to the device list, the log viewer and the log folder, the server
// region, the theme mode, and two protection switches that only record the user's choice.
class FunctionSettingPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString regionCode READ regionCode NOTIFY regionChanged)
    Q_PROPERTY(QString regionName READ regionName NOTIFY regionChanged)
    Q_PROPERTY(bool netProtect READ netProtect WRITE setNetProtect NOTIFY netProtectChanged)
    Q_PROPERTY(bool adsProtect READ adsProtect WRITE setAdsProtect NOTIFY adsProtectChanged)
    Q_PROPERTY(QVariantList themeEntries READ themeEntries NOTIFY themeEntriesChanged)
public:
    static const QString kPageName; // "FunctionSettingPage"
    static const QString kNetProtectKey; // "net_protect": 1 on, 2 off
    static const QString kAdsProtectKey; // "ads_protect": 1 on, 2 off

    explicit FunctionSettingPage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { loadSelectedRegionFromCache(); }

    // The stored region class, whatever its letter case; an unknown one leaves mainland China.
    void loadSelectedRegionFromCache();
    void onRegionChanged(const RegionModel& region);
    // Opens the region picker; its choice comes back through onRegionChanged.
    Q_INVOKABLE void handlerChooseRegion();

    Q_INVOKABLE void handlerOpenDevices();
    Q_INVOKABLE void handlerOpenLogs();
    Q_INVOKABLE void handlerOpenLogDirectory() { openLogDirectory(); }
    // The core's working folder when it exists, else the data folder, in the file manager; a
    // refusal shows the error toast. One at a time.
    QCoro::Task<> openLogDirectory();
    Q_INVOKABLE void handlerThemeMode(int mode);

    RegionModel region() const { return m_region; }
    QString regionCode() const { return m_region.code; }
    QString regionName() const { return m_region.displayName; }
    bool netProtect() const { return m_netProtect; }
    bool adsProtect() const { return m_adsProtect; }
    void setNetProtect(bool on);
    void setAdsProtect(bool on);
    // The theme menu, in its order: "title", "icon", "mode" and "highlighted" (only the
    // follow-the-system entry, and only while that mode is on).
    QVariantList themeEntries() const;

Q_SIGNALS:
    void regionChanged();
    void netProtectChanged();
    void adsProtectChanged();
    void themeEntriesChanged();

private:
    bool m_openingFolder = false;
    RegionModel m_region = RegionModel::china();
    bool m_netProtect;
    bool m_adsProtect;
};
