#include "session_handoff.h"

#include "zdb.h"

QString readHostSessionParams()
{
    zdb::Query query(QStringLiteral("data_base"));
    query.setStatement(QStringLiteral("HostSessionParams"));
    query.open();
    QString text;
    // The raw values: a value that looks like a date stays as the host wrote it.
    zdb::Field& name = query.fieldByName(QStringLiteral("name"));
    zdb::Field& value = query.fieldByName(QStringLiteral("c_value"));
    for (query.first(); !query.eof(); query.next())
        text += name.value().toString().remove(QStringLiteral("*BDE*")) + QLatin1Char('=') + value.value().toString() +
            QStringLiteral("\r\n");
    query.setStatement(QStringLiteral("HostSessionParamsDelete"));
    query.execSql();
    return text;
}
