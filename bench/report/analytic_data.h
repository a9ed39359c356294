/*
 * Builds in-memory data for the analytic layout benchmark: analyticRows feeds the detail pipeline,
 * analyticTotals gives one grand-totals row, and fillHeader writes header components looked up by
 * name, including the logo drawn by demoLogo. The caller binds the cursors to a Report and runs
 * fillHeader before printing.
 */
#pragma once
// Synthetic rows shaped like the analytic report: days of about ten purchase
// orders each, six printed fields per detail line plus the day's figures.

#include <QDate>
#include <QImage>
#include <QPainter>

#include "Report.h"

namespace bench {

inline zrep::RowsCursor analyticRows(int count)
{
    zrep::RowsCursor rows({"data_alcada", "caixa_previsto", "valor_comprado", "valor_faturado", "total_pagar",
                           "caixa_disponivel", "realizado", "ordem_compra_gado", "abate", "pecuarista",
                           "parcela_comprado", "parcela_faturado", "parcela_realizada"},
                          {});
    static const char* ranchers[] = {"AGROPECUARIA SANTA LUZIA LTDA", "JOAO BATISTA DE OLIVEIRA",
                                     "FAZENDA BOA ESPERANCA",         "MARIA APARECIDA FERREIRA E OUTROS",
                                     "PECUARIA TRES IRMAOS S/A",      "JOSE CARLOS MENDES"};
    const QDate start(2026, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Ten consecutive rows share a day: rows 0–9 are day 0 and rows 10–19 are day 1.
        const int day = i / 10;
        // The base repeats every 37 days; day 38 gives 38 % 37 = 1, so 151234.56.
        const double base = 150000.0 + (day % 37) * 1234.56;
        // Values follow the column order above. data_alcada is a dd/MM/yyyy string, but abate is a
        // QDate three days earlier, so day 0 gives 29/12/2025. Ranchers cycle every 6 rows.
        rows.append({start.addDays(day).toString(QStringLiteral("dd/MM/yyyy")), base * 3, base * 1.5, base * 0.8,
                     base * 2.3, base * 0.7, base * 0.4, 100000 + i, start.addDays(day - 3),
                     QString::fromLatin1(ranchers[i % 6]), (i % 13) * 1543.21, (i % 7) * 2210.4, (i % 5) * 987.65});
    }
    return rows;
}

// One row whose six values match the six column names in order.
inline zrep::RowsCursor analyticTotals()
{
    return zrep::RowsCursor(
        {"caixa_previsto", "valor_comprado", "valor_faturado", "total_pagar", "caixa_disponivel", "realizado"},
        {{123456789.12, 98765432.1, 45678901.23, 144444333.33, 1234567.89, 7654321.0}});
}

// A stand-in company logo.
inline QImage demoLogo()
{
    QImage img(300, 108, QImage::Format_ARGB32);
    img.fill(QColor(0, 70, 140));
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"), 28, QFont::Bold);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("MORVANTA"));
    return img;
}

inline void fillHeader(zrep::Report& r)
{
    r.component(QStringLiteral("ppLabel15")).text = QStringLiteral("1 - FRIGORIFICO MODELO S/A");
    r.component(QStringLiteral("ppLabel19")).text = QStringLiteral("01/01/2026 a 31/12/2026");
    r.component(QStringLiteral("ppLabel30")).text = QStringLiteral("USUARIO");
    r.component(QStringLiteral("ppImage2")).image = demoLogo();
}

}  // namespace bench
