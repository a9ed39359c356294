#pragma once
// TNumEdit: a single-line box for numbers. With focus it shows the plain
// number (no thousands separators, fixed decimals) and lets only a number be
// typed; without focus it paints the number with separators, aligned. The
// decimal separator is the one of the current (default) locale. Its events
// and OnOutOfRange run through the exception wrapper.

#include <QLineEdit>

#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

    explicit TNumEdit(QWidget* parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment a);
    quint8 Decimals() const { return FDecimals; }
    void setDecimals(quint8 n);
    long double MaxValue() const { return FMaxValue; }
    void setMaxValue(long double v) { FMaxValue = v; }
    long double MinValue() const { return FMinValue; }
    void setMinValue(long double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);

    double Value() const;
    void setValue(double x);

    // Called when focus leaves with the value outside the range; without it
    // the control beeps.
    std::function<void(QObject* sender)> OnOutOfRange;

    static double TextToValue(const QString& text);

    // What the control paints without focus, and where (client coordinates,
    // top-left of the text).
    QString paintedText() const;
    QPoint paintedTextOrigin() const;

signals:
    // The enter and exit events: exit fires only when the range check passed.
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    // The four key steps; each may set key to 0, which cancels the keystroke.
    virtual void FilterKey(QChar& key);
    virtual void ToggleSign(QChar& key);
    virtual void GoToDecimals(QChar& key);
    virtual void LimitDecimals(QChar& key);
    bool CheckRange();
    QPoint GetTextMargins() const;
    virtual void beep();

private:
    QString fixedText(double v) const;
    bool allSelected() const;

    TAlignment FAlignment = TAlignment::taRightJustify;
    quint8 FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;
    bool m_refocusing = false;
    bool m_selectOnPress = false;
};
