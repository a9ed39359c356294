/*
 * Runs small statements of the catalog on the session's database and turns the first row of each
 * into a plain value, plus two helpers. decodeLogo strips an optional header before loading a BMP,
 * and asciiUpper changes only a to z. Each function makes its query as a local object, so the
 * query is freed when the call returns.
 */
#include "SessionQueries.h"

#include "zdb.h"

#include <QtEndian>

namespace {

// Opens one statement of the catalog on "Data_Base".
void openStatement(zdb::Query& query, const QString& id)
{
    query.setStatement(id);
    query.open();
}

}  // namespace

QDateTime DataHoraServidor()
{
    zdb::Query query;
    openStatement(query, QStringLiteral("DataHoraServidor"));
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

QString UsuarioBanco()
{
    zdb::Query query;
    openStatement(query, QStringLiteral("UsuarioBanco"));
    return query.fieldByName(QStringLiteral("USER")).asString();
}

QVariant EmpresaAtual()
{
    zdb::Query query;
    openStatement(query, QStringLiteral("EmpresaAtual"));
    return QVariant(int(query.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QString NomeEmpresa(double codigoEmpresa)
{
    // Codes of zero or below never reach the database.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    zdb::Query query;
    query.setStatement(QStringLiteral("NomeEmpresa"));
    query.paramByName(QStringLiteral("empresa")).setFloat(codigoEmpresa);
    query.open();
    // A company code with no row gives the empty text, not an error.
    if (query.eof())
        return {};
    return asciiUpper(query.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa()
{
    // The try covers opening the query as well as decoding, so a failing statement also ends in a
    // null image.
    try {
        zdb::Query query;
        openStatement(query, QStringLiteral("LogotipoEmpresa"));
        if (query.eof())
            return {};
        zdb::Field& logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        return logo.isNull() ? QImage() : decodeLogo(logo.asBytes());
    } catch (const std::exception&) {
        // A report page without a logo is better than no report.
        return {};
    }
}

QImage decodeLogo(const QByteArray& stored)
{
    QByteArray bitmap = stored;
    // Example: a 108-byte value starting with count 1, type 0x0100 and a size field of 100 loads
    // bytes 8 to 107. If the size field says anything else, the whole value is tried as a BMP.
    if (stored.size() >= 8) {
        const auto* p = reinterpret_cast<const uchar*>(stored.constData());
        if (qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 0x0100 &&
            qFromLittleEndian<quint32>(p + 4) == quint32(stored.size() - 8))
            bitmap = stored.mid(8);
    }
    return QImage::fromData(bitmap, "BMP");
}

QString asciiUpper(const QString& text)
{
    QString upper = text;
    // Letters outside ASCII stay as they are, so "São" becomes "SãO".
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}
