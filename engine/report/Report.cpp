#include "Report.h"

#include "StagingFile.h"
#include "PdfWriter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QPrinter>
#include <QTextLayout>

#include <array>
#include <cmath>

#include "DialogService.h"

namespace zrep {

namespace {

// Text is measured at 100 pixels per millimetre: fine enough that positions
// match what a PDF or printer draws with the font's design metrics.
constexpr double kMeasureDpi = 2540.0;
constexpr double kMicronsPerPixel = 25400.0 / kMeasureDpi;

QImage& measureDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: return true;
    default: return false;
    }
}

bool isNumberPicture(const QString& format)
{
    return !format.isEmpty() && (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'))) &&
        !format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pagination walks the data and lays out every band instance in band
// coordinates, then places the instances on pages as soon as nothing that
// follows can move them (an open keep-together group holds its instances
// back). A page gets its header when it opens and its footer when it closes;
// the texts that show the page count are laid out again once it is known.
class Report::Paginator {
public:
    Paginator(Report& report, Document& doc)
        : r(report)
        , d(doc)
        , L(report.m_layout)
    {}

    void begin()
    {
        d = Document();
        const PageSetup& p = L.page;
        d.pageWidth = p.landscape ? std::max(p.width, p.height) : std::min(p.width, p.height);
        d.pageHeight = p.landscape ? std::min(p.width, p.height) : std::max(p.width, p.height);
        d.paper = p.paper;
        d.landscape = p.landscape;
        now = r.m_fixedNow.isValid() ? r.m_fixedNow : QDateTime::currentDateTime();
        prepare();
        beginPages();
        if (!L.mainPipeline.isEmpty())
            main = cursorFor(L.mainPipeline, L.name);
        if (main && detail)
            main->first();
    }

    // Walks at most `rows` rows; true once every page is made.
    bool step(int rows)
    {
        for (int n = 0; !walked; ++n) {
            if (main && detail && !main->eof()) {
                if (n >= rows) {
                    placeSettled();
                    return false;
                }
                walkRow();
                main->next();
                continue;
            }
            if (any)
                closeGroups(0);
            if (summary)
                push(layoutBand(*summary));
            walked = true;
        }
        placeSettled();
        finish();
        return true;
    }

private:
    struct Bound {  // a component resolved for this run
        const Component* c = nullptr;
        quint16 index = 0;  // in its band
        quint16 style = 0;
        quint32 frame = 0;  // the component's rectangle, or the edge a line is drawn along
        Cursor* cursor = nullptr;
        int fieldIndex = -1;
        QString last;  // for repeated-value suppression
        bool hasLast = false;
    };
    struct BandRun {
        int index = -1;
        std::vector<Bound> parts;
    };
    struct Instance {
        int band;
        int height;
        quint32 first, count;
        int groupEnd = -1;  // keep-together block: last instance of the group
    };
    struct GroupRun {
        const Group* g;
        Cursor* cursor;
        int fieldIndex;
        BandRun* header = nullptr;
        BandRun* footer = nullptr;
        QString key{};
        int headerInstance = -1;  // while the group is open
        int height = 0;  // of its instances so far
        bool released = false;  // too tall to keep together
        std::vector<QVariant> lastRow{};  // footer values of the group's last row
    };

    Report& r;
    Document& d;
    Layout& L;
    QDateTime now;
    std::vector<BandRun> runs;
    BandRun* header = nullptr;
    BandRun* footer = nullptr;
    BandRun* detail = nullptr;
    BandRun* summary = nullptr;
    std::vector<GroupRun> groups;
    Cursor* main = nullptr;
    bool any = false;  // a row was walked
    bool walked = false;
    std::deque<Instance> body;  // made and not yet placed
    int made = 0, placedCount = 0;  // instances
    // Placement
    int bodyTop = 0, bodyBottom = 0, bodyHeight = 0, columnWidth = 0;
    int page = 0, column = 0, y = 0;
    bool emptyColumn = true, pageOpen = false;
    quint32 pageFirst = 0;
    QHash<QString, quint16> styleIndex;
    std::vector<QFontMetricsF> metrics;  // per style
    // Per style, in microns: asked of the font for every text, they would
    // take the font database's lock each time.
    struct LineMetrics {
        double ascent = 0, height = 0;
    };
    std::vector<LineMetrics> lineMetrics;
    std::vector<std::array<float, 128>> advances;  // per style, widths of printable ASCII
    // By text number: its shaped width, and the style it was shaped in + 1.
    zcore::ChunkedArray<double> shapedWidth;
    zcore::ChunkedArray<quint16> shapedStyle;
    static constexpr qsizetype kMaxHeads = 4096;
    QHash<QString, double> heads;  // style as a first character, then the head
    int pageNumber = 0, pageCount = 0;

    Cursor* cursorFor(const QString& pipeline, const QString& where)
    {
        auto it = r.m_pipelines.find(pipeline);
        if (it == r.m_pipelines.end() || !it->second)
            throw ReportError(QStringLiteral("%1: pipeline %2 has no data").arg(where, pipeline),
                              zcore::ErrorKind::Layout);
        return it->second;
    }

    static int fieldIndexOf(Cursor* cursor, const QString& field, const QString& where)
    {
        const QStringList names = cursor->fields();
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                return i;
        // A closed query knows no fields and reads as empty.
        if (names.isEmpty())
            return -1;
        throw ReportError(QStringLiteral("%1: field %2 not found").arg(where, field), zcore::ErrorKind::Layout);
    }

    quint16 styleFor(const Component& c)
    {
        Style s;
        s.font = c.font;
        switch (c.type) {
        case ComponentType::Box:
            s.color = Qt::black;
            s.fill = c.fill;
            s.weight = c.outline ? c.weight : 0;
            break;
        case ComponentType::Line:
            s.color = c.color;
            s.weight = c.weight;
            break;
        case ComponentType::Image: s.image = c.image; break;
        default: s.color = c.color;
        }
        QString key =
            QStringLiteral("%1|%2|%3|%4|%5")
                .arg(int(c.type))
                .arg(s.font.key())
                .arg(s.color.name(QColor::HexArgb), s.fill.isValid() ? s.fill.name(QColor::HexArgb) : QString())
                .arg(s.weight);
        if (c.type == ComponentType::Image)
            key += QString::number(s.image.cacheKey());
        if (auto it = styleIndex.constFind(key); it != styleIndex.constEnd())
            return *it;
        if (d.styles.size() >= 0xFFFF)
            throw ReportError(QStringLiteral("too many styles"), zcore::ErrorKind::Limit);
        const quint16 i = quint16(d.styles.size());
        d.styles.push_back(s);
        metrics.emplace_back(s.font, &measureDevice());
        std::array<float, 128> adv{};
        for (int ch = 32; ch < 127; ++ch)
            adv[size_t(ch)] = float(metrics.back().horizontalAdvance(QLatin1Char(char(ch))));
        advances.push_back(adv);
        lineMetrics.push_back({metrics.back().ascent() * kMicronsPerPixel, metrics.back().height() * kMicronsPerPixel});
        styleIndex.insert(key, i);
        return i;
    }

    static QRect frameOf(const Component& c)
    {
        if (c.type != ComponentType::Line)
            return QRect(c.left, c.top, c.width, c.height);
        // The pen lies inside the frame along the chosen edge.
        const int w = int(std::lround(c.weight * 25400.0 / 72.0));
        switch (c.linePosition) {
        case LinePosition::Top: return QRect(c.left, c.top + w / 2, c.width, 0);
        case LinePosition::Bottom: return QRect(c.left, c.top + c.height - w / 2, c.width, 0);
        case LinePosition::Left: return QRect(c.left + w / 2, c.top, 0, c.height);
        case LinePosition::Right: return QRect(c.left + c.width - w / 2, c.top, 0, c.height);
        }
        return {};
    }

    void prepare()
    {
        runs.reserve(L.bands.size());
        for (int b = 0; b < int(L.bands.size()); ++b) {
            const Band& band = L.bands[size_t(b)];
            BandRun run;
            run.index = b;
            if (band.components.size() > 0xFFFF)
                throw ReportError(QStringLiteral("%1: too many components in a band").arg(L.name),
                                  zcore::ErrorKind::Limit);
            for (const Component& c : band.components) {
                Bound bound;
                bound.c = &c;
                bound.index = quint16(run.parts.size());
                bound.style = styleFor(c);
                bound.frame = d.addFrame(frameOf(c));
                if (c.type == ComponentType::DataField) {
                    const QString where = L.name + QLatin1Char('/') + c.name;
                    bound.cursor = cursorFor(c.pipeline, where);
                    bound.fieldIndex = fieldIndexOf(bound.cursor, c.field, where);
                }
                run.parts.push_back(bound);
            }
            runs.push_back(std::move(run));  // reserved: the pointers below stay valid
            switch (band.type) {
            case BandType::Header: header = &runs.back(); break;
            case BandType::Footer: footer = &runs.back(); break;
            case BandType::Detail: detail = &runs.back(); break;
            case BandType::Summary: summary = &runs.back(); break;
            default: break;
            }
        }
        for (const Group& g : L.groups) {
            const QString where = L.name + QLatin1Char('/') + g.name;
            GroupRun gr{&g, cursorFor(g.pipeline, where), 0};
            gr.fieldIndex = fieldIndexOf(gr.cursor, g.field, where);
            for (BandRun& run : runs) {
                const Band& band = L.bands[size_t(run.index)];
                if (band.group == g.name && band.type == BandType::GroupHeader)
                    gr.header = &run;
                if (band.group == g.name && band.type == BandType::GroupFooter)
                    gr.footer = &run;
            }
            groups.push_back(gr);
        }
        // Every pipeline but the main one stands on its first row (totals).
        for (auto& [name, cursor] : r.m_pipelines)
            if (cursor && name.compare(L.mainPipeline, Qt::CaseInsensitive) != 0)
                cursor->first();
    }

    QString valueText(const QVariant& v, const QString& format) const
    {
        if (v.isNull() || !v.isValid())
            return {};
        if (isNumeric(v))
            return formatNumber(v.toDouble(), format, r.m_locale);
        switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : qtDateFormat(format));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                            : qtDateFormat(format));
        default: break;
        }
        QString s = v.toString();
        if (isNumberPicture(format)) {
            // Drivers hand exact decimals over as text.
            bool ok = false;
            const double x = s.toDouble(&ok);
            if (ok)
                return formatNumber(x, format, r.m_locale);
        }
        return s;
    }

    QString variableText(const Component& c) const
    {
        switch (c.variable) {
        case SystemVariable::PrintDateTime:
            return now.toString(qtDateFormat(c.text.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : c.text));
        case SystemVariable::PageCount: return QString::number(pageCount);
        case SystemVariable::PageNumber: return QString::number(pageNumber);
        case SystemVariable::PageNumberOfCount: return QStringLiteral("%1 / %2").arg(pageNumber).arg(pageCount);
        }
        return {};
    }

    // Digits, separators and blanks: no font kerns them against each other.
    static bool isPlain(ushort u)
    {
        return (u >= '0' && u <= '9') || u == '.' || u == ',' || u == '-' || u == '/' || u == ':' || u == ' ';
    }

    // Widths from a table of ASCII advances are exact for numbers and dates;
    // for other text they only tell a text that plainly fits from one that
    // must be measured. `id` is the text's number in the document.
    double textWidth(quint16 style, quint32 id, const QString& s, bool exact)
    {
        const auto& adv = advances[style];
        double w = 0;
        qsizetype last = -1;  // the last character that is not plain
        for (qsizetype i = 0; i < s.size(); ++i) {
            const ushort u = s[i].unicode();
            if (u < 32 || u >= 127)
                return measured(style, id, s, s.size());
            w += adv[u];
            if (!isPlain(u))
                last = i;
        }
        if (last < 0 || !exact)
            return w;
        return measured(style, id, s, last + 2);
    }

    // A text measured once: names repeat on every page, and shaping one costs
    // more than the rest of its line. The widths lie by text number, so a
    // long report's new texts land at the end of the table, where a hash
    // table would scatter them over memory the processor no longer caches.
    // A text measured in another style since is measured again. Only its
    // first `head` characters are shaped: an ASCII text that ends in a number
    // ("OC 228740") is shaped up to the first plain character after its last
    // letter, a head that many texts share, and the rest is summed from the
    // table of advances.
    double measured(quint16 style, quint32 id, const QString& s, qsizetype head)
    {
        if (id >= shapedStyle.size()) {  // a text added since: the pool holds it
            shapedStyle.resize(d.texts.size());
            shapedWidth.resize(d.texts.size());
        }
        if (shapedStyle[id] != style + 1) {
            double w = 0;
            if (head >= s.size()) {
                w = metrics[style].horizontalAdvance(s);
            } else {
                w = headWidth(style, QStringView(s).first(head));
                for (qsizetype i = head; i < s.size(); ++i)
                    w += advances[style][s[i].unicode()];
            }
            shapedWidth[id] = w;
            shapedStyle[id] = quint16(style + 1);
        }
        return shapedWidth[id];
    }

    // The shaped widths of the heads of texts that end in numbers, by style
    // and head; emptied when full, as every text could have a head of its own.
    double headWidth(quint16 style, QStringView head)
    {
        QString key = QChar(char16_t(style));
        key += head;
        if (const auto it = heads.constFind(key); it != heads.constEnd())
            return *it;
        if (heads.size() >= kMaxHeads)
            heads.clear();
        const double w = metrics[style].horizontalAdvance(head.toString());
        heads.insert(key, w);
        return w;
    }

    // Lays out a text component; returns the height it needs.
    int layoutText(const Bound& b, const QString& text, quint8 flags)
    {
        const Component& c = *b.c;
        const double ascent = lineMetrics[b.style].ascent;
        const double lineHeight = lineMetrics[b.style].height;
        auto push = [&](quint32 id, double width, double top) {
            Command cmd;
            cmd.kind = Command::Text;
            cmd.style = b.style;
            cmd.component = b.index;
            cmd.flags = flags;
            cmd.frame = b.frame;
            double x = c.left;
            if (c.align == Align::Right)
                x = c.left + c.width - width;
            else if (c.align == Align::Center)
                x = c.left + (c.width - width) / 2;
            cmd.x = qint32(std::lround(x));
            cmd.y = qint32(std::lround(top + ascent));
            // A single-line auto-sized text is never cut: its frame widens from
            // its anchor and grows to the font's line height.
            if (c.autoSize && !c.wordWrap) {
                const int h = std::max(c.height, int(std::ceil(lineHeight)));
                if (width > c.width)
                    cmd.frame = d.addFrame(QRect(cmd.x, c.top, int(std::ceil(width)), h));
                else if (h != c.height)
                    cmd.frame = d.addFrame(QRect(c.left, c.top, c.width, h));
            } else if (width > c.width + 1 || top + lineHeight > c.top + c.height + 1) {
                cmd.flags |= Command::Clip;
            }
            cmd.text = id;
            d.commands.push_back(cmd);
        };
        if (text.isEmpty())
            return c.height;
        if (!c.wordWrap || c.width <= 0) {
            // Left-aligned text needs its width only to know whether it fits.
            const bool left = c.align == Align::Left;
            const quint32 id = d.texts.add(text);
            double width = textWidth(b.style, id, text, !left) * kMicronsPerPixel;
            if (left && width > c.width * 0.97)
                width = textWidth(b.style, id, text, true) * kMicronsPerPixel;
            push(id, width, c.top);
            return c.height;
        }
        QTextLayout tl(text, c.font, &measureDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        double y = 0;
        const double widthPx = c.width / kMicronsPerPixel;
        const int firstCommand = int(d.commands.size());
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            line.setLineWidth(widthPx);
            const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
            push(d.texts.add(part), line.naturalTextWidth() * kMicronsPerPixel, c.top + y);
            y += lineHeight;
        }
        tl.endLayout();
        const int needed = int(std::ceil(y));
        if (c.autoSize) {
            // A growing label clips nothing vertically: its frame grows too.
            const quint32 grown = d.addFrame(QRect(c.left, c.top, c.width, std::max(c.height, needed)));
            for (size_t i = size_t(firstCommand); i < d.commands.size(); ++i) {
                Command& cmd = d.commands[i];
                cmd.frame = grown;
                if (cmd.x >= c.left && cmd.x <= c.left + c.width)
                    cmd.flags &= quint8(~Command::Clip);
            }
            return std::max(c.height, needed);
        }
        return c.height;
    }

    // Lays out one band instance in band coordinates. Data fields read their
    // cursors, or the values kept in row (one per component) when given.
    Instance layoutBand(BandRun& run, const std::vector<QVariant>* row = nullptr)
    {
        const Band& band = L.bands[size_t(run.index)];
        Instance inst{run.index, band.height, quint32(d.commands.size()), 0};
        int bottom = band.height;
        for (size_t part = 0; part < run.parts.size(); ++part) {
            Bound& b = run.parts[part];
            const Component& c = *b.c;
            switch (c.type) {
            case ComponentType::Label: bottom = std::max(bottom, c.top + layoutText(b, c.text, 0)); break;
            case ComponentType::SystemVariable:
                bottom = std::max(bottom, c.top + layoutText(b, variableText(c), 0));
                break;
            case ComponentType::DataField: {
                const QString text = valueText(row ? (*row)[part] : b.cursor->valueAt(b.fieldIndex), c.format);
                quint8 flags = 0;
                if (c.suppressRepeated) {
                    if (b.hasLast && b.last == text)
                        flags = Command::Suppressed | Command::Repeated;
                    b.last = text;
                    b.hasLast = true;
                }
                bottom = std::max(bottom, c.top + layoutText(b, text, flags));
                break;
            }
            case ComponentType::Box:
            case ComponentType::Line:
            case ComponentType::Image: {
                Command cmd;
                cmd.kind = c.type == ComponentType::Box ? Command::Box
                    : c.type == ComponentType::Line     ? Command::Line
                                                        : Command::Image;
                cmd.style = b.style;
                cmd.component = b.index;
                cmd.frame = b.frame;
                if (c.type != ComponentType::Image || !c.image.isNull())
                    d.commands.push_back(cmd);
                break;
            }
            }
        }
        inst.count = quint32(d.commands.size()) - inst.first;
        if (band.canGrow)
            inst.height = bottom;
        return inst;
    }

    void walkRow()
    {
        // The outermost group whose break text changed restarts it and every
        // group inside it.
        size_t changed = groups.size();
        for (size_t g = 0; g < groups.size(); ++g) {
            const QString key = valueText(groups[g].cursor->valueAt(groups[g].fieldIndex), groups[g].g->format);
            if ((!any || key != groups[g].key) && changed == groups.size())
                changed = g;
            groups[g].key = key;
        }
        if (any)
            closeGroups(changed);
        for (size_t g = changed; g < groups.size(); ++g) {
            groups[g].headerInstance = made;
            groups[g].height = 0;
            groups[g].released = false;
            if (groups[g].header)
                push(layoutBand(*groups[g].header));
            else
                push(Instance{-1, 0, quint32(d.commands.size()), 0});
        }
        push(layoutBand(*detail));
        for (GroupRun& g : groups)
            if (g.footer)
                keepFooterValues(g);
        any = true;
    }

    void push(const Instance& in)
    {
        body.push_back(in);
        ++made;
        for (GroupRun& g : groups)
            if (g.headerInstance >= 0)
                g.height += in.height;
    }

    Instance& instance(int index) { return body[size_t(index - placedCount)]; }

    // Group footers print the values of the group's last row, which the
    // cursor has left behind by the time the group ends: keep them per row.
    void keepFooterValues(GroupRun& g)
    {
        g.lastRow.resize(g.footer->parts.size());
        for (size_t i = 0; i < g.footer->parts.size(); ++i) {
            const Bound& b = g.footer->parts[i];
            if (b.cursor)
                g.lastRow[i] = b.cursor->valueAt(b.fieldIndex);
        }
    }

    void closeGroups(size_t from)
    {
        for (size_t g = groups.size(); g-- > from;) {
            GroupRun& gr = groups[g];
            if (gr.footer)
                push(layoutBand(*gr.footer, &gr.lastRow));
            if (gr.g->keepTogether && gr.headerInstance >= 0 && !gr.released)
                instance(gr.headerInstance).groupEnd = made - 1;
            gr.headerInstance = -1;
        }
    }

    // Header and footer read the main pipeline as past its end, whenever
    // they are laid out; other pipelines stand on their row.
    Instance layoutPageBand(BandRun& run)
    {
        std::vector<QVariant> row(run.parts.size());
        for (size_t i = 0; i < run.parts.size(); ++i)
            if (run.parts[i].cursor && run.parts[i].cursor != main)
                row[i] = run.parts[i].cursor->valueAt(run.parts[i].fieldIndex);
        return layoutBand(run, &row);
    }

    static bool showsPageCount(const BandRun* run)
    {
        if (run)
            for (const Bound& b : run->parts)
                if (b.c->type == ComponentType::SystemVariable &&
                    (b.c->variable == SystemVariable::PageCount || b.c->variable == SystemVariable::PageNumberOfCount))
                    return true;
        return false;
    }

    void beginPages()
    {
        const PageSetup& p = L.page;
        // Heights of header and footer as on the first page.
        pageNumber = 1;
        pageCount = 1;
        const quint32 mark = quint32(d.commands.size());
        const int headerHeight = header ? layoutPageBand(*header).height : 0;
        const int footerHeight = footer ? layoutPageBand(*footer).height : 0;
        d.commands.resize(mark);
        bodyTop = p.marginTop + headerHeight;
        bodyBottom = d.pageHeight - p.marginBottom - footerHeight;
        bodyHeight = bodyBottom - bodyTop;
        columnWidth = p.columnWidth > 0 ? p.columnWidth : d.pageWidth - p.marginLeft - p.marginRight;
        y = bodyTop;
    }

    void openPage()
    {
        pageNumber = page + 1;
        pageCount = pageNumber;  // until the last page is known
        pageFirst = quint32(d.placements.size());
        if (header) {
            const Instance h = layoutPageBand(*header);
            d.placements.push_back({h.band, page, L.page.marginLeft, L.page.marginTop, h.height, h.first, h.count});
        }
        pageOpen = true;
    }

    void closePage()
    {
        pageNumber = page + 1;
        pageCount = pageNumber;
        if (footer) {
            const Instance f = layoutPageBand(*footer);
            d.placements.push_back({f.band, page, L.page.marginLeft, bodyBottom, f.height, f.first, f.count});
        }
        d.pages.push_back({pageFirst, quint32(d.placements.size()) - pageFirst});
        pageOpen = false;
        if (r.onPage && !r.onPage(d.pageCount()))
            throw Cancelled();
    }

    void advance()
    {
        if (++column >= L.page.columns) {
            column = 0;
            closePage();
            ++page;
        }
        y = bodyTop;
        emptyColumn = true;
    }

    // Places the instances that nothing after them can move any more.
    void placeSettled()
    {
        int settled = made;
        for (GroupRun& g : groups) {
            if (g.headerInstance < 0 || !g.g->keepTogether || g.released)
                continue;
            // A group taller than a page is never kept together.
            if (g.height > bodyHeight)
                g.released = true;
            else
                settled = std::min(settled, g.headerInstance);
        }
        while (placedCount < settled) {
            place(body.front());
            body.pop_front();
            ++placedCount;
        }
    }

    void place(const Instance& in)
    {
        if (in.band < 0 || (in.height == 0 && in.count == 0))
            return;
        if (in.groupEnd >= 0 && !emptyColumn) {
            int total = 0;
            for (int j = placedCount; j <= in.groupEnd; ++j)
                total += instance(j).height;
            if (y + total > bodyBottom && total <= bodyHeight)
                advance();
        }
        if (y + in.height > bodyBottom && !emptyColumn)
            advance();
        if (!pageOpen)
            openPage();
        if (emptyColumn) {
            // A repeated value opens a new page or column in full.
            for (quint32 k = in.first; k < in.first + in.count; ++k)
                d.commands[k].flags &= quint8(~Command::Suppressed);
        }
        d.placements.push_back(
            {in.band, page, L.page.marginLeft + column * columnWidth, y, in.height, in.first, in.count});
        y += in.height;
        emptyColumn = false;
    }

    void finish()
    {
        if (!pageOpen)
            openPage();
        closePage();
        const int pages = d.pageCount();
        pageCount = pages;
        const bool headerCounts = showsPageCount(header), footerCounts = showsPageCount(footer);
        if (!headerCounts && !footerCounts)
            return;
        // Every page but the last showed the count of its time.
        for (int pg = 0; pg + 1 < pages; ++pg) {
            pageNumber = pg + 1;
            const PageRecord& rec = d.pages[size_t(pg)];
            if (headerCounts)
                relayout(*header, d.placements[rec.first]);
            if (footerCounts)
                relayout(*footer, d.placements[rec.first + rec.count - 1]);
        }
    }

    // Lays a page's band out again, in its old commands when they are as many.
    void relayout(BandRun& run, Placement& pl)
    {
        const quint32 mark = quint32(d.commands.size());
        const Instance in = layoutPageBand(run);
        if (in.count == pl.count) {
            for (quint32 k = 0; k < in.count; ++k)
                d.commands[pl.first + k] = d.commands[mark + k];
            d.commands.resize(mark);
        } else {
            pl.first = in.first;
            pl.count = in.count;
        }
        pl.height = in.height;
    }
};

