#include "DateEdit.h"

#include "Application.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// "dd/MM/yyyy" becomes "99/99/9999": a digit for every letter of the format.
QString maskOf(const QString& format)
{
    QString mask;
    for (const QChar c : format)
        mask += c.isLetter() ? QChar(u'9') : c;
    return mask + QStringLiteral(";_");
}

}  // namespace

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setInputMask(maskOf(zapp::shortDateFormat()));
}

void DateEdit::setDate(const QDate& date)
{
    setText(date.toString(zapp::shortDateFormat()));
    if (date != m_date) {
        m_date = date;
        emit dateChanged(date);
    }
}

bool DateEdit::acceptTyped()
{
    const QDate typed = QDate::fromString(text(), zapp::shortDateFormat());
    if (!typed.isValid())
        return false;
    if (typed != m_date) {
        m_date = typed;
        emit dateChanged(typed);
    }
    return true;
}

void DateEdit::refuse()
{
    QApplication::beep();
    selectAll();
}

bool DateEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !acceptTyped()) {
            refuse();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A masked edit would put the cursor at its end; the date is replaced whole.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a menu for a moment: the typing goes on when it comes back.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (acceptTyped())
        return;
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // Left by the keyboard (Enter moves on as Tab does): back to the field.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            refuse();
        });
        return;
    }
    setText(m_date.isValid() ? m_date.toString(zapp::shortDateFormat()) : QString());
}
