/*
 * Turns a layout's JSON text into a Layout value, and holds the text helpers the header declares
 * for fonts, numbers and date pictures. parseLayout reads the root, then page, output, pipelines,
 * groups and bands, in that fixed order and not the order of the file: group and component
 * pipelines default to mainPipeline, and group bands must find their group already parsed.
 * parseComponent builds each component. Every failure is a LayoutError. checkKeys rejects unknown
 * keys, and pick, toInt and toColor reject values of the wrong kind. parseLayout attaches line
 * numbers to syntax errors and component errors, and loadLayout adds the file path.
 */
#include "Layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace zrep {

// Bands are searched in page order and their components in order, with names matched
// case-insensitively, so of two names that differ only in case the first wins. The pointer points
// into the vectors and stays valid only while they are not resized.
Component* Layout::findComponent(const QString& name)
{
    for (Band& b : bands)
        for (Component& c : b.components)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

// Variant for callers that require the component. The error names the layout but carries no file
// or line.
Component& Layout::component(const QString& name)
{
    if (Component* c = findComponent(name))
        return *c;
    throw LayoutError(QStringLiteral("Layout %1 has no component %2").arg(this->name, name));
}

// Unlike findComponent, a group name must match exactly, case included. parseLayout uses this to
// check that group header and footer bands name a group parsed before them.
const Group* Layout::findGroup(const QString& name) const
{
    for (const Group& g : groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

namespace {

// Every parse failure ends here. The message is prefixed by the path of the offending object, such
// as "layout/page", or a band path followed by a component name.
[[noreturn]] void fail(const QString& where, const QString& what)
{
    throw LayoutError(QStringLiteral("%1: %2").arg(where, what));
}

// Keys are compared exactly, so case matters here, unlike enum values. The first key not in the
// allowed list fails the parse.
void checkKeys(const QJsonObject& o, std::initializer_list<const char*> allowed, const QString& where)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || it.key() == QLatin1String(a);
        if (!ok)
            fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

// Enum words match case-insensitively, so "Center" and "center" both give Align::Center. An absent
// key gives def. A present value that is not a string, null included, reads as an empty string and
// fails like any unlisted word.
template <typename E>
E pick(const QJsonValue& v, std::initializer_list<std::pair<const char*, E>> names, E def, const QString& where)
{
    if (v.isUndefined())
        return def;
    const QString s = v.toString();
    for (const auto& [n, e] : names)
        if (s.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return e;
    fail(where, QStringLiteral("unknown value \"%1\"").arg(s));
}

// An absent key gives def. Any value that is not a number fails, a numeric string such as "10"
// included. Fractions round half away from zero: 2.5 gives 3 and -2.5 gives -3.
int toInt(const QJsonValue& v, int def, const QString& where)
{
    if (v.isUndefined())
        return def;
    if (!v.isDouble())
        fail(where, QStringLiteral("a number is expected"));
    return int(std::lround(v.toDouble()));
}

// "none" gives an invalid QColor, which a box takes as unfilled, and "windowText" gives black.
// Anything else goes to QColor::fromString, which takes names such as "silver" and hex forms such
// as "#d7d7d7".
QColor toColor(const QJsonValue& v, QColor def, const QString& where)
{
    if (v.isUndefined())
        return def;
    const QString s = v.toString();
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QColor();
    if (s.compare(QLatin1String("windowText"), Qt::CaseInsensitive) == 0)
        return Qt::black;
    QColor c = QColor::fromString(s);
    if (!c.isValid())
        fail(where, QStringLiteral("bad colour \"%1\"").arg(s));
    return c;
}

// Every key is read for every component, whatever its type, so an "image" key on a label still
// loads and checks the image. `where` is the band path plus the component name and prefixes each
// message.
Component parseComponent(const QJsonObject& o, const QString& baseDir, const QString& mainPipeline, const QString& band)
{
    Component c;
    c.name = o.value(QLatin1String("name")).toString();
    const QString where = band + QLatin1Char('/') + c.name;
    checkKeys(o,
              {"name", "type", "rect", "text", "font", "color", "align", "wordWrap", "autoSize", "pipeline", "field",
               "format", "suppressRepeated", "outline", "fill", "weight", "position", "image", "variable"},
              where);
    c.type = pick<ComponentType>(o.value(QLatin1String("type")),
                                 {{"label", ComponentType::Label},
                                  {"field", ComponentType::DataField},
                                  {"box", ComponentType::Box},
                                  {"line", ComponentType::Line},
                                  {"image", ComponentType::Image},
                                  {"variable", ComponentType::SystemVariable}},
                                 ComponentType::Label, where);
    const QJsonArray r = o.value(QLatin1String("rect")).toArray();
    // "rect" is mandatory: a missing key reads as an empty array and fails here.
    if (r.size() != 4)
        fail(where, QStringLiteral("\"rect\" needs [left, top, width, height]"));
    // Each of the four entries must be a number, since null or text fails in toInt. Left and top
    // may be negative; only width and height are checked.
    c.left = toInt(r[0], 0, where);
    c.top = toInt(r[1], 0, where);
    c.width = toInt(r[2], 0, where);
    c.height = toInt(r[3], 0, where);
    if (c.width < 0 || c.height < 0)
        fail(where, QStringLiteral("negative size"));
    c.text = o.value(QLatin1String("text")).toString();
    // An absent font falls back to "Arial 10". A bad font string throws from parseFont without the
    // component path, though parseLayout still adds the line.
    c.font = parseFont(o.value(QLatin1String("font")).toString(QStringLiteral("Arial 10")));
    c.color = toColor(o.value(QLatin1String("color")), Qt::black, where);
    c.align =
        pick<Align>(o.value(QLatin1String("align")),
                    {{"left", Align::Left}, {"right", Align::Right}, {"center", Align::Center}}, Align::Left, where);
    c.wordWrap = o.value(QLatin1String("wordWrap")).toBool(false);
    c.autoSize = o.value(QLatin1String("autoSize")).toBool(false);
    // Defaults to the layout's main pipeline, so a data field with no "pipeline" key passes the
    // check below only when mainPipeline is set.
    c.pipeline = o.value(QLatin1String("pipeline")).toString(mainPipeline);
    c.field = o.value(QLatin1String("field")).toString();
    c.format = o.value(QLatin1String("format")).toString();
    c.suppressRepeated = o.value(QLatin1String("suppressRepeated")).toBool(false);
    c.outline = o.value(QLatin1String("outline")).toBool(true);
    c.fill = toColor(o.value(QLatin1String("fill")), Qt::white, where);
    c.weight = o.value(QLatin1String("weight")).toDouble(0.75);
    c.linePosition = pick<LinePosition>(o.value(QLatin1String("position")),
                                        {{"top", LinePosition::Top},
                                         {"bottom", LinePosition::Bottom},
                                         {"left", LinePosition::Left},
                                         {"right", LinePosition::Right}},
                                        LinePosition::Top, where);
    c.variable = pick<SystemVariable>(o.value(QLatin1String("variable")),
                                      {{"printDateTime", SystemVariable::PrintDateTime},
                                       {"pageCount", SystemVariable::PageCount},
                                       {"pageNumber", SystemVariable::PageNumber},
                                       {"pageNumberOfCount", SystemVariable::PageNumberOfCount}},
                                      SystemVariable::PrintDateTime, where);
    if (c.type == ComponentType::DataField && (c.field.isEmpty() || c.pipeline.isEmpty()))
        fail(where, QStringLiteral("a data field needs a pipeline and a field"));
    const QString image = o.value(QLatin1String("image")).toString();
    if (!image.isEmpty()) {
        // A relative image name resolves against baseDir. QDir::filePath returns an absolute name
        // unchanged.
        const QString path = QDir(baseDir).filePath(image);
        if (!c.image.load(path))
            fail(where, QStringLiteral("cannot read image %1").arg(path));
    }
    return c;
}

}  // namespace

// Words before the first number form the family, the first number is the size in points, and only
// "bold", "italic" or "underline" may follow it, case-sensitively. Example: "Arial Narrow 7 bold"
// gives family "Arial Narrow", 7 points, bold. A second number, any other word after the size, no
// family, or a size of zero or less all throw.
QFont parseFont(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QFont f;
    QStringList family;
    double size = 10;
    bool sized = false;
    for (const QString& w : words) {
        bool isNumber = false;
        const double v = w.toDouble(&isNumber);
        if (!sized && isNumber) {
            size = v;
            sized = true;
        } else if (sized && w == QLatin1String("bold")) {
            f.setBold(true);
        } else if (sized && w == QLatin1String("italic")) {
            f.setItalic(true);
        } else if (sized && w == QLatin1String("underline")) {
            f.setUnderline(true);
        } else if (!sized) {
            family << w;
        } else {
            throw LayoutError(QStringLiteral("bad font \"%1\"").arg(text));
        }
    }
    if (family.isEmpty() || !sized || size <= 0)
        throw LayoutError(QStringLiteral("bad font \"%1\"").arg(text));
    f.setFamily(family.join(QLatin1Char(' ')));
    f.setPointSizeF(size);
    // Layout positions come from design metrics; hinting would move text.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

// The line of a byte offset of the text, from 1.
int lineAt(const QByteArray& text, qsizetype offset)
{
    return int(text.left(offset).count('\n')) + 1;
}

// The line of the component named `name`: layouts hold one component a line. 0 when it cannot be told.
int componentLine(const QByteArray& json, const QString& name)
{
    if (name.isEmpty())
        return 0;
    // The name is escaped so that regular-expression characters in it match literally. Only the
    // first "name" with that value anywhere in the text counts.
    const QRegularExpression at(QStringLiteral("\"name\"\\s*:\\s*\"%1\"").arg(QRegularExpression::escape(name)));
    const QString text = QString::fromUtf8(json);
    const QRegularExpressionMatch m = at.match(text);
    return m.hasMatch() ? int(QStringView(text).left(m.capturedStart()).count(u'\n')) + 1 : 0;
}

}  // namespace

// Only a syntax error stops parsing at once. A top-level array yields an empty object from
// doc.object(), so every setting then takes its default.
Layout parseLayout(const QByteArray& json, const QString& baseDir)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // err.offset is a byte offset into json, which lineAt turns into a line.
    if (doc.isNull())
        throw LayoutError(QStringLiteral("layout: %1 at offset %2").arg(err.errorString()).arg(err.offset), QString(),
                          lineAt(json, err.offset));
    const QJsonObject root = doc.object();
    checkKeys(root, {"name", "page", "output", "pipelines", "mainPipeline", "groups", "bands"},
              QStringLiteral("layout"));

    Layout l;
    l.name = root.value(QLatin1String("name")).toString();
    const QString where = l.name.isEmpty() ? QStringLiteral("layout") : l.name;

    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    checkKeys(page, {"paper", "width", "height", "orientation", "margins", "columns", "columnWidth"},
              where + QStringLiteral("/page"));
    // Each page value defaults to PageSetup's own, so an empty or missing page object keeps A4
    // portrait with margins of 6350.
    l.page.paper = page.value(QLatin1String("paper")).toString(l.page.paper);
    l.page.width = toInt(page.value(QLatin1String("width")), l.page.width, where);
    l.page.height = toInt(page.value(QLatin1String("height")), l.page.height, where);
    l.page.landscape =
        pick<bool>(page.value(QLatin1String("orientation")), {{"portrait", false}, {"landscape", true}}, false, where);
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    // Margins are all or nothing: an absent or empty array keeps the defaults, and any count other
    // than four fails.
    if (!m.isEmpty()) {
        if (m.size() != 4)
            fail(where, QStringLiteral("\"margins\" needs [left, top, right, bottom]"));
        l.page.marginLeft = toInt(m[0], 0, where);
        l.page.marginTop = toInt(m[1], 0, where);
        l.page.marginRight = toInt(m[2], 0, where);
        l.page.marginBottom = toInt(m[3], 0, where);
    }
    // A column count of zero or below becomes 1.
    l.page.columns = std::max(1, toInt(page.value(QLatin1String("columns")), 1, where));
    l.page.columnWidth = toInt(page.value(QLatin1String("columnWidth")), 0, where);

    const QJsonObject out = root.value(QLatin1String("output")).toObject();
    checkKeys(out, {"device", "jobName", "fileName", "printDialog", "allowPrintToFile"},
              where + QStringLiteral("/output"));
    l.output.device = out.value(QLatin1String("device")).toString(l.output.device);
    l.output.jobName = out.value(QLatin1String("jobName")).toString(l.output.jobName);
    l.output.fileName = out.value(QLatin1String("fileName")).toString();
    l.output.showPrintDialog = out.value(QLatin1String("printDialog")).toBool(true);
    l.output.allowPrintToFile = out.value(QLatin1String("allowPrintToFile")).toBool(false);

    // Entries that are not strings become empty strings in the list.
    for (const QJsonValue p : root.value(QLatin1String("pipelines")).toArray())
        l.pipelines << p.toString();
    l.mainPipeline = root.value(QLatin1String("mainPipeline")).toString();
    // Appended when missing, so pipelines always contains a non-empty main pipeline.
    if (!l.mainPipeline.isEmpty() && !l.pipelines.contains(l.mainPipeline))
        l.pipelines << l.mainPipeline;

    // Groups are parsed before bands, because the band checks below look groups up by name.
    for (const QJsonValue gv : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = gv.toObject();
        checkKeys(o, {"name", "pipeline", "field", "format", "keepTogether"}, where + QStringLiteral("/groups"));
        Group g;
        g.name = o.value(QLatin1String("name")).toString();
        g.pipeline = o.value(QLatin1String("pipeline")).toString(l.mainPipeline);
        g.field = o.value(QLatin1String("field")).toString();
        g.format = o.value(QLatin1String("format")).toString();
        g.keepTogether = o.value(QLatin1String("keepTogether")).toBool(true);
        if (g.name.isEmpty() || g.field.isEmpty())
            fail(where, QStringLiteral("a group needs a name and a field"));
        l.groups.push_back(g);
    }

    // The highest rank seen so far, -1 before the first band.
    int order = -1;
    for (const QJsonValue bv : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject o = bv.toObject();
        const QString bwhere = where + QLatin1Char('/') + o.value(QLatin1String("type")).toString();
        checkKeys(o, {"type", "group", "height", "canGrow", "components"}, bwhere);
        Band b;
        // A band without "type" is a detail band.
        b.type = pick<BandType>(o.value(QLatin1String("type")),
                                {{"header", BandType::Header},
                                 {"groupHeader", BandType::GroupHeader},
                                 {"detail", BandType::Detail},
                                 {"groupFooter", BandType::GroupFooter},
                                 {"summary", BandType::Summary},
                                 {"footer", BandType::Footer}},
                                BandType::Detail, bwhere);
        b.group = o.value(QLatin1String("group")).toString();
        b.height = toInt(o.value(QLatin1String("height")), 0, bwhere);
        b.canGrow = o.value(QLatin1String("canGrow")).toBool(false);
        const bool grouped = b.type == BandType::GroupHeader || b.type == BandType::GroupFooter;
        // Only group headers and footers must name a known group. Other bands may carry any
        // "group" text, which then only takes part in the duplicate check.
        if (grouped && !l.findGroup(b.group))
            fail(bwhere, QStringLiteral("unknown group \"%1\"").arg(b.group));
        // Two bands of the same type and group text fail, such as two detail bands or two headers
        // of one group.
        for (const Band& other : l.bands)
            if (other.type == b.type && other.group == b.group)
                fail(bwhere, QStringLiteral("band given twice"));
        // Page order: header, group headers, detail, group footers, summary, footer.
        const int rank = b.type == BandType::Footer ? 6 : int(b.type);
        // Header to summary rank 0 to 4 by enum value, and footer ranks 6. No band may rank below
        // one already given, but equal ranks may follow each other, so several group headers or
        // footers sit together. Example: a detail band after a group footer (2 < 3) fails.
        if (rank < order && !(b.type == BandType::GroupHeader && order == int(BandType::GroupHeader)))
            fail(bwhere, QStringLiteral("bands must be given in page order"));
        order = std::max(order, rank);
        for (const QJsonValue cv : o.value(QLatin1String("components")).toArray()) {
            try {
                b.components.push_back(parseComponent(cv.toObject(), baseDir, l.mainPipeline, bwhere));
            } catch (const LayoutError& e) {
                throw LayoutError(e.message(), QString(),
                                  componentLine(json, cv.toObject().value(QLatin1String("name")).toString()));
            }
        }
        l.bands.push_back(std::move(b));
    }
    return l;
}

Layout loadLayout(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("cannot read layout %1: %2").arg(path, f.errorString()), path);
    try {
        // The layout's own folder is the base, so image names resolve next to the layout file.
        return parseLayout(f.readAll(), QFileInfo(path).absolutePath());
    } catch (const LayoutError& e) {
        // The path is added to any LayoutError from parsing, keeping its line.
        throw LayoutError(e.message(), path, e.line());
    }
}

// Worked example: 1234.567 with "#,##0.00" gives 2 decimals, grouping and 1 minimum integer digit.
// The value is rounded to 1234.57, split into "1234" and "57", grouped into "1,234" and joined as
// "1,234.57", with the locale's separators in place of ',' and '.'.
QString formatNumber(double value, const QString& picture, const QLocale& locale)
{
    // An empty picture gives up to 15 significant digits. The 'g' form may switch to exponent
    // notation for very large or small values.
    if (picture.isEmpty())
        return locale.toString(value, 'g', 15);
    const int point = picture.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts only the unbroken run of '0' or '#' right after the point: "0.00" gives 2, and
    // "#.#0x" also gives 2.
    if (point >= 0)
        for (int i = point + 1;
             i < picture.size() && (picture[i] == QLatin1Char('0') || picture[i] == QLatin1Char('#')); ++i)
            ++decimals;
    const QString intPart = point >= 0 ? picture.left(point) : picture;
    const bool grouped = intPart.contains(QLatin1Char(','));
    // Every '0' before the point counts: "#,##0" gives 1 and "000" gives 3.
    const int minInt = int(intPart.count(QLatin1Char('0')));

    // Powers of ten up to 10^22 are exact doubles: a table gives what pow() would, without its cost on every value.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    const double scale = decimals < int(std::size(kPowers)) ? kPowers[decimals] : std::pow(10.0, decimals);
    // The magnitude is rounded half away from zero at that many decimals, and the sign is added
    // back at the end.
    const double rounded = std::round(std::abs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', decimals);
    QString whole = point >= 0 && decimals > 0 ? digits.left(digits.indexOf(QLatin1Char('.'))) : digits;
    const QString frac = decimals > 0 ? digits.mid(digits.indexOf(QLatin1Char('.')) + 1) : QString();
    // With no required integer digit, a zero integer part is dropped: 0.5 with "#.00" gives ".50".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouped) {
        const QString sep = locale.groupSeparator();
        // Separators go in from the right every three digits: "1234567" gets them at positions 4
        // and 1, giving "1,234,567".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, sep);
    }
    QString text = whole;
    if (decimals > 0)
        text += locale.decimalPoint() + frac;
    // A value that rounds to zero prints without a sign.
    if (value < 0 && rounded != 0)
        text.prepend(locale.negativeSign());
    return text;
}

// Trace: "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy HH:mm". The "mm" before any hour becomes month "MM",
// "hh" becomes "HH", and "nn" becomes minutes "mm".
QString qtDateFormat(const QString& picture)
{
    // Delphi-style pictures: "mm" after an hour means minutes, "nn" is minutes.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < picture.size();) {
        // Letters are compared in lower case, so "DD" or "NN" are read as "dd" and "nn".
        const QChar ch = picture[i].toLower();
        int n = 1;
        while (i + n < picture.size() && picture[i + n].toLower() == ch)
            ++n;
        const QString run(n, ch);
        // "m" means minutes only directly after an hour run, with only non-letters between them,
        // so "hh:mm" gives "HH:mm". The flag is cleared by that "m", so a later "mm" is a month
        // again.
        if (ch == QLatin1Char('m')) {
            out += afterHour ? QString(n, QLatin1Char('m')) : QString(n, QLatin1Char('M'));
            afterHour = false;
        } else if (ch == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (ch == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('H'));
            afterHour = true;
        } else if (ch == QLatin1Char('d') || ch == QLatin1Char('y') || ch == QLatin1Char('s')) {
            // d, y and s are written lower-cased, as Qt's day, year and second letters.
            out += run;
        } else {
            // Any other run is copied as written, case included.
            out += picture.mid(i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace zrep