// ---------------------------------------------------------------------------

void renderPage(QPainter& painter, const Document& doc, int page)
{
    if (page < 0 || page >= doc.pageCount())
        return;
    const double fx = painter.device()->logicalDpiX() / 25400.0;
    const double fy = painter.device()->logicalDpiY() / 25400.0;
    int font = -1;  // style whose font and colour the painter holds
    auto rect = [&](const Placement& pl, const QRect& r) {
        return QRectF((pl.x + r.x()) * fx, (pl.y + r.y()) * fy, r.width() * fx, r.height() * fy);
    };
    doc.forEachCommand(page, [&](const Placement& pl, const Command& c) {
        const Style& s = doc.styles[c.style];
        switch (c.kind) {
        case Command::Text: {
            if (c.flags & Command::Suppressed)
                return;
            if (font != c.style) {
                painter.setFont(s.font);
                painter.setPen(s.color);
                font = c.style;
            }
            const QPointF at((pl.x + c.x) * fx, (pl.y + c.y) * fy);
            // The painter reads the text during the call only: no copy of it is made.
            const QStringView v = doc.texts.view(c.text);
            const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(v.utf16()), v.size());
            if (c.flags & Command::Clip) {
                painter.save();
                painter.setClipRect(rect(pl, doc.frame(c)), Qt::IntersectClip);
                painter.drawText(at, text);
                painter.restore();
            } else {
                painter.drawText(at, text);
            }
            break;
        }
        case Command::Box:
        case Command::Line: {
            const double w = s.weight * 25400.0 / 72.0 * fy;
            if (s.weight > 0)
                painter.setPen(QPen(s.color, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            else
                painter.setPen(Qt::NoPen);
            font = -1;
            const QRectF r = rect(pl, doc.frame(c));
            if (c.kind == Command::Line) {
                painter.drawLine(r.topLeft(), r.bottomRight());
            } else {
                painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
                // The outline lies inside the frame.
                painter.drawRect(s.weight > 0 ? r.adjusted(w / 2, w / 2, -w / 2, -w / 2) : r);
                painter.setBrush(Qt::NoBrush);
            }
            break;
        }
        case Command::Image: painter.drawImage(rect(pl, doc.frame(c)), s.image); break;
        }
    });
}

// ---------------------------------------------------------------------------

Report::Report(Layout layout, QObject* parent)
    : QObject(parent)
    , m_layout(std::move(layout))
{}

Report::~Report() = default;

void Report::setPipeline(const QString& name, Cursor* cursor)
{
    m_pipelines[name] = cursor;
}

void Report::setDeviceType(const QString& device)
{
    if (device != QLatin1String("Screen") && device != QLatin1String("Printer") && device != QLatin1String("PDFFile"))
        throw ReportError(QStringLiteral("unknown device \"%1\"").arg(device));
    m_layout.output.device = device;
}

void Report::start()
{
    m_run.reset();
    if (beforePrint)
        beforePrint(*this);
    auto run = std::make_unique<Paginator>(*this, m_doc);
    run->begin();
    m_run = std::move(run);
}

bool Report::step(int rows)
{
    if (!m_run)
        return true;
    // A failed step leaves no pagination to go on with.
    auto run = std::move(m_run);
    if (!run->step(rows)) {
        m_run = std::move(run);
        return false;
    }
    return true;
}

const Document& Report::generate()
{
    start();
    while (!step(4096)) {}
    return m_doc;
}

bool Report::print(QWidget* parent)
{
    const QString device = deviceType();
    if (device == QLatin1String("Printer"))
        return printToPrinter(parent);
    if (device == QLatin1String("PDFFile")) {
        if (showPrintDialog()) {
            const QString path = zui::DialogService::instance().saveFileName(parent, m_layout.output.jobName,
                                                                             fileName(), QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty())
                return false;
            setFileName(path);
        }
        writePdf(fileName());
        return true;
    }
    generate();
    emit pagesReady();
    return true;
}

namespace {

void setUpPage(QPagedPaintDevice& device, const PageSetup& page)
{
    device.setPageSize(pageSizeOf(page.paper, page.width, page.height));
    device.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Paints pages from..to (1-based) onto a painter begun on device.
void renderPages(QPainter& painter, QPagedPaintDevice& device, const Document& doc, int from, int to)
{
    for (int pg = from; pg <= to; ++pg) {
        if (pg > from)
            device.newPage();
        renderPage(painter, doc, pg - 1);
    }
}

}  // namespace

QString Report::printToFileDefault() const
{
    QString name = fileName().isEmpty() ? m_layout.output.jobName + QStringLiteral(".pdf") : fileName();
    if (QFileInfo(name).isAbsolute())
        return name;
    // The user's documents folder, or the home folder where there is none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

bool Report::printToPrinter(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_layout.output.jobName);
    printer.setFullPage(true);
    setUpPage(printer, m_layout.page);
    if (showPrintDialog()) {
        if (!zui::DialogService::instance().print(parent, printer, allowPrintToFile(), printToFileDefault()))
            return false;
    }
    generate();
    paint(printer);
    return true;
}

void Report::paint(QPrinter& printer) const
{
    printer.setFullPage(true);
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), m_doc.pageCount()) : m_doc.pageCount();
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("the printer could not be started"), zcore::ErrorKind::IO);
    renderPages(painter, printer, m_doc, from, to);
    painter.end();
}

