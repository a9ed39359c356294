#include "SpeedButton.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "TF_Global_Form5.h"

SpeedButton::SpeedButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void SpeedButton::setUp(const QString& caption, const QString& hint, const QIcon& glyph, QSize size, int fontPixels)
{
    setText(caption);
    setToolTip(hint);
    setIcon(glyph);
    setFixedSize(size);
    setFont(TF_Global_Form5::formFont(fontPixels, true));
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));  // navy
    setPalette(pal);
}

namespace {
constexpr int kGap = 1;  // between glyph and caption
}

// The glyph and the caption stand as one block in the middle of the button;
// when the block is taller than the button the caption keeps its height at
// the bottom and the glyph gets what is left.
QRect SpeedButton::captionRect() const
{
    if (text().isEmpty())
        return {};
    const int h = fontMetrics().height();
    const QRect glyph = glyphRect();
    const int top = glyph.isNull() ? (height() - h) / 2 : glyph.bottom() + 1 + kGap;
    return QRect(0, std::min(top, height() - h - 1), width(), h);
}

QRect SpeedButton::glyphRect() const
{
    if (icon().isNull())
        return {};
    const int caption = text().isEmpty() ? 0 : fontMetrics().height() + kGap;
    const int room = height() - caption - 2;
    const int side = std::max(0, std::min({iconSize().width(), iconSize().height(), room}));
    const int top = std::max(1, (height() - side - caption) / 2);
    return QRect((width() - side) / 2, top, side, side);
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Flat: the panel shows only under the mouse or while pressed.
    if (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
        p.drawPrimitive(QStyle::PE_PanelButtonTool, opt);
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
    const QRect glyph = glyphRect();
    if (!glyph.isEmpty()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon().paint(&p, glyph.translated(shift), Qt::AlignCenter, mode);
    }
    const QRect caption = captionRect();
    if (!caption.isNull())
        p.drawItemText(caption.translated(shift), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                       isEnabled(), text(), QPalette::ButtonText);
}

QIcon printerGlyph()
{
    QIcon icon;
    for (const int side : {16, 24, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 32.0, side / 32.0);
        const QColor ink(40, 40, 40);
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 2, 14, 10));  // the sheet going in
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(2.5, 11, 27, 12), 2, 2);  // the body
        p.setBrush(QColor(80, 200, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(24, 14, 3, 3));  // the lamp
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 11));  // the printed sheet
        p.drawLine(QLineF(11, 23, 21, 23));
        p.drawLine(QLineF(11, 26.5, 19, 26.5));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

namespace {
// Stands for a style icon until something asks for its pictures: the windows
// built at load are seldom all shown, and decoding a style icon costs about a
// millisecond.
class StyleGlyphEngine : public QIconEngine {
public:
    explicit StyleGlyphEngine(QStyle::StandardPixmap glyph)
        : m_glyph(glyph)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("StyleGlyphEngine"); }
    QIconEngine* clone() const override { return new StyleGlyphEngine(m_glyph); }

private:
    const QIcon& icon()
    {
        if (!m_resolved) {
            m_icon = QApplication::style()->standardIcon(m_glyph);
            m_resolved = true;
        }
        return m_icon;
    }

    QStyle::StandardPixmap m_glyph;
    QIcon m_icon;
    bool m_resolved = false;
};

// Icons of the style they were taken from; a new application style starts afresh.
QHash<int, QIcon>& glyphCache()
{
    static QHash<int, QIcon> cache;
    static QPointer<QStyle> owner;
    if (owner != QApplication::style()) {
        cache.clear();
        owner = QApplication::style();
    }
    return cache;
}
}  // namespace

QIcon standardGlyph(QStyle::StandardPixmap glyph)
{
    QHash<int, QIcon>& cache = glyphCache();
    auto found = cache.constFind(glyph);
    if (found == cache.constEnd())
        found = cache.insert(glyph, QIcon(new StyleGlyphEngine(glyph)));
    return *found;
}

void releaseGlyphs()
{
    glyphCache().clear();
}
