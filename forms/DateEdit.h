#pragma once
// DateEdit: the masked date edit of the parameter windows ("dd/mm/yyyy", the
// module's short date format). A date is typed as it is shown, with or
// without its slashes; entering the field by keyboard selects it whole, so
// what is typed replaces it; Tab and Shift+Tab leave the field at once. A
// text that is not a real date is refused where it is typed: Tab, Enter and
// Shift+Tab keep the focus in the field with the text selected; focus taken
// away otherwise (a click elsewhere) puts the last date back.

#include <QDate>
#include <QLineEdit>

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The last date accepted (invalid until one is set or typed).
    QDate date() const { return m_date; }
    void setDate(const QDate& date);

signals:
    void dateChanged(const QDate& date);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Takes the typed text when it is a real date.
    bool acceptTyped();
    void refuse();
    QDate m_date;
};
