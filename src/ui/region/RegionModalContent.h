#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The picker's state: the selected region (the opener's at first) and the one under the mouse
// pointer. A tap selects at once and, after a short pause that lets the mark be seen, hands the
// choice to the opener and asks the view to close.
class RegionModalContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dialogId READ dialogId WRITE setDialogId NOTIFY dialogIdChanged)
    Q_PROPERTY(QString selectedCode READ selectedCode WRITE setSelectedCode NOTIFY selectedCodeChanged)
    Q_PROPERTY(QString hoveredCode READ hoveredCode WRITE setHoveredCode NOTIFY hoveredCodeChanged)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    static constexpr int kChoicePause = 200; // ms the picker's mark shows before it closes
    explicit RegionModalContent(QObject* parent = nullptr) : QObject(parent) {}

    int dialogId() const { return m_dialogId; }
    void setDialogId(int id);
    QString selectedCode() const { return m_selectedCode; }
    void setSelectedCode(const QString& code);
    QString hoveredCode() const { return m_hoveredCode; }
    void setHoveredCode(const QString& code);
    // The two choices in their order: "code", "displayName", "icon".
    QVariantList rows() const;

    // Only the first tap counts: the dialog is on its way out after it.
    Q_INVOKABLE void handlerSelect(const QString& code);

Q_SIGNALS:
    void dialogIdChanged();
    void selectedCodeChanged();
    void hoveredCodeChanged();
    void closeRequested();

private:
    int m_dialogId = 0;
    QString m_selectedCode;
    QString m_hoveredCode;
    bool m_chosen = false;
};
