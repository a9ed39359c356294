/*
 * Applies the text rewrites to the query behind a grid's QueryModel and reopens it through the
 * model so that the grid follows. Each entry point runs under an Hourglass. The marker-line
 * functions let a rejected statement propagate. The title-click path saves parameter values before
 * setSql and reapplies them; when reopening fails it puts back the old text, shows a message and
 * ends with a SilentAbort.
 */
#include "QueryRewriting.h"

#include "Hourglass.h"
#include "QueryModel.h"
#include "Application.h"
#include "DialogService.h"

#include <QTableView>

namespace clauses {

QueryModel* queryModelOf(const QTableView* grid)
{
    return grid ? qobject_cast<QueryModel*>(grid->model()) : nullptr;
}

void placeFilter(QueryModel& source, const Predicate& filter)
{
    Hourglass hourglass;
    zdb::Query& query = source.query();
    QStringList lines = query.sql();
    placeFilter(lines, filter.text);
    query.setSql(lines);
    // Bound only when the query lists kValueParam: a filter text that does not name it has nothing
    // to bind.
    if (query.paramNames().contains(kValueParam, Qt::CaseInsensitive)) {
        zdb::Param& value = query.paramByName(kValueParam);
        value.type = filter.type;
        value.value = filter.value;
    }
    // An exception from open passes to the caller, leaving the rewritten text in place.
    source.open();
}

void placeSort(QueryModel& source, const QString& fieldName)
{
    Hourglass hourglass;
    zdb::Query& query = source.query();
    QStringList lines = query.sql();
    placeSort(lines, fieldName);
    query.setSql(lines);
    source.open();
}

void OrdenaPorTitulo(QTableView* grid, int column)
{
    Hourglass hourglass;
    QueryModel* source = queryModelOf(grid);
    if (!source)
        return;
    zdb::Query& query = source->query();
    // Copies are taken before setSql so that names and values can be reapplied afterwards.
    QVector<zdb::Param> params;
    for (const QString& name : query.paramNames())
        params << query.paramByName(name);
    auto restoreParams = [&] {
        for (const zdb::Param& p : params)
            if (query.paramNames().contains(p.name, Qt::CaseInsensitive))
                query.paramByName(p.name) = p;
    };

    const QStringList before = query.sql();
    QString text;
    for (const QString& line : before)
        text += line + QLatin1Char('\n');
    query.setSql({ordenaPorTitulo(text, source->fieldName(column))});
    restoreParams();
    try {
        // Closing first makes open run the new text even when the query was already active.
        source->close();
        source->open();
    } catch (const std::exception&) {
        zui::DialogService::instance().message(grid, QStringLiteral("Erro no filtro!"), zui::Icon::Error,
                                               int(zui::Button::Ok));
        // The old text and parameters go back and are reopened so the grid shows its former rows;
        // if that reopening fails, its exception propagates instead of the SilentAbort.
        query.setSql(before);
        restoreParams();
        source->close();
        source->open();
        throw zapp::SilentAbort();
    }
}

}  // namespace clauses
