/*
 * Loads the Oracle and PostgreSQL integration statements from ":/services/sql" and returns a text
 * by name, but only for the thirteen listed names.
 */
#include "IntegrationQueries.h"

void loadIntegrationQueries()
{
    // The integrations run on Oracle and PostgreSQL hosts only: no SQLite file.
    zdb::loadStatements(QStringLiteral(":/services/sql"), {zdb::Dialect::Oracle, zdb::Dialect::PostgreSQL});
}

const QStringList& integrationQueryNames()
{
    // Built once, on the first call.
    static const QStringList names{
        QStringLiteral("RavexParametros"),
        QStringLiteral("RavexViagem"),
        QStringLiteral("RavexEntregas"),
        QStringLiteral("RavexNotasFiscais"),
        QStringLiteral("RavexItens"),
        QStringLiteral("SafeTraceParametros"),
        QStringLiteral("SafeTracePeriodo"),
        QStringLiteral("SafeTracePedidos"),
        QStringLiteral("SafeTraceCaixas"),
        QStringLiteral("SafeTraceAbates"),
        QStringLiteral("SafeTraceMateriaPrima"),
        QStringLiteral("SafeTraceQtdeRegistroAbate"),
        QStringLiteral("SafeTraceDbLinks"),
    };
    return names;
}

QString integrationQueryText(const QString& name, zdb::Dialect dialect)
{
    // Called on every lookup, so callers need not load the texts first.
    loadIntegrationQueries();
    // Checked before the catalog lookup, so a statement in the folder that is not listed is still
    // refused.
    if (!integrationQueryNames().contains(name))
        throw zdb::DbError(QStringLiteral("Unknown integration query: %1").arg(name));
    return zdb::Catalog::instance().text(name, dialect);
}
