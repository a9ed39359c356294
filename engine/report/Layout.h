#pragma once
// The layout of a banded report as data: page, output settings, pipelines,
// groups and bands with their components. Loaded from a JSON file per report
// (see loadLayout); all lengths are thousandths of a millimetre. The file:
//
//   {"name": "...",
//    "page": {"paper": "A4", "width": 210079, "height": 297127, "orientation": "portrait",
//             "margins": [left, top, right, bottom], "columns": 1, "columnWidth": 197379},
//    "output": {"device": "Screen|Printer|PDFFile", "jobName": "Report", "fileName": "...",
//               "printDialog": true, "allowPrintToFile": true},
//    "pipelines": ["p1", "p2"], "mainPipeline": "p1",
//    "groups": [{"name": "g", "pipeline": "p1", "field": "day", "format": "", "keepTogether": true}],
//    "bands": [{"type": "header|groupHeader|detail|groupFooter|summary|footer", "group": "g",
//               "height": 3969, "canGrow": true, "components": [
//      {"name": "x", "type": "label|field|box|line|image|variable", "rect": [left, top, width, height],
//       "text": "...", "font": "Arial 7 bold italic", "color": "#000000", "align": "left|right|center",
//       "wordWrap": false, "autoSize": false, "pipeline": "p2", "field": "f", "format": "#,##0.00",
//       "suppressRepeated": false, "outline": true, "fill": "#d7d7d7|silver|none", "weight": 0.75,
//       "position": "top|bottom|left|right", "image": "file.png",
//       "variable": "printDateTime|pageCount|pageNumber|pageNumberOfCount"}]}]}
//
// A label the layouts do not call "fixed size" is "autoSize": its text is never
// clipped. Bands come in page order; a field's pipeline defaults to the main one; a
// variable's "text" is its date picture ("dd/mm/yyyy hh:nn"). Example:
// bench/report/analytic.json.

#include "Error.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace zrep {

// A layout that cannot be read or used. The file and the line (1-based; 0 where unknown) point the maintainer at
// the place to fix; the message is the same with or without them.
class LayoutError : public zcore::Error {
public:
    explicit LayoutError(const QString& message, const QString& file = {}, int line = 0)
        : zcore::Error(zcore::ErrorKind::Layout, message)
        , m_file(file)
        , m_line(line)
    {}
    QString file() const { return m_file; }
    int line() const { return m_line; }

private:
    QString m_file;
    int m_line;
};

enum class BandType { Header, GroupHeader, Detail, GroupFooter, Summary, Footer };
enum class ComponentType { Label, DataField, Box, Line, Image, SystemVariable };
enum class Align { Left, Right, Center };
enum class LinePosition { Top, Bottom, Left, Right };
enum class SystemVariable { PrintDateTime, PageCount, PageNumber, PageNumberOfCount };

struct Component {
    QString name;
    ComponentType type = ComponentType::Label;
    int left = 0, top = 0, width = 0, height = 0;

    // Label, data field, system variable
    QString text;  // label text; "($MyDocuments)" etc. are not expanded
    QFont font;  // family and point size as the layout names them
    QColor color = Qt::black;
    Align align = Align::Left;
    bool wordWrap = false;
    bool autoSize = false;  // the frame grows to the text: wider, or taller when wrapping

    // Data field
    QString pipeline;
    QString field;
    QString format;  // "#,##0.00" for numbers, "dd/mm/yyyy" for dates
    bool suppressRepeated = false;

    // Box and line
    bool outline = true;
    QColor fill = Qt::white;  // an invalid colour leaves the box unfilled
    double weight = 0.75;  // pen width in points
    LinePosition linePosition = LinePosition::Top;

    // Image: stretched to the frame
    QImage image;

    SystemVariable variable = SystemVariable::PrintDateTime;
};

struct Band {
    BandType type = BandType::Detail;
    QString group;  // group header and footer: the group's name
    int height = 0;
    bool canGrow = false;
    std::vector<Component> components;
};

// A group starts whenever the display text of its break field changes.
struct Group {
    QString name;
    QString pipeline;
    QString field;
    QString format;
    bool keepTogether = true;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");
    int width = 210079;
    int height = 297127;
    bool landscape = false;
    int marginLeft = 6350, marginTop = 6350, marginRight = 6350, marginBottom = 6350;
    int columns = 1;
    int columnWidth = 0;  // 0: the width between the margins
};

struct OutputSettings {
    QString device = QStringLiteral("Screen");  // "Screen", "Printer" or "PDFFile"
    QString jobName = QStringLiteral("Report");
    QString fileName;  // for "PDFFile"
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
};

struct Layout {
    QString name;
    PageSetup page;
    OutputSettings output;
    QStringList pipelines;
    QString mainPipeline;
    std::vector<Group> groups;
    std::vector<Band> bands;  // in page order

    Component* findComponent(const QString& name);
    Component& component(const QString& name);  // throws LayoutError when unknown
    const Group* findGroup(const QString& name) const;
};

// Parses a layout. Unknown keys are errors so that a typo never silently
// drops a setting. Image files named in the layout are read relative to
// baseDir.
// A LayoutError of a syntax error or of a component carries the line; loadLayout adds the file.
Layout parseLayout(const QByteArray& json, const QString& baseDir = {});
Layout loadLayout(const QString& path);

// Fonts in the layout read like "Arial 7 bold italic".
QFont parseFont(const QString& text);

// Formats a number with a picture such as "#,##0.00" using the separators of
// the given locale: ',' asks for grouping, the digits after '.' fix the
// decimals, '0' before the point sets the minimum integer digits.
QString formatNumber(double value, const QString& picture, const QLocale& locale);

// Converts a date picture of the layouts ("dd/mm/yyyy hh:nn") to Qt's.
QString qtDateFormat(const QString& picture);

}  // namespace zrep
