#include "IntegrationQueries.h"

#include <QFile>

void loadIntegrationQueries()
{
    static bool loaded = false;
    if (loaded)
        return;
    zdb::Catalog::instance().loadFile(QStringLiteral(":/services/sql/oracle.sql"), zdb::Dialect::Oracle);
    zdb::Catalog::instance().loadFile(QStringLiteral(":/services/sql/postgresql.sql"), zdb::Dialect::PostgreSQL);
    loaded = true;
}

const QStringList& integrationQueryNames()
{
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
    loadIntegrationQueries();
    if (!integrationQueryNames().contains(name))
        throw zdb::DbError(QStringLiteral("Unknown integration query: %1").arg(name));
    return zdb::Catalog::instance().text(name, dialect);
}
