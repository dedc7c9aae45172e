#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;


// What the views need to serve someone without a mouse or without sight.
//
// `keyboardActive` turns on with the first key that moves or acts (Tab, the arrows, Enter,
// Space, Escape) and off with the next mouse press: focus rings show only to a person steering
// with the keyboard, never to a mouse user who merely clicked a control.
// announce() tells assistive tools that an item has news to be read out now (a toast), on the
// platforms whose bridges listen for alerts; views give such an item the alert role as well, so
// the AT-SPI bridge, which presents an alert when it appears, reads it too.
class A11y : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboardActive READ keyboardActive NOTIFY keyboardActiveChanged)
public:
    // Characters of a text from outside that a spoken name keeps (the screen elides it too).
    static constexpr int kSpokenLimit = 48;

    static constexpr bool kCreatedOnFirstUse = true;
    explicit A11y(QObject* parent);
    static A11y* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<A11y>(); }

    bool keyboardActive() const { return m_keyboard; }
    // For tools that show the client as a keyboard user sees it, and end that again.
    void setKeyboardActive(bool on) { setKeyboard(on); }
    Q_INVOKABLE void announce(QQuickItem* item);
    // Gives the keyboard focus to the first stop of the Tab chain inside `container` (a page or
    // dialog that just opened); false when it has none.
    Q_INVOKABLE static bool focusFirst(QQuickItem* container);
    // Gives the focus back to `opener` (the control that opened what just closed) when it still
    // is, or lies in, `container` and can take it; else to the container's first control.
    Q_INVOKABLE static void focusBack(QQuickItem* opener, QQuickItem* container);
    // A text from outside made fit for a spoken name: one line, at most kSpokenLimit characters.
    Q_INVOKABLE static QString spoken(const QString& text);

Q_SIGNALS:
    void keyboardActiveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeyboard(bool on);
    bool m_keyboard = false;
};
