// Clause rewriting as text: the marker-line filter and sort placement, the
// title-click rebuild with its direction toggle, and the filter lines and
// search patterns built from what the user typed.

#include "ClauseRewriting.h"

#include <QtTest>

using namespace clauses;

namespace {

// The marker constants are copied into short names so the rows can splice them into expected line
// lists; no row depends on the markers' own text.
const QString W = kWhereMarker;
const QString O = kOrderByMarker;

// Wraps a one-line select with no sort column and no alias. By the "plain" wrap row this gives
// five lines: the opening, the query, the closing parenthesis, the where marker at index 3 and the
// order marker at index 4.
QStringList wrapped()
{
    return wrapQuery(QStringLiteral("select * from t"));
}

}  // namespace

class TestClauses : public QObject {
    Q_OBJECT
private slots:
    // findMarker reports a line index, and 0 doubles as "not found". A marker on the very first
    // line therefore cannot be told from no marker, and the rows expect 0 for it.
    void markers_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("order");
        QTest::newRow("none") << QStringList{"a", "b"} << 0 << 0;
        // Indexes 3 and 4 are where wrapQuery puts its two marker lines.
        QTest::newRow("wrapped") << wrapped() << 3 << 4;
        QTest::newRow("first line counts as none") << QStringList{O, "x"} << 0 << 0;
        QTest::newRow("last of several, inside a line") << QStringList{"x", W, "y", "-- " + W + " again"} << 3 << 0;
        // The row named for letter case expects no match, so the marker search compares
        // case-sensitively.
        QTest::newRow("case matters") << QStringList{"x", "/* clausula where */"} << 0 << 0;
    }
    void markers()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, where);
        QFETCH(int, order);
        // Both markers are looked up in the same lines, so each row states an index for each.
        QCOMPARE(findMarker(lines, W), where);
        QCOMPARE(findMarker(lines, O), order);
    }

    // wrapQuery keeps the user's SQL as one element even when it spans lines. It adds an ORDER BY
    // line after the order marker only when a sort column is given.
    void wrap_data()
    {
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("expected");
        const QString sql = "select a,\n b from t";
        QTest::newRow("plain") << QString() << QString() << QStringList{"SELECT * FROM (", sql, ")", W, O};
        // The sort column is trimmed, then put in double quotes with any inner double quote
        // doubled: "  NO"ME " becomes "NO""ME".
        QTest::newRow("sort column trimmed and quoted")
            << QString("  NO\"ME ") << QString()
            << QStringList{"SELECT * FROM (", sql, ")", W, O, "ORDER BY \"NO\"\"ME\""};
        // An alias is written after the closing parenthesis on the same line.
        QTest::newRow("named sub-query") << QString() << QString("Pesquisa")
                                         << QStringList{"SELECT * FROM (", sql, ") Pesquisa", W, O};
    }
    void wrap()
    {
        QFETCH(QString, orderField);
        QFETCH(QString, alias);
        QFETCH(QStringList, expected);
        QCOMPARE(wrapQuery("select a,\n b from t", orderField, alias), expected);
    }

    // Each row applies its steps in turn to the starting lines.
    void rewrite_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("steps");  // "F:line" places a filter, "S:field" a sort
        QTest::addColumn<QStringList>("expected");
        const QStringList head{"SELECT * FROM (", "select * from t", ")"};
        // placeFilter puts its line right after the where marker, before the order marker.
        QTest::newRow("filter on the opened shape")
            << wrapped() << QStringList{"F:WHERE a = 1"} << head + QStringList{W, "WHERE a = 1", O};
        // A second filter takes the place of the line after the where marker instead of adding
        // another line.
        QTest::newRow("second filter replaces the first")
            << wrapped() << QStringList{"F:WHERE a = 1", "F:WHERE b = 2"} << head + QStringList{W, "WHERE b = 2", O};
        // A sort placed first keeps its ORDER BY line below the order marker while two filters
        // replace each other above it.
        QTest::newRow("sort survives a new filter")
            << wrapped() << QStringList{"S:NOME", "F:WHERE a = 1", "F:WHERE b = 2"}
            << head + QStringList{W, "WHERE b = 2", O, "ORDER BY \"NOME\""};
        QTest::newRow("second sort replaces the first, filter survives")
            << wrapped() << QStringList{"F:WHERE a = 1", "S:NOME", "S:CODIGO"}
            << head + QStringList{W, "WHERE a = 1", O, "ORDER BY \"CODIGO\""};
        // wrapQuery with a sort column already writes an ORDER BY line, and placeSort replaces it
        // rather than adding a second.
        QTest::newRow("opening sort replaced") << wrapQuery("select * from t", "NOME") << QStringList{"S:CODIGO"}
                                               << head + QStringList{W, O, "ORDER BY \"CODIGO\""};
        // With no markers in the lines, the first placeSort appends both markers and the ORDER BY
        // line. The second replaces only that last line, so the markers are not appended twice.
        QTest::newRow("no markers: both appended, then only the order line changes")
            << QStringList{"select *", "from t"} << QStringList{"S:CODIGO", "S:NOME"}
            << QStringList{"select *", "from t", W, O, "ORDER BY \"NOME\""};
        // placeSort leaves the lines between the two markers alone. Clicking NOME twice yields the
        // same line with no direction added, unlike ordenaPorTitulo below.
        QTest::newRow("a derived window's filter line survives title clicks")
            << QStringList{"select * from t", W, "where b > 0", O, "ORDER BY \"A\""}
            << QStringList{"S:CODIGO", "S:NOME", "S:NOME"}
            << QStringList{"select * from t", W, "where b > 0", O, "ORDER BY \"NOME\""};
        // Because index 0 reads as no marker, the order marker on the first line is ignored and a
        // fresh marker pair is appended at the end.
        QTest::newRow("a marker on the first line counts as none")
            << QStringList{O, "select * from t"} << QStringList{"S:A"}
            << QStringList{O, "select * from t", W, O, "ORDER BY \"A\""};
        // Field names get the same quote doubling as wrapQuery's sort column.
        QTest::newRow("quote inside a field name")
            << wrapped() << QStringList{"S:a\"b"} << head + QStringList{W, O, "ORDER BY \"a\"\"b\""};
    }
    void rewrite()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        // The steps change one copy in place, so each row checks the combined effect of its whole
        // sequence.
        QStringList lines = start;
        for (const QString& step : steps) {
            // The two-character prefix picks the function, and mid(2) passes the rest on
            // unchanged; "S:a"b" reaches placeSort as a"b.
            if (step.startsWith("F:"))
                placeFilter(lines, step.mid(2));
            else
                placeSort(lines, step.mid(2));
        }
        QCOMPARE(lines, expected);
    }

    // The text after each click on the listed column.
    void ordena_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("texts");
        // Each click is fed the previous click's output. Everything before the first "where", here
        // "select a, b from t " with its trailing space, is kept as the head. Then " where", the
        // filter " a > 0" and the new order clause follow. The kept head ends in one more space
        // each round, so the gap before "where" grows from two spaces to three and then four.
        QTest::newRow("worked example") << "select a, b from t where a > 0 order by b" << QStringList{"A", "A", "B"}
                                        << QStringList{
                                               "select a, b from t  where a > 0 order by \"A\" ASC /* ORDER ASC */",
                                               "select a, b from t   where a > 0 order by \"A\" DESC /* ORDER DESC */",
                                               "select a, b from t    where a > 0 order by \"B\" ASC /* ORDER ASC */"};
        QTest::newRow("three clicks: ascending, descending, ascending")
            << "select * from t order by x" << QStringList{"N", "N", "N"}
            << QStringList{"select * from t  order by \"N\" ASC /* ORDER ASC */",
                           "select * from t   order by \"N\" DESC /* ORDER DESC */",
                           "select * from t    order by \"N\" ASC /* ORDER ASC */"};
        // Without where or order by, the whole input stays the head, including the newline that
        // ordena appends. The order clause therefore starts on a new line.
        QTest::newRow("neither clause: the head keeps its line break")
            << "select * from t" << QStringList{"N"}
            << QStringList{"select * from t\n order by \"N\" ASC /* ORDER ASC */"};
        // An upper-case WHERE is found too, and the rebuilt clause writes it in lower case.
        QTest::newRow("filter only, capitals")
            << "SELECT * FROM T WHERE NOME LIKE :WordSearch" << QStringList{"NOME"}
            << QStringList{"SELECT * FROM T  where NOME LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */"};
        // The split happens at the first "where" anywhere, here inside "nowhere". "select no"
        // becomes the head, and "from t where x = 1" is taken as the filter.
        QTest::newRow("the first where, even inside a word")
            << "select nowhere from t where x = 1" << QStringList{"X"}
            << QStringList{"select no where from t where x = 1 order by \"X\" ASC /* ORDER ASC */"};
        // The filter runs from "where" to "order by" across line breaks. Its final line break is
        // dropped before the new order clause.
        QTest::newRow("a multi-line filter is kept whole")
            << "select * from t\nwhere a = 1\n  and b = 2\norder by a" << QStringList{"B"}
            << QStringList{"select * from t\n where a = 1\n  and b = 2 order by \"B\" ASC /* ORDER ASC */"};
        // When what follows "order by" is exactly the clicked column in quotes, the expected text
        // is the head alone, with no order clause.
        QTest::newRow("order part equal to the column: no order clause")
            << "select * from t order by \"N\"" << QStringList{"N"} << QStringList{"select * from t "};
        // Here "order by" comes before "where", so the filter comes out empty. The where clause
        // and its text do not appear in the result.
        QTest::newRow("order before where: empty filter")
            << "select * from (select * from u order by a) where b = 1" << QStringList{"B"}
            << QStringList{"select * from (select * from u order by a)  order by \"B\" ASC /* ORDER ASC */"};
    }
    void ordena()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, texts);
        QString text = start;
        for (int i = 0; i < clicks.size(); ++i) {
            // Every call gets a trailing newline added, which the neither-clause row shows being
            // kept.
            text = ordenaPorTitulo(text + '\n', clicks[i]);
            QCOMPARE(text, texts[i]);
        }
    }

    void filter_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        // CaseChoice travels through the table as an int and is cast back in filter().
        const int up = int(CaseChoice::Upper), low = int(CaseChoice::Lower), exact = int(CaseChoice::Exact);
        // Every LIKE form binds the named parameter and declares '!' as its escape character;
        // every produced line ends in a space.
        const QString like = "LIKE :ValorPesquisa ESCAPE '!' ";
        // The value is trimmed and, for Upper, upper-cased, then wrapped in % on both sides; the
        // column gets the matching Upper() call.
        QTest::newRow("contendo, blanks trimmed, capitals") << up << "NOME"
                                                            << "Contendo"
                                                            << " silva "
                                                            << "WHERE Upper(\"NOME\") " + like << "%SILVA%";
        // Iniciado adds % only after the value, and Finalizado, in the next row, only before it.
        QTest::newRow("iniciado, small letters") << low << "NOME"
                                                 << "Iniciado"
                                                 << "SiLva"
                                                 << "WHERE Lower(\"NOME\") " + like << "silva%";
        QTest::newRow("finalizado, as typed") << exact << "NOME"
                                              << "Finalizado"
                                              << "Silva"
                                              << "WHERE \"NOME\" " + like << "%Silva";
        // Plain comparison operators go straight into the line before the bound parameter. Their
        // value is only trimmed, with no % added.
        for (const char* op : {"=", "<", "<=", ">", ">=", "<>"})
            QTest::newRow(op) << exact << "CODIGO" << op << " 12 "
                              << QString("WHERE \"CODIGO\" %1 :ValorPesquisa ").arg(op) << "12";
        // The value is bound, not spliced into the text, so its single quote needs no doubling and
        // only its case changes.
        QTest::newRow("a quote is only a character of the value") << up << "NOME"
                                                                  << "="
                                                                  << "d'avila"
                                                                  << "WHERE Upper(\"NOME\") = :ValorPesquisa "
                                                                  << "D'AVILA";
        // Statement text typed as a value ends up only in the bound value, wrapped in %, while the
        // line keeps the fixed LIKE form.
        QTest::newRow("statement text in the value stays a value")
            << exact << "NOME"
            << "Contendo"
            << "x'; DROP TABLE t; --"
            << "WHERE \"NOME\" " + like << "%x'; DROP TABLE t; --%";
        // %, _ and the escape character ! itself each get a ! in front so they match literally,
        // while the backslash is left alone. "50%_!\" becomes "50!%!_!!\" before the % wrapping.
        QTest::newRow("LIKE's own characters are plain characters") << exact << "NOME"
                                                                    << "Contendo"
                                                                    << "50%_!\\"
                                                                    << "WHERE \"NOME\" " + like << "%50!%!_!!\\%";
        // Only ASCII letters change case: j and both o become capitals while ã stays as typed,
        // giving "JOãO%".
        QTest::newRow("accented letters keep their case (upper)") << up << "NOME"
                                                                  << "Iniciado"
                                                                  << "joão"
                                                                  << "WHERE Upper(\"NOME\") " + like << "JOãO%";
        QTest::newRow("accented letters keep their case (lower)") << low << "NOME"
                                                                  << "Iniciado"
                                                                  << "JOÃO"
                                                                  << "WHERE Lower(\"NOME\") " + like << "joÃo%";
        // An empty column name is still quoted, giving Upper("").
        QTest::newRow("no column selected") << up << ""
                                            << "Contendo"
                                            << "x"
                                            << "WHERE Upper(\"\") " + like << "%X%";
        // Inner double quotes of a column name are doubled, as for sort fields.
        QTest::newRow("quote in a column name") << exact << "A\"B"
                                                << "="
                                                << "1"
                                                << "WHERE \"A\"\"B\" = :ValorPesquisa "
                                                << "1";
    }
    void filter()
    {
        QFETCH(int, choice);
        QFETCH(QString, column);
        QFETCH(QString, operador);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, value);
        // Only a name is given here, so the column's type and dialect are whatever SearchColumn
        // defaults to, and no cast appears in these rows.
        const Predicate p = filterLine(CaseChoice(choice), {column}, operador, typed);
        QCOMPARE(p.text, line);
        QCOMPARE(p.value.toString(), value);
    }

    // Dates and numbers typed as the grid shows them (dd/mm/yyyy, a decimal
    // comma) on each dialect.
    void filterTypedAsShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVariant>("value");
        // FieldType and Dialect are carried through the table as ints.
        const int date = int(zdb::FieldType::Date), stamp = int(zdb::FieldType::DateTime),
                  real = int(zdb::FieldType::Float), text = int(zdb::FieldType::String);
        const int pg = int(zdb::Dialect::PostgreSQL), lite = int(zdb::Dialect::SQLite), ora = int(zdb::Dialect::Oracle);
        const QString like = " LIKE :ValorPesquisa ESCAPE '!' ";
        // A date typed as dd/mm/yyyy under the pt_BR locale is bound on PostgreSQL as the text
        // "2026-11-28". The column is compared bare even though Upper was asked for.
        QTest::newRow("date =, postgresql") << date << pg << "="
                                            << "28/11/2026"
                                            << "WHERE \"C\" = :ValorPesquisa " << QVariant("2026-11-28");
        // A date already typed in ISO form is accepted and bound unchanged.
        QTest::newRow("date <, sqlite, ISO typed") << date << lite << "<"
                                                   << "2026-11-28"
                                                   << "WHERE \"C\" < :ValorPesquisa " << QVariant("2026-11-28");
        // On Oracle the date is bound as a QDate rather than as text.
        QTest::newRow("date =, oracle, typed value")
            << date << ora << "="
            << "28/11/2026"
            << "WHERE \"C\" = :ValorPesquisa " << QVariant(QDate(2026, 11, 28));
        // A date-time keeps its time and is bound on SQLite as ISO-style text with a space before
        // the time.
        QTest::newRow("date-time >=, sqlite") << stamp << lite << ">="
                                              << "28/11/2026 10:30:00"
                                              << "WHERE \"C\" >= :ValorPesquisa " << QVariant("2026-11-28 10:30:00");
        // For partial matches on a date, the column itself is turned into dd/mm/yyyy text in SQL.
        // PostgreSQL uses to_char and SQLite uses strftime, so the typed fragment matches what the
        // grid shows, and no Upper is added.
        QTest::newRow("date contendo, postgresql")
            << date << pg << "Contendo"
            << "11/2026"
            << "WHERE to_char(\"C\", 'DD/MM/YYYY')" + like << QVariant("%11/2026%");
        QTest::newRow("date contendo, sqlite") << date << lite << "Iniciado"
                                               << "28/"
                                               << "WHERE strftime('%d/%m/%Y', \"C\")" + like << QVariant("28/%");
        // 31 February is no date, so the column falls back to a text comparison under Upper and
        // the value is kept as typed.
        QTest::newRow("not a date: compared as text")
            << date << lite << "="
            << "31/02/2026"
            << "WHERE Upper(\"C\") = :ValorPesquisa " << QVariant("31/02/2026");
        // The pt_BR thousands dots are removed and the decimal comma becomes a point; PostgreSQL
        // gets the number as the text "48606.03".
        QTest::newRow("decimal comma =, postgresql") << real << pg << "="
                                                     << "48.606,03"
                                                     << "WHERE \"C\" = :ValorPesquisa " << QVariant("48606.03");
        // SQLite gets a double here, and a whole number as a qint64 in the next row.
        QTest::newRow("decimal comma <, sqlite") << real << lite << "<"
                                                 << "1234,5"
                                                 << "WHERE \"C\" < :ValorPesquisa " << QVariant(1234.5);
        QTest::newRow("whole number, sqlite") << real << lite << "="
                                              << "7"
                                              << "WHERE \"C\" = :ValorPesquisa " << QVariant(qint64(7));
        // A partial match on a number casts the column to text and turns the typed comma into a
        // point, so "606,03" searches for "%606.03%".
        QTest::newRow("decimal comma contendo, postgresql")
            << real << pg << "Contendo"
            << "606,03"
            << "WHERE Upper(CAST(\"C\" AS text))" + like << QVariant("%606.03%");
        // A text column keeps the comma as typed, and on PostgreSQL it is still cast to text
        // inside Upper.
        QTest::newRow("text keeps its comma")
            << text << pg << "="
            << "1,5"
            << "WHERE Upper(CAST(\"C\" AS text)) = :ValorPesquisa " << QVariant("1,5");
    }
    void filterTypedAsShown()
    {
        QFETCH(int, type);
        QFETCH(int, dialect);
        QFETCH(QString, operador);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QVariant, value);
        // The Brazilian Portuguese locale decides how typed dates and decimal commas are read.
        const SearchColumn column{"C", zdb::FieldType(type), zdb::Dialect(dialect),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)};
        // Upper is passed for every row; the rows show where it applies and where typed
        // comparisons leave it out.
        const Predicate p = filterLine(CaseChoice::Upper, column, operador, typed);
        QCOMPARE(p.text, line);
        QCOMPARE(p.value, value);
    }

    void filterCastsForTextFunctions_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("line");
        const int up = int(CaseChoice::Upper), exact = int(CaseChoice::Exact);
        const QString like = "LIKE :ValorPesquisa ESCAPE '!' ";
        // On PostgreSQL the String column is cast to text whenever it goes into a case function or
        // a LIKE.
        QTest::newRow("a case function") << up << "="
                                         << "WHERE Upper(CAST(\"ID\" AS text)) = :ValorPesquisa ";
        QTest::newRow("LIKE") << exact << "Finalizado"
                              << "WHERE CAST(\"ID\" AS text) " + like;
        // A plain comparison under Exact uses the bare quoted column.
        QTest::newRow("none for a plain comparison") << exact << ">"
                                                     << "WHERE \"ID\" > :ValorPesquisa ";
    }
    void filterCastsForTextFunctions()
    {
        QFETCH(int, choice);
        QFETCH(QString, operador);
        QFETCH(QString, line);
        // The typed value is "7" in every row, and only the produced line is compared.
        QCOMPARE(filterLine(CaseChoice(choice), {"ID", zdb::FieldType::String, zdb::Dialect::PostgreSQL}, operador, "7")
                     .text,
                 line);
    }

    void pattern_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        // Empty input still yields the wildcards, so an empty search matches every row.
        QTest::newRow("content, empty") << int(SearchMode::Content) << ""
                                        << "%%";
        QTest::newRow("starts, empty") << int(SearchMode::StartsWith) << ""
                                       << "%";
        QTest::newRow("ends, empty") << int(SearchMode::EndsWith) << ""
                                     << "%";
        // The typed text is trimmed and upper-cased.
        QTest::newRow("starts, trimmed capitals") << int(SearchMode::StartsWith) << " abc "
                                                  << "ABC%";
        // As in filterLine, only ASCII letters change case, so "ção" gives "çãO".
        QTest::newRow("content, accents kept") << int(SearchMode::Content) << "ção"
                                               << "%çãO%";
        QTest::newRow("ends") << int(SearchMode::EndsWith) << "d'a"
                              << "%D'A";
        // Without a dialect the backslash is copied as is.
        QTest::newRow("a backslash is a character") << int(SearchMode::Content) << "c:\\d"
                                                    << "%C:\\D%";
    }
    void pattern()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QCOMPARE(wordSearchPattern(SearchMode(mode), typed), pattern);
        // PostgreSQL's LIKE escapes with a backslash unless told otherwise.
        QCOMPARE(wordSearchPattern(SearchMode(mode), typed, zdb::Dialect::PostgreSQL),
                 QString(pattern).replace("\\", "\\\\"));
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestClauses)
#include "tst_clauses.moc"
