/*
 * Backs the region picker: lists the regions as rows for the view and turns one click into a
 * delivered choice. The selection shows at once, then after a short pause the choice goes to the
 * opener and the dialog is asked to close.
 */
#include "RegionModalContent.h"

#include "RegionModal.h"
#include "RegionModel.h"
#include "Timing.h"

#include <QTimer>
#include <QVariantMap>

void RegionModalContent::setDialogId(int id) {
    if (id == m_dialogId) return;
    m_dialogId = id;
    Q_EMIT dialogIdChanged();
}

void RegionModalContent::setSelectedCode(const QString& code) {
    if (code == m_selectedCode) return;
    m_selectedCode = code;
    Q_EMIT selectedCodeChanged();
}

void RegionModalContent::setHoveredCode(const QString& code) {
    if (code == m_hoveredCode) return;
    m_hoveredCode = code;
    Q_EMIT hoveredCodeChanged();
}

QVariantList RegionModalContent::rows() const {
    QVariantList rows;
    for (const RegionModel& model : RegionModel::all())
        rows.append(QVariantMap{{QStringLiteral("code"), model.code},
                                {QStringLiteral("displayName"), model.displayName},
                                {QStringLiteral("icon"), model.code == RegionModel::china().code ? QStringLiteral("location_on")
                                                                                                 : QStringLiteral("public")}});
    return rows;
}

void RegionModalContent::handlerSelect(const QString& code) {
    // The first choice is final: further clicks during the pause are ignored.
    if (m_chosen) return;
    m_chosen = true;
    setSelectedCode(code);
    const RegionModel region = RegionModel::fromCode(code);
    // Bound to this object, so nothing is delivered if it is destroyed during the pause. Delivery
    // comes before the close request because closing the dialog removes the opener's callback.
    QTimer::singleShot(Timing::scaled(kChoicePause), this, [this, region] {
        RegionModal::deliver(m_dialogId, region);
        Q_EMIT closeRequested();
    });
}
