#pragma once
// Small questions about the current database session. Each call creates its
// own query on "Data_Base", runs one statement of the catalog and frees the
// query; nothing is cached.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// The server's clock (its wall-clock date and time).
QDateTime DataHoraServidor();
// The database user of the session.
QString UsuarioBanco();
// The session's current company code (an int; 0 when the host has none).
QVariant EmpresaAtual();
// The company's name in upper case (ASCII letters only); "<Todas>" for codes
// of 0 or less; the empty text when the company does not exist.
QString NomeEmpresa(double codigoEmpresa);
// The current company's logo; a null image when there is none or it cannot be
// read. Never throws.
QImage LogotipoEmpresa();

// The bitmap of a stored logo: a leading 8-byte graphic header (count 1, type
// 0x0100, size = length - 8) is skipped. Null when the data is no bitmap.
QImage decodeLogo(const QByteArray& stored);
// Upper-cases the 26 ASCII letters only.
QString asciiUpper(const QString& text);
