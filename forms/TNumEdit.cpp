/*
 * Edits a number with a fixed count of decimals. keyPressEvent turns each keystroke into a
 * character and passes it through FilterKey, ToggleSign, GoToDecimals and LimitDecimals in that
 * order. Any of these can set the character to null to swallow it, and a surviving character is
 * inserted only if the text still fits the box. The text is reformatted to FDecimals places on
 * focus-in and by setValue. Out of focus, paintEvent draws the value itself, and leaving with the
 * value outside [FMinValue, FMaxValue] pulls the focus back.
 */
#include "TNumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "handlers.h"

namespace {
// The control characters of Ctrl+C, Backspace, Ctrl+V and Ctrl+X, matching keyPressEvent's
// Ctrl+letter mapping (C = 3, V = 22, X = 24).
constexpr QChar kNull(0);
constexpr QChar kCopy(3), kBackspace(8), kPaste(22), kCut(24);

QChar decimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p[0];
}
}  // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(fixedText(0));
}

// Example: 1234.5 with FDecimals 2 gives "1234.50" where the decimal point is '.', with no group
// separator.
QString TNumEdit::fixedText(double v) const
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', FDecimals);
}

// Compares lengths only, so an empty text counts as all selected.
bool TNumEdit::allSelected() const
{
    return selectedText().size() == text().size();
}

void TNumEdit::setAlignment(TAlignment a)
{
    if (a == FAlignment)
        return;
    FAlignment = a;
    const Qt::Alignment h = a == TAlignment::taLeftJustify ? Qt::AlignLeft
        : a == TAlignment::taCenter                        ? Qt::AlignHCenter
                                                           : Qt::AlignRight;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(quint8 n)
{
    const double v = Value();
    FDecimals = n;
    setValue(v);
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == FShowSeparator)
        return;
    FShowSeparator = on;
    update();
}

// Keeps the digits and the first separator behind a leading "0", and negates only when the text
// starts with '-'. Example with ',' as the decimal separator: "-1.234,5" collects "01234,5" and
// gives -1234.5, while "" and "-" collect just "0" and give 0.
double TNumEdit::TextToValue(const QString& text)
{
    const QChar sep = decimalSeparator();
    QString digits = QStringLiteral("0");
    for (QChar ch : text) {
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch == sep && !digits.contains(sep)))
            digits += ch;
    }
    double v = QLocale().toDouble(digits);
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

double TNumEdit::Value() const
{
    return TextToValue(text());
}

