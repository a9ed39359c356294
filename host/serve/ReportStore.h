#pragma once
// Where serve keeps its reports: one folder per report under DATA/reports/ID
// with its state (state.json, replaced whole at each change), its outputs
// (report.pdf, report.xlsx), its page records (pages.bin) and the page images
// drawn from them. Nothing a request needs lives only in one process's
// memory, so every serve sharing DATA answers for every report in it.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace serve {

// What a report was asked for, already checked.
struct Choices {
    int company = 0;
    QDate from, to;
    bool sintetico = false;
    int language = 1;
    QStringList formats;  // of "pdf", "xlsx", "pages"
};

struct ReportState {
    enum Phase { Queued, Running, Done, Failed };
    QString id;
    Phase phase = Queued;
    Choices choices;
    int pagesDone = 0;  // while running
    int pageCount = 0;  // when done, with pages
    int errorStatus = 0;  // Failed: the HTTP status of the cause
    QString error;  // Failed: the message
    QString errorField;  // Failed: the field the message is about, if any
    QString owner;  // the serve process that runs it
    QDateTime created, updated;

    bool live() const { return phase == Queued || phase == Running; }
    QJsonObject toJson() const;  // the state file
    QJsonObject toApi() const;  // what GET /api/reports/{id} answers
    static std::optional<ReportState> fromJson(const QJsonObject& json);
    static QString phaseName(Phase phase);
};

class ReportStore {
public:
    // Creates DATA/reports when missing.
    explicit ReportStore(const QString& dataDir);

    // 128 random bits from the system's generator, as 32 lower-case hex digits.
    static QString newId();
    // Exactly what newId() makes: checked before an id touches a path.
    static bool validId(const QString& id);

    bool ok() const { return m_ok; }
    QString root() const { return m_root; }
    // The report's folder; id must be valid.
    QString folder(const QString& id) const;
    QString file(const QString& id, const QString& name) const;

    // Creates the folder and writes the state; false when the disk refuses.
    bool create(const ReportState& state);
    // Replaces the state file in one step.
    bool write(const ReportState& state);
    std::optional<ReportState> read(const QString& id) const;
    bool remove(const QString& id);
    QStringList ids() const;

    // A marker asking the owner of a live report to stop it (another serve may own it).
    void requestCancel(const QString& id);
    bool cancelRequested(const QString& id) const;

    // Removes finished reports older than keepSeconds, and folders without a
    // readable state older than that (left by a crash).
    void sweep(qint64 keepSeconds);

private:
    QString m_root;
    bool m_ok = false;
};

}  // namespace serve
