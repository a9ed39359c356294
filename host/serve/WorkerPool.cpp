/*
 * Runs each report as a child process and carries its outcome into the store. submit starts a
 * report when a slot is free and otherwise queues its id; start reads the queued state, marks it
 * Running, launches the child with the database URL on standard input, and watches standard error
 * for progress and messages. complete, reached from the process's signals, maps timeout, crash and
 * exit code to a final state, then startNext fills freed slots on the next event-loop turn.
 * m_running owns the jobs by id, while queued reports exist only as ids and their state files. A
 * heartbeat refreshes the update time of every report this process holds and acts on cancel
 * markers left by other processes.
 */
#include "WorkerPool.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>

namespace serve {
namespace {

// Must match the pattern the child parses its --from and --to dates with.
const QString kDate = QStringLiteral("dd/MM/yyyy");
// How often the owner of live reports says it is still there, and stops the
// reports that another serve was asked to cancel.
constexpr int kHeartbeatMs = 10000;
// Progress lines come as fast as pages are placed; the state file follows at this pace.
constexpr int kProgressWriteMs = 250;

}  // namespace

// Held through unique_ptr so its address is fixed, which lets the process and timer lambdas
// capture a reference to it.
struct WorkerPool::Job {
    ReportState state;
    std::unique_ptr<QProcess> process;
    QTimer limit;
    QTimer progressWrite;
    QByteArray pendingErr;  // a line not ended yet
    QString firstProblem, lastLine;  // of standard error, progress lines left out
    bool timedOut = false;
};

WorkerPool::WorkerPool(ReportStore& store, WorkerSettings settings, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(std::move(settings))
    , m_owner(ReportStore::newId().left(12))
{
    m_heartbeat = new QTimer(this);
    m_heartbeat->setInterval(kHeartbeatMs);
    connect(m_heartbeat, &QTimer::timeout, this, &WorkerPool::heartbeat);
    m_heartbeat->start();
}

WorkerPool::~WorkerPool()
{
    // Reports that die with the server say so, rather than staying "running".
    for (auto& [id, job] : m_running) {
        // Disconnected first so the kill's finished signal does not reach complete while the pool
        // is being destroyed.
        job->process->disconnect(this);
        job->process->kill();
        job->process->waitForFinished(2000);
        fail(*job, 503, QStringLiteral("the server stopped before the report was finished"));
    }
    // Queued reports are read back from the store, since only their ids are held, and marked
    // failed with 503 instead of staying queued.
    for (const QString& id : m_queue)
        if (auto state = m_store.read(id)) {
            state->phase = ReportState::Failed;
            state->errorStatus = 503;
            state->error = QStringLiteral("the server stopped before the report was started");
            state->updated = QDateTime::currentDateTimeUtc();
            m_store.write(*state);
        }
}

bool WorkerPool::submit(const QString& id)
{
    // Returns true even if start then finds no readable state and does nothing.
    if (int(m_running.size()) < m_settings.workers) {
        start(id);
        return true;
    }
    // The limit counts waiting reports only, so with 1 worker and queue 64 at most 65 are accepted
    // at once.
    if (int(m_queue.size()) >= m_settings.queue)
        return false;
    m_queue.push_back(id);
    return true;
}

bool WorkerPool::cancel(const QString& id)
{
    // A queued report has no process: it leaves the queue and its folder is deleted.
    if (auto it = std::find(m_queue.begin(), m_queue.end(), id); it != m_queue.end()) {
        m_queue.erase(it);
        m_store.remove(id);
        return true;
    }
    auto it = m_running.find(id);
    if (it == m_running.end())
        return false;
    // Taken out of the map before the kill so any later complete for this id finds nothing; the
    // Job and its process are destroyed at the end of this scope, after waitForFinished, which
    // blocks for up to 5 s.
    std::unique_ptr<Job> job = std::move(it->second);
    m_running.erase(it);
    job->process->disconnect(this);
    job->process->kill();
    job->process->waitForFinished(5000);
    m_store.remove(id);
    QTimer::singleShot(0, this, &WorkerPool::startNext);
    return true;
}

void WorkerPool::startNext()
{
    // A start that skips an unreadable state leaves m_running unchanged, so the loop goes on to
    // the next queued id.
    while (int(m_running.size()) < m_settings.workers && !m_queue.empty()) {
        const QString id = m_queue.front();
        m_queue.pop_front();
        start(id);
    }
}

void WorkerPool::start(const QString& id)
{
    // Queued reports are started from the state file, not from memory, so one deleted while
    // waiting is simply skipped.
    auto read = m_store.read(id);
    if (!read)
        return;  // deleted while it waited
    auto job = std::make_unique<Job>();
    Job& j = *job;
    j.state = *read;
    j.state.phase = ReportState::Running;
    j.state.owner = m_owner;
    saveState(j);

    const Choices& c = j.state.choices;
    // "--db -" makes the child read the URL from standard input, which keeps it out of the
    // argument list; output paths are added only for the formats asked for.
    QStringList args{QStringLiteral("render"),
                     QStringLiteral("--db"),
                     QStringLiteral("-"),
                     QStringLiteral("--company"),
                     QString::number(c.company),
                     QStringLiteral("--from"),
                     c.from.toString(kDate),
                     QStringLiteral("--to"),
                     c.to.toString(kDate),
                     QStringLiteral("--variant"),
                     c.sintetico ? QStringLiteral("sintetico") : QStringLiteral("analitico"),
                     QStringLiteral("--language"),
                     QString::number(c.language),
                     QStringLiteral("--force"),
                     QStringLiteral("--progress")};
    const auto output = [&](const char* format, const char* option, const char* file) {
        if (c.formats.contains(QLatin1String(format)))
            args << QLatin1String(option) << m_store.file(id, QLatin1String(file));
    };
    output("pdf", "--pdf", "report.pdf");
    output("xlsx", "--xlsx", "report.xlsx");
    output("pages", "--pages", "pages.bin");

    j.process = std::make_unique<QProcess>();
    j.process->setProgram(m_settings.program);
    j.process->setArguments(args);
    j.process->setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard error is read; standard output is discarded.
    j.process->setStandardOutputFile(QProcess::nullDevice());
    // A child outlives no server: killed with it, whatever kills the server.
    j.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(j.process.get(), &QProcess::readyReadStandardError, this, [this, &j] { readProgress(j); });
    connect(j.process.get(), &QProcess::finished, this,
            [this, id](int code, QProcess::ExitStatus status) { complete(id, code, status == QProcess::CrashExit); });
    connect(j.process.get(), &QProcess::errorOccurred, this, [this, id](QProcess::ProcessError error) {
        // Only a failure to start is handled here; other errors are followed by finished, which
        // already calls complete.
        if (error == QProcess::FailedToStart)
            complete(id, -1, true);
    });

    j.limit.setSingleShot(true);
    j.limit.setInterval(m_settings.timeLimitSeconds * 1000);
    // The kill that follows makes the process finish, and complete then reports the time limit
    // because timedOut is tested first.
    connect(&j.limit, &QTimer::timeout, this, [&j] {
        j.timedOut = true;
        j.process->kill();
    });
    // The first progress line starts the timer and later lines only update pagesDone, so the state
    // file is written at most about four times a second however fast pages come.
    j.progressWrite.setSingleShot(true);
    j.progressWrite.setInterval(kProgressWriteMs);
    connect(&j.progressWrite, &QTimer::timeout, this, [this, &j] { saveState(j); });

    // Stored before the process starts so that complete, reached from any of the process's
    // signals, can find the job.
    m_running.emplace(id, std::move(job));
    j.process->start();
    // A single line, then end of input.
    j.process->write(m_settings.url.toUtf8() + '\n');
    j.process->closeWriteChannel();
    // timeLimitSeconds 900 gives a 900000 ms single-shot limit, counted from the launch.
    j.limit.start();
}

void WorkerPool::readProgress(Job& job)
{
    job.pendingErr += job.process->readAllStandardError();
    qsizetype end;
    while ((end = job.pendingErr.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(job.pendingErr.left(end)).trimmed();
        job.pendingErr.remove(0, end + 1);
        if (line.startsWith(QLatin1String("progress "))) {
            // "progress 12" sets pagesDone to 12; text that is not a number gives 0.
            job.state.pagesDone = line.mid(9).toInt();
            if (!job.progressWrite.isActive())
                job.progressWrite.start();
        } else if (!line.isEmpty()) {
            // The first other line explains a nonzero exit, and the last explains a crash.
            if (job.firstProblem.isEmpty())
                job.firstProblem = line;
            job.lastLine = line;
        }
    }
    // A line that never ends stays bounded.
    if (job.pendingErr.size() > 64 * 1024)
        job.pendingErr = job.pendingErr.right(4096);
}

void WorkerPool::complete(const QString& id, int exitCode, bool crashed)
{
    auto it = m_running.find(id);
    // Absent when the report was cancelled, or when complete already ran for this id.
    if (it == m_running.end())
        return;
    std::unique_ptr<Job> job = std::move(it->second);
    m_running.erase(it);
    job->limit.stop();
    job->progressWrite.stop();
    // Drains what the child wrote before exiting; an unterminated remainder becomes the last line.
    readProgress(*job);
    if (!job->pendingErr.trimmed().isEmpty())
        job->lastLine = QString::fromUtf8(job->pendingErr).trimmed();
    // "zid050 render: reason" -> "reason"
    const auto reason = [](QString line) {
        const QString prefix = QStringLiteral("zid050 render: ");
        return line.startsWith(prefix) ? line.mid(prefix.size()) : line;
    };
    // Order matters: a timed-out child also looks crashed, and only a clean exit reaches the exit
    // code.
    if (job->timedOut) {
        fail(*job, 500,
             QStringLiteral("the report took longer than the time limit of %1 s").arg(m_settings.timeLimitSeconds));
    } else if (crashed) {
        const QString last = job->lastLine.isEmpty() ? QStringLiteral("no message") : reason(job->lastLine);
        fail(*job, 500, QStringLiteral("the report's process stopped: %1").arg(last));
    } else if (exitCode == 0) {
        job->state.phase = ReportState::Done;
        // pageCount is the last progress count, kept only when page records were asked for.
        if (job->state.choices.formats.contains(QLatin1String("pages")))
            job->state.pageCount = job->state.pagesDone;
        saveState(*job);
    } else {
        const QString message = reason(job->firstProblem);
        switch (exitCode) {
        // Exit 2 gives 400, naming the company field when the message starts with "company "; exit
        // 3 gives 422; any other nonzero code gives 500.
        case 2:
            fail(*job, 400, message,
                 message.startsWith(QLatin1String("company ")) ? QStringLiteral("company") : QString());
            break;
        case 3: fail(*job, 422, message); break;
        default: fail(*job, 500, message); break;
        }
    }
    // Emitted while the final state is already in the store.
    emit finished(id);
    // Not deleted from inside its own signal.
    QProcess* process = job->process.release();
    process->disconnect(this);
    process->deleteLater();
    // Deferred to the next event-loop turn, like the slot freed by cancel.
    QTimer::singleShot(0, this, &WorkerPool::startNext);
}

void WorkerPool::fail(Job& job, int status, const QString& message, const QString& field)
{
    job.state.phase = ReportState::Failed;
    job.state.errorStatus = status;
    job.state.error = message;
    job.state.errorField = field;
    saveState(job);
}

// Every save stamps updated in UTC, which the heartbeat relies on to show a report is alive and
// sweep compares against its limit.
void WorkerPool::saveState(Job& job)
{
    job.state.updated = QDateTime::currentDateTimeUtc();
    m_store.write(job.state);
}

void WorkerPool::heartbeat()
{
    QStringList cancelled;
    // Cancelled ids are collected first because cancel erases from m_running and m_queue, which
    // would break these loops.
    for (auto& [id, job] : m_running) {
        if (m_store.cancelRequested(id))
            cancelled << id;
        else
            saveState(*job);
    }
    for (const QString& id : m_queue) {
        if (m_store.cancelRequested(id)) {
            cancelled << id;
        } else if (auto state = m_store.read(id)) {
            state->updated = QDateTime::currentDateTimeUtc();
            m_store.write(*state);
        }
    }
    for (const QString& id : cancelled)
        cancel(id);
}

}  // namespace serve
