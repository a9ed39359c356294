/*
 * Keeps each report's state as JSON in its own folder and converts between that file and the
 * in-memory ReportState. toApi builds the public answer, toJson adds the owner, update time and
 * page count for the state file, and fromJson reads a state back, rejecting unknown phases,
 * malformed ids and unreadable dates. ReportStore maps checked ids to paths, replaces the state
 * file atomically, and passes cancellation between processes through a marker file in the report's
 * folder. sweep deletes by age, using the state's update time when it can be read and the folder's
 * modification time otherwise.
 */
#include "ReportStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace serve {
namespace {

// Day/month/year, used both to write and to parse the dates, and the same pattern WorkerPool
// passes to the child.
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kStateFile = QStringLiteral("state.json");
const QString kCancelFile = QStringLiteral("cancel");

}  // namespace

QString ReportState::phaseName(Phase phase)
{
    switch (phase) {
    case Queued: return QStringLiteral("queued");
    case Running: return QStringLiteral("running");
    case Done: return QStringLiteral("done");
    case Failed: return QStringLiteral("failed");
    }
    // Reached only for a value outside the enum; the empty name never matches in fromJson, so such
    // a state could not be read back.
    return {};
}

QJsonObject ReportState::toApi() const
{
    // Language 1, 2, 3 maps to pt, es, en; any other number gives value() an index out of range
    // and so an empty string, which fromJson turns back into 0.
    QJsonObject out{{"id", id},
                    {"state", phaseName(phase)},
                    {"company", choices.company},
                    {"from", choices.from.toString(kDate)},
                    {"to", choices.to.toString(kDate)},
                    {"variant", choices.sintetico ? "sintetico" : "analitico"},
                    {"language", QStringList{"pt", "es", "en"}.value(choices.language - 1)},
                    {"formats", QJsonArray::fromStringList(choices.formats)},
                    {"pagesDone", pagesDone},
                    {"created", created.toString(Qt::ISODate)}};
    if (phase == Done && choices.formats.contains(QLatin1String("pages")))
        out.insert("pageCount", pageCount);
    if (phase == Failed) {
        QJsonObject e{{"error", error}, {"status", errorStatus}};
        e.insert("field", errorField.isEmpty() ? QJsonValue() : QJsonValue(errorField));
        out.insert("error", e);
    }
    return out;
}

QJsonObject ReportState::toJson() const
{
    // pageCount is written in every phase so it survives a round trip, although the API shows it
    // only when Done with pages.
    QJsonObject out = toApi();
    out.insert("owner", owner);
    out.insert("updated", updated.toString(Qt::ISODateWithMs));
    out.insert("pageCount", pageCount);
    return out;
}

std::optional<ReportState> ReportState::fromJson(const QJsonObject& json)
{
    ReportState s;
    s.id = json.value("id").toString();
    const QString phase = json.value("state").toString();
    bool known = false;
    // Only one name can match; if none does, known stays false and the state is refused below.
    for (Phase p : {Queued, Running, Done, Failed})
        if (phase == phaseName(p)) {
            s.phase = p;
            known = true;
        }
    s.choices.company = json.value("company").toInt();
    s.choices.from = QDate::fromString(json.value("from").toString(), kDate);
    s.choices.to = QDate::fromString(json.value("to").toString(), kDate);
    s.choices.sintetico = json.value("variant").toString() == QLatin1String("sintetico");
    s.choices.language = int(QStringList{"pt", "es", "en"}.indexOf(json.value("language").toString())) + 1;
    for (const QJsonValue& f : json.value("formats").toArray())
        s.choices.formats << f.toString();
    s.pagesDone = json.value("pagesDone").toInt();
    s.pageCount = json.value("pageCount").toInt();
    const QJsonObject e = json.value("error").toObject();
    s.error = e.value("error").toString();
    s.errorStatus = e.value("status").toInt();
    s.errorField = e.value("field").toString();
    s.owner = json.value("owner").toString();
    s.created = QDateTime::fromString(json.value("created").toString(), Qt::ISODate);
    s.updated = QDateTime::fromString(json.value("updated").toString(), Qt::ISODateWithMs);
    // Missing numbers and strings fall back to zero or empty; only the phase, a valid id and both
    // dates are required.
    if (!known || !ReportStore::validId(s.id) || !s.choices.from.isValid() || !s.choices.to.isValid())
        return std::nullopt;
    return s;
}

ReportStore::ReportStore(const QString& dataDir)
    : m_root(QDir(dataDir).absoluteFilePath(QStringLiteral("reports")))
{
    // Callers learn of a failed mkpath through ok().
    m_ok = QDir().mkpath(m_root);
}

QString ReportStore::newId()
{
    quint64 bits[2];
    // Two 64-bit words are 16 bytes, which toHex turns into 32 lower-case digits, exactly the form
    // validId accepts.
    QRandomGenerator::system()->fillRange(bits);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex());
}

bool ReportStore::validId(const QString& id)
{
    // \A and \z anchor the whole string, so neither a trailing newline nor a partial match passes.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{32}\\z"));
    return pattern.match(id).hasMatch();
}

QString ReportStore::folder(const QString& id) const
{
    // Only an assertion, so release builds build the path from whatever they are given; read and
    // remove check validId before calling this.
    Q_ASSERT(validId(id));
    return m_root + u'/' + id;
}

QString ReportStore::file(const QString& id, const QString& name) const
{
    return folder(id) + u'/' + name;
}

bool ReportStore::create(const ReportState& state)
{
    return QDir().mkpath(folder(state.id)) && write(state);
}

bool ReportStore::write(const ReportState& state)
{
    if (!QFileInfo(folder(state.id)).isDir())
        return false;  // deleted meanwhile: not brought back
    QSaveFile f(file(state.id, kStateFile));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact));
    // commit renames the finished temporary file over the old one, so a reader sees the previous
    // state or the new one, never half; on failure the old file stays.
    return f.commit();
}

std::optional<ReportState> ReportStore::read(const QString& id) const
{
    if (!validId(id))
        return std::nullopt;
    QFile f(file(id, kStateFile));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read; text that is not a JSON object gives an empty object, which fromJson
    // refuses for its missing id.
    auto state = ReportState::fromJson(QJsonDocument::fromJson(f.read(1 << 20)).object());
    // A state file whose id differs from its folder's name is treated as unreadable.
    if (state && state->id != id)
        return std::nullopt;
    return state;
}

bool ReportStore::remove(const QString& id)
{
    return validId(id) && QDir(folder(id)).removeRecursively();
}

QStringList ReportStore::ids() const
{
    QStringList out;
    for (const QString& name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (validId(name))
            out << name;
    return out;
}

void ReportStore::requestCancel(const QString& id)
{
    // Opening for writing creates the empty marker; the result is ignored, and with the folder
    // gone no marker appears.
    QFile(file(id, kCancelFile)).open(QIODevice::WriteOnly);
}

bool ReportStore::cancelRequested(const QString& id) const
{
    return QFile::exists(file(id, kCancelFile));
}

void ReportStore::sweep(qint64 keepSeconds)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-keepSeconds);
    for (const QString& id : ids()) {
        const auto state = read(id);
        // A live report is never removed here, however old, because its owner's heartbeat keeps
        // updated fresh. With keepSeconds 86400, a Done report last updated 25 hours ago is
        // removed, as is a folder with no readable state last modified that long ago.
        if (state ? !state->live() && state->updated < limit : QFileInfo(folder(id)).lastModified().toUTC() < limit)
            remove(id);
    }
}

}  // namespace serve