void Report::writePdf(const QString& path)
{
    generate();
    paintPdf(path);
}

void Report::paintPdf(const QString& path) const
{
    // Written beside the target and renamed over it (zfs::StagingFile): a
    // failed or interrupted run never leaves a half file under the report's
    // name, nor a staging file that a later run would not remove.
    try {
        zfs::StagingFile staging(path);
        const PdfInfo info{m_layout.output.jobName, QStringLiteral("zreport"),
                           m_fixedNow.isValid() ? m_fixedNow : QDateTime::currentDateTime()};
        if (!zrep::writePdf(staging.file(), m_doc, info)) {
            // A font the writer cannot embed: the painter draws the pages instead.
            staging.file().resize(0);
            staging.file().seek(0);
            paintPdfThroughPainter(staging.file(), path);
        }
        if (!staging.file().flush() || staging.file().error() != QFileDevice::NoError)
            throw ReportError(QStringLiteral("cannot write %1: %2").arg(path, staging.file().errorString()),
                              zcore::ErrorKind::IO);
        staging.commit();
    } catch (const zfs::StagingError& error) {
        throw ReportError(error.message(), zcore::ErrorKind::IO);
    }
}

void Report::paintPdfThroughPainter(QIODevice& out, const QString& path) const
{
    QPdfWriter writer(&out);
    writer.setTitle(m_layout.output.jobName);
    writer.setCreator(QStringLiteral("zreport"));
    writer.setResolution(1200);
    setUpPage(writer, m_layout.page);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("cannot write %1").arg(path), zcore::ErrorKind::IO);
    renderPages(painter, writer, m_doc, 1, m_doc.pageCount());
    if (!painter.end())
        throw ReportError(QStringLiteral("cannot write %1").arg(path), zcore::ErrorKind::IO);
}

}  // namespace zrep
