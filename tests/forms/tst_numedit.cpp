/*
 * Tests for TNumEdit, a numeric line edit, under the Brazilian Portuguese locale that initTestCase
 * sets (comma for decimals, full stop for thousands). TextRecorder is a paint device whose engine
 * keeps every drawn text item with its position, so a test can see exactly what the unfocused edit
 * paints. inkColumns measures the horizontal spread of dark pixels in a grab. CountingNumEdit
 * counts beeps instead of sounding them, and Fixture puts it in a shown window next to a second
 * line edit so focus can move away. The tests cover key-by-key typing rules, turning text into a
 * value, formatted painting, alignment, range checks on leaving and rounding to the decimals.
 */
#include <QLineEdit>
#include <QPaintEngine>
#include <QVBoxLayout>
#include <QtTest>

#include "TNumEdit.h"

namespace {

// A paint device that keeps the texts drawn on it, with where they were drawn.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QPointF at;  // baseline origin, device coordinates
        QString text;
    };
    explicit TextRecorder(QSize size)
        : m_size(size)
    {}
    // Returns a copy of the list, so a test reads a snapshot of what was drawn so far.
    QList<Text> texts() const { return m_engine.texts; }
    // The engine is mutable because this override is const, yet the painter draws through it.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports a fixed 96 dpi, a pixel ratio of 1 and 32-bit depth, so text is laid out as on a
    // plain screen. Any other metric goes to the base class.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Claims every feature so the painter passes text straight to drawTextItem. Each other drawing
    // call is dropped.
    struct Engine : QPaintEngine {
        QList<Text> texts;
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // Maps the item's position through the painter's current transform, so it is stored in
            // device coordinates.
            texts.append({painter()->transform().map(at), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The columns, in the box's picture, that hold dark (text) pixels.
QPair<int, int> inkColumns(const QImage& image)
{
    // left starts at the width and right at -1, so an image with no dark pixel returns left
    // greater than right.
    int left = image.width(), right = -1;
    // The 3-pixel margin on each side leaves out the frame's own dark lines.
    for (int y = 3; y < image.height() - 3; ++y)  // inside the frame
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

class CountingNumEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int beeps = 0;

protected:
    // Replaces the sound with a count, so each refused key or value can be checked by number.
    void beep() override { ++beeps; }
};

// The edit and a second control to move focus to, in an active window.
struct Fixture {
    QWidget window;
    CountingNumEdit* edit;
    QLineEdit* other;
    // The window is shown and activated here. Tests that type still wait for qWaitForWindowActive
    // before giving focus.
    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new CountingNumEdit(&window);
        edit->setFixedWidth(200);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
    }
};

// Maps '\b' and '\r' to the Backspace and Return keys. Every other character is sent as its
// Latin-1 key.
void typeKeys(QWidget* w, const QString& keys)
{
    for (QChar ch : keys) {
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (ch == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClick(w, ch.toLatin1());
    }
}

}  // namespace

class TestNumEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void typing_data();
    void typing();
    void textToValue_data();
    void textToValue();
    void paintsFormattedWithoutFocus();
    void alignment_data();
    void alignment();
    void rangeCheckOnLeaving_data();
    void rangeCheckOnLeaving();
    void valueAndDecimals();
};

void TestNumEdit::typing_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");  // -1: all text selected
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<int>("beeps");

    QTest::newRow("number over the selection") << 2 << "0,00" << -1 << "1234,5"
                                               << "1234,5" << 6 << 0;
    QTest::newRow("full stop becomes the comma") << 2 << "12" << 2 << "."
                                                 << "12," << 3 << 0;
    QTest::newRow("separator refused without decimals") << 0 << "12" << 2 << ","
                                                        << "12" << 2 << 1;
    // Caret 3 is right after the comma. The 5 goes in there, "12,534", and the last decimal is
    // dropped, giving "12,53" with the caret at 4.
    QTest::newRow("digit behind the comma drops the last decimal") << 2 << "12,34" << 3 << "5"
                                                                   << "12,53" << 4 << 0;
    QTest::newRow("decimals full at the end") << 2 << "12,34" << 5 << "5"
                                              << "12,34" << 5 << 1;
    QTest::newRow("minus makes it negative") << 2 << "15,00" << 2 << "-"
                                             << "-15,00" << 3 << 0;
    // The second minus takes the sign off again, and the caret goes back to 2.
    QTest::newRow("minus twice") << 2 << "15,00" << 2 << "--"
                                 << "15,00" << 2 << 0;
    QTest::newRow("minus on zero") << 2 << "0,00" << 1 << "-"
                                   << "0,00" << 1 << 0;
    // A minus typed over a full selection replaces the whole text with just the sign.
    QTest::newRow("minus over the whole text") << 2 << "15,00" << -1 << "-"
                                               << "-" << 1 << 0;
    // No digit can go in front of a leading minus: it is refused with a beep.
    QTest::newRow("nothing in front of the sign") << 2 << "-15,00" << 0 << "1"
                                                  << "-15,00" << 0 << 1;
    QTest::newRow("minus in front of the sign") << 2 << "-15,00" << 0 << "-"
                                                << "15,00" << 0 << 0;
    // "12,3456" is cut to the 2 decimals, giving "12,34", with the caret after the new comma.
    QTest::newRow("separator cuts to the decimals") << 2 << "123456" << 2 << ","
                                                    << "12,34" << 3 << 0;
    QTest::newRow("separator jumps behind the comma") << 2 << "12,34" << 1 << ","
                                                      << "12,34" << 3 << 0;
    // Deleting the 3 at caret 4 also clears the decimal after it, leaving "12,".
    QTest::newRow("backspace in full decimals") << 2 << "12,34" << 4 << "\b"
                                                << "12," << 3 << 0;
    QTest::newRow("backspace at the end") << 2 << "12,34" << 5 << "\b"
                                          << "12,3" << 4 << 0;
    QTest::newRow("enter is refused") << 2 << "12" << 2 << "\r"
                                      << "12" << 2 << 1;
    // The letter and the space are each refused, so two beeps.
    QTest::newRow("letters are refused") << 2 << "12" << 2 << "a "
                                         << "12" << 2 << 2;
}

