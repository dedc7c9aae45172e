/*
 * Helps keyboard and screen reader users: announces items, moves focus into and back to
 * containers, shortens text for speech, and tracks whether the last relevant input was a key or a
 * pointer. The tracking runs through an event filter on the application, which feeds setKeyboard;
 * the other methods do not depend on it.
 */
#include "A11y.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

A11y::A11y(QObject* parent) : QObject(parent) {
    // Needs the application object to exist already; otherwise the input mode is never tracked.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void A11y::announce(QQuickItem* item) {
    if (!item) return;
    QAccessibleEvent event(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

bool A11y::focusFirst(QQuickItem* container) {
    if (!container) return false;
    // The chain runs through an item's children before its siblings, so the first stop after
    // the container is its own first control, if it has one.
    QQuickItem* first = container->nextItemInFocusChain(true);
    // The focus chain wraps around, so a container without controls yields an item outside it.
    // Focus then stays where it was.
    if (!first || !container->isAncestorOf(first)) return false;
    first->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

void A11y::focusBack(QQuickItem* opener, QQuickItem* container) {
    if (!container) return;
    // isAncestorOf does not count the item itself, so the container is compared separately. An
    // opener that is hidden, disabled or outside gives way to the first control.
    const bool inside = opener && (opener == container || container->isAncestorOf(opener));
    if (inside && opener->isVisible() && opener->isEnabled())
        opener->forceActiveFocus(Qt::OtherFocusReason);
    else
        focusFirst(container);
}

QString A11y::spoken(const QString& text) {
    QString line = text.simplified();
    // Whitespace is collapsed before measuring, so the limit applies to visible text; the ellipsis
    // comes on top of it.
    if (line.size() > kSpokenLimit) line = line.left(kSpokenLimit) + QStringLiteral("…");
    return line;
}

bool A11y::eventFilter(QObject* watched, QEvent* event) {
    // The application sees each event once per receiver on its way up; only the window's own
    // copy counts.
    if (watched->isWindowType()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
            case Qt::Key_Escape:
                setKeyboard(true);
                break;
            // Other keys leave the mode alone, so typing letters after a click does not switch it
            // to keyboard.
            default:
                break;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            setKeyboard(false);
            break;
        default:
            break;
        }
    }
    // The filter only observes; the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void A11y::setKeyboard(bool on) {
    if (on == m_keyboard) return;
    m_keyboard = on;
    Q_EMIT keyboardActiveChanged();
}
