#pragma once
// The flat speed button of the windows' tool strips: glyph above caption in a
// small fixed box (65 x 26 on the base strips). Qt's own tool button keeps
// room around the glyph that a 26-pixel box does not have and cuts the
// caption, so this one lays out for itself: the caption always whole at the
// bottom, the glyph in what is left above it, scaled down when it must be.

#include <QStyle>
#include <QToolButton>

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // Navy bold caption in the given font size, glyph above, flat, no focus.
    void setUp(const QString& caption, const QString& hint, const QIcon& glyph, QSize size, int fontPixels = 11);

    // Where the caption and the glyph are painted (client coordinates).
    QRect captionRect() const;
    QRect glyphRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A printer, for the print buttons (the style has no such icon).
QIcon printerGlyph();

// The application style's standard icon, decoded once and only when it is
// first drawn: the style reads every size of the picture anew on each
// request, which made up a good part of the cost of building the module's
// dialogs at load. releaseGlyphs() empties the cache; the module calls it when
// it is released, while Qt is still up.
QIcon standardGlyph(QStyle::StandardPixmap glyph);
void releaseGlyphs();