void TestNumEdit::typing()
{
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caretAfter);
    QFETCH(int, beeps);

    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // The decimals are set before the text, so the starting text is read under the row's
    // precision.
    f.edit->setDecimals(quint8(decimals));
    f.edit->setFocus();
    QVERIFY(f.edit->hasFocus());
    f.edit->setText(start);
    if (caret < 0)
        f.edit->selectAll();
    else
        f.edit->setCursorPosition(caret);
    typeKeys(f.edit, keys);
    QCOMPARE(f.edit->text(), text);
    QCOMPARE(f.edit->cursorPosition(), caretAfter);
    QCOMPARE(f.edit->beeps, beeps);
}

void TestNumEdit::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("letters skipped") << "1a2b3" << 123.0;
    QTest::newRow("only a minus") << "-" << 0.0;
    QTest::newRow("negative") << "-12,5" << -12.5;
    QTest::newRow("thousands separators skipped") << "1.234,56" << 1234.56;
    QTest::newRow("second comma skipped") << "12,3,4" << 12.34;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("minus not first") << "1-2" << 12.0;
}

void TestNumEdit::textToValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(TNumEdit::TextToValue(text), value);
}

// While unfocused, the edit paints "1.234,50" with separators. Focus brings back the plain text,
// fully selected.
void TestNumEdit::paintsFormattedWithoutFocus()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.edit->setFocus();
    QTest::keyClicks(f.edit, "1234,5");
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.edit->Value(), 1234.5);
    QCOMPARE(f.edit->paintedText(), QString("1.234,50"));
    f.edit->setShowSeparator(false);
    QCOMPARE(f.edit->paintedText(), QString("1234,50"));
    f.edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.edit->text(), QString("1234,50"));
    QCOMPARE(f.edit->selectedText(), QString("1234,50"));
    // The unfocused painting shows the formatted number, right-aligned.
    f.other->setFocus(Qt::TabFocusReason);
    f.edit->setShowSeparator(true);
    TextRecorder recorder(f.edit->size());
    // The edit must draw exactly one text item, the formatted number.
    f.edit->render(&recorder);
    QCOMPARE(recorder.texts().size(), 1);
    QCOMPARE(recorder.texts().first().text, QString("1.234,50"));
    const QImage shot = f.edit->grab().toImage();
    const auto [left, right] = inkColumns(shot);
    const int inkWidth = right - left + 1;
    const int textWidth = f.edit->fontMetrics().tightBoundingRect("1.234,50").width();
    // The dark pixels must span the formatted text's tight width, give or take one pixel.
    QVERIFY2(std::abs(inkWidth - textWidth) <= 1, qPrintable(QString("%1 vs %2").arg(inkWidth).arg(textWidth)));
    // The ink ends within 12 pixels of the right edge and starts past the middle, which means the
    // text is right-aligned.
    QVERIFY(right > shot.width() - 12);
    QVERIFY(left > shot.width() / 2);
}