void TNumEdit::setValue(double x)
{
    setText(fixedText(x));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::beep()
{
    QApplication::beep();
}

// ',' and '.' both become the locale's separator, so either key types the decimal point.
void TNumEdit::FilterKey(QChar& key)
{
    const QChar sep = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const bool accepted = key == kCopy || key == kBackspace || key == kPaste || key == kCut ||
        key == QLatin1Char(',') || key == QLatin1Char('-') || key == QLatin1Char('.') || key == sep ||
        (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
    // Nothing may be typed in front of the sign, and no separator without decimals.
    const bool refused = !accepted ||
        (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != QLatin1Char('-')) ||
        (key == sep && FDecimals == 0);
    if (refused) {
        beep();
        key = kNull;
    }
}

// With the whole text selected, the '-' is left alone and later replaces the selection. Otherwise
// the sign flips in place: "12.50" with the caret at 2 becomes "-12.50" with the caret at 3. A
// zero value stays unsigned, and the key is swallowed either way.
void TNumEdit::ToggleSign(QChar& key)
{
    if (allSelected())
        return;
    const int p = cursorPosition();
    const int n = int(text().size());
    const double v = Value();
    QString t = text();
    if (v > 0)
        t.prepend(QLatin1Char('-'));
    else if (v < 0)
        t.remove(0, 1);
    setText(t);
    setCursorPosition(std::max(0, p + int(t.size()) - n));
    key = kNull;
}

// With a separator present, the caret jumps just past it and the key is swallowed: "12.50" with
// the caret at 0 moves it to 3. Without one, digits beyond caret + FDecimals are cut and the key
// goes on to be inserted: with '.' as separator, "12345" with FDecimals 2 and the caret at 2
// becomes "1234", then "12.34".
void TNumEdit::GoToDecimals(QChar& key)
{
    const int s = int(text().indexOf(decimalSeparator())) + 1;  // 1-based, 0 when absent
    if (s > 0 && !allSelected()) {
        setCursorPosition(s);
        key = kNull;
    } else if (!allSelected() && cursorPosition() + FDecimals < text().size()) {
        const int p = cursorPosition();
        setText(text().left(p + FDecimals));
        setCursorPosition(p);
    }
}

// Acts only when the caret is in a full decimal part with nothing selected. Before the end, the
// last digit is dropped so the new one fits: "12.50" with FDecimals 2 and the caret at 3 becomes
// "12.5", and typing 7 then gives "12.75". At the end, every key but Backspace is refused.
void TNumEdit::LimitDecimals(QChar& key)
{
    const int s = int(text().indexOf(decimalSeparator())) + 1;
    const int p = cursorPosition();
    const int n = int(text().size());
    if (s > 0 && p >= s && n - s >= FDecimals && !hasSelectedText()) {
        if (p < n) {
            setText(text().left(n - 1));
            setCursorPosition(p);
        } else if (key != kBackspace) {
            beep();
            key = kNull;
        }
    }
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    QChar k;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        k = QChar(event->key() - Qt::Key_A + 1);  // the control character
    else if (event->key() == Qt::Key_Backspace)
        k = kBackspace;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        k = QChar(13);
    else if (event->key() == Qt::Key_Escape)
        k = QChar(27);
    else if (!event->text().isEmpty() && event->text()[0].isPrint())
        k = event->text()[0];
    else {
        QLineEdit::keyPressEvent(event);  // caret movement, Delete
        return;
    }
    event->accept();
    FilterKey(k);
    if (k == QLatin1Char('-'))
        ToggleSign(k);
    if (k != kNull && k == decimalSeparator())
        GoToDecimals(k);
    if (k != kNull)
        LimitDecimals(k);
    if (k == kNull)
        return;
    if (k == kCopy)
        copy();
    else if (k == kPaste)
        paste();
    else if (k == kCut)
        cut();
    else if (k == kBackspace)
        backspace();
    else {
        // The box does not scroll: typing stops when it is full.
        QString after = text();
        const int from = hasSelectedText() ? selectionStart() : cursorPosition();
        after.replace(from, selectedText().size(), k);
        const QMargins m = textMargins();
        const int room = contentsRect().width() - m.left() - m.right() - 2 * GetTextMargins().x();
        if (fontMetrics().horizontalAdvance(after) > room) {
            beep();
            return;
        }
        insert(QString(k));
    }
}

bool TNumEdit::event(QEvent* event)
{
    return zapp::handleEvent(this, [&] {
        // Window and menu shortcuts come before the box's own keys.
        if (event->type() == QEvent::ShortcutOverride)
            return QWidget::event(event);
        return QLineEdit::event(event);
    });
}

// Reformatting first turns a hand-edited text back into FDecimals places. entered is held back
// while CheckRange pulls the focus back. A mouse entry asks mousePressEvent to select everything
// again after the press has placed the caret.
void TNumEdit::focusInEvent(QFocusEvent* event)
{
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(event);
    if (!m_refocusing)
        emit entered();
    selectAll();
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // Qt gives focus before the press arrives; a press that brought focus
    // selects everything, as entering with Tab does.
    if (m_selectOnPress) {
        m_selectOnPress = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows or opening a menu does not leave the control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        update();
        return;
    }
    if (!CheckRange())
        return;
    update();
    emit exited();
}

bool TNumEdit::CheckRange()
{
    // Both bounds at zero mean no range. Example: with a range of 1 to 10 and a value of 12,
    // OnOutOfRange runs or a beep sounds, and focus returns without emitting entered. The text is
    // then selected, and the false result stops focusOutEvent from emitting exited.
    if (FMinValue == 0 && FMaxValue == 0)
        return true;
    const long double v = Value();
    if (FMinValue <= v && v <= FMaxValue)
        return true;
    if (OnOutOfRange)
        zapp::handle(this, [this] { OnOutOfRange(this); });  // focus comes back whatever it does
    else
        beep();
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    selectAll();
    return false;
}

QPoint TNumEdit::GetTextMargins() const
{
    // The frame's width plus the edit's own margin, so the painted number
    // stands where the typed one does.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const int left = contents.left() + textMargins().left() + 2;
    const int textHeight = fontMetrics().height();
    const int top = std::max(contents.top(), contents.top() + (contents.height() - textHeight) / 2);
    return QPoint(left, top);
}

QString TNumEdit::paintedText() const
{
    const double v = Value();
    // The default locale with group separators: 1234.5 shows as "1,234.50" in an English locale.
    if (FShowSeparator)
        return QLocale().toString(v, 'f', FDecimals);
    return fixedText(v);
}

QPoint TNumEdit::paintedTextOrigin() const
{
    const QPoint m = GetTextMargins();
    const int w = fontMetrics().horizontalAdvance(paintedText());
    const int right = width();
    int x = m.x();
    // Example: width 100, text 30 wide, left margin 4: right alignment gives x 65, and centring
    // gives 35, which ignores the margins.
    if (FAlignment == TAlignment::taRightJustify)
        x = right - w - m.x() - 1;
    else if (FAlignment == TAlignment::taCenter)
        x = (right - w) / 2;
    return QPoint(x, m.y());
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    // When focused, the stock painting shows the editable text and caret. Otherwise the frame is
    // drawn and the value is painted over it, clipped to the contents, with its baseline one
    // ascent below the origin.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const QRect clip = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    p.setClipRect(clip);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QPoint at = paintedTextOrigin();
    p.drawText(QPoint(at.x(), at.y() + fontMetrics().ascent()), paintedText());
}