void TestNumEdit::alignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(TNumEdit::TAlignment::taLeftJustify);
    QTest::newRow("right") << int(TNumEdit::TAlignment::taRightJustify);
    QTest::newRow("centre") << int(TNumEdit::TAlignment::taCenter);
}

void TestNumEdit::alignment()
{
    QFETCH(int, alignment);
    Fixture f;
    f.edit->setValue(1234.5);
    f.edit->setAlignment(TNumEdit::TAlignment(alignment));
    const int width = f.edit->width();
    const int textWidth = f.edit->fontMetrics().horizontalAdvance(f.edit->paintedText());
    const QPoint at = f.edit->paintedTextOrigin();
    const int leftGap = at.x();
    // The gap between the end of the painted text and the edit's right edge.
    const int rightGap = width - at.x() - textWidth;
    QVERIFY(leftGap > 0 && rightGap > 0);  // inside the box
    switch (TNumEdit::TAlignment(alignment)) {
    case TNumEdit::TAlignment::taLeftJustify: QVERIFY(leftGap < 10); break;
    case TNumEdit::TAlignment::taRightJustify: QVERIFY(rightGap < 10); break;
    // Centred means the two gaps differ by at most one pixel.
    case TNumEdit::TAlignment::taCenter: QVERIFY(std::abs(leftGap - rightGap) <= 1); break;
    }
    QCOMPARE(f.edit->paintedTextOrigin().y(), at.y());
}

void TestNumEdit::rangeCheckOnLeaving_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("beeps");
    QTest::newRow("above the range, handler") << 1.0 << 10.0 << "11" << true << false << 0;
    QTest::newRow("above the range, beep") << 1.0 << 10.0 << "11" << false << false << 1;
    QTest::newRow("below the range") << 1.0 << 10.0 << "0,5" << true << false << 0;
    QTest::newRow("inside the range") << 1.0 << 10.0 << "5" << true << true << 0;
    QTest::newRow("on the bound") << 1.0 << 10.0 << "10" << true << true << 0;
    // With both bounds at zero no range is checked, so 11 is accepted.
    QTest::newRow("no range") << 0.0 << 0.0 << "11" << true << true << 0;
}

void TestNumEdit::rangeCheckOnLeaving()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, typed);
    QFETCH(bool, handler);
    QFETCH(bool, leaves);
    QFETCH(int, beeps);

    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.edit->setMinValue(min);
    f.edit->setMaxValue(max);
    int outOfRange = 0, exits = 0;
    // When a handler is given, it replaces the beep. Rows with a handler therefore expect no
    // beeps.
    if (handler)
        f.edit->OnOutOfRange = [&](QObject* sender) {
            QCOMPARE(sender, f.edit);
            ++outOfRange;
        };
    QObject::connect(f.edit, &TNumEdit::exited, [&] { ++exits; });
    f.edit->setFocus();
    QTest::keyClicks(f.edit, typed);
    // A Tab move to the other edit. An out-of-range value keeps focus in the edit, emits no exited
    // and selects all the text.
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(exits, leaves ? 1 : 0);
    QCOMPARE(f.edit->hasFocus(), !leaves);
    QCOMPARE(outOfRange, !leaves && handler ? 1 : 0);
    QCOMPARE(f.edit->beeps, beeps);
    if (!leaves)
        QCOMPARE(f.edit->selectedText(), f.edit->text());
}

void TestNumEdit::valueAndDecimals()
{
    Fixture f;
    f.edit->setValue(-1234.567);
    // setValue rounds -1234.567 to the 2 decimals, giving "-1234,57".
    QCOMPARE(f.edit->text(), QString("-1234,57"));
    f.edit->setDecimals(0);
    // Setting zero decimals reformats the text and also rounds the stored value, to -1235.
    QCOMPARE(f.edit->text(), QString("-1235"));
    QCOMPARE(f.edit->Value(), -1235.0);
}

QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
