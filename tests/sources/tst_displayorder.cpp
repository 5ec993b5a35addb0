// The order of names in a folder: the quick comparison of plain ASCII names
// against the collator it stands in for, pair by pair and over many random
// names, in every language that takes the quick way.
#include "sources/DisplayOrder.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Every locale gets the same settings: runs of digits compare by value and case is ignored.
QCollator collatorFor(const QLocale &locale)
{
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// The collator the folder listing uses: the user's language, English for C.
QCollator listingCollator()
{
    // A default-built QLocale is the user's locale.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return collatorFor(locale);
}

// Reduces any comparison result to -1, 0 or 1, so results of different sizes but the same sign
// compare equal.
int sign(int v) { return (v > 0) - (v < 0); }

// A name of up to `longest` characters, mostly the characters where orders
// differ: capitals and small letters, zeros and other digits, punctuation.
QString randomName(QRandomGenerator &rng, int longest, const QString &extra = {})
{
    // Zeros appear three times and 9 twice among the digits, so they come up more often.
    static const QString common = QStringLiteral("aAbBzZ0001299._-~ ()[]!#$%&'+,;=@^`{}");
    const QString chars = common + extra;
    QString name;
    // The length is 0 to longest inclusive, so empty names occur.
    const int length = int(rng.bounded(longest + 1));
    for (int i = 0; i < length; ++i) {
        // One character in eight comes from 0x20 + 0 to 0x5E, which is 0x20 to 0x7E: all printable
        // ASCII.
        if (rng.bounded(8) == 0)
            name += QChar(char16_t(0x20 + rng.bounded(0x5F))); // any printable
        else
            name += chars.at(rng.bounded(int(chars.size())));
    }
    return name;
}

// Every language listed here must have a table; both table cases assert hasTable for each one.
const QList<QLocale> quickLanguages{
    QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
    QLocale(QLocale::German, QLocale::Germany),       QLocale(QLocale::French, QLocale::France),
    QLocale(QLocale::Italian, QLocale::Italy),        QLocale(QLocale::Spanish, QLocale::Spain),
    QLocale(QLocale::Portuguese, QLocale::Brazil),    QLocale(QLocale::Dutch, QLocale::Netherlands),
};

} // namespace

class DisplayOrderTest : public QObject {
    Q_OBJECT
private slots:
    void pairsAsTheCollatorOrdersThem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const char *pairs[][2] = {
            {"a", "A"},           {"abc", "ABD"},        {"Makefile", "makefile"}, {"log.2", "log.10"},
            {"log.10", "Log.9"},  {"01", "1"},           {"0", "00"},              {"a01", "a1"},
            {"a01b", "a1a"},      {"007", "7a"},         {"1", "01a"},             {"x1", "x-"},
            {"x1", "xa"},         {"x9", "x$"},          {"x0", "x~"},             {"1.5", "1.10"},
            {"a.c", "a_c"},       {"a-c", "a_c"},        {"a-c", "a.c"},           {"a c", "a_c"},
            {"ab", "a-b"},        {"a b", "ab"},         {"a.b", "ab"},            {"a", "a.c"},
            {"a.c", "a0"},        {".hidden", "a"},      {"_x", "-x"},             {"~x", "x"},
            {"[x]", "(x)"},       {"{x}", "[x]"},        {"@x", "#x"},             {"a&b", "a+b"},
            {"a`b", "a^b"},       {"a<b", "a|b"},        {"a=b", "a>b"},           {"a'b", "a\"b"},
            {"a/b", "a\\b"},      {"a;b", "a:b"},        {"a!b", "a?b"},           {"a%b", "a*b"},
            {"file10.c", "file9.c"}, {"v1.2.10", "v1.10.2"}, {"a000", "a0"},      {"a0b", "ab"},
            {"zz", "aaa"},        {"ch", "h"},           {"aa", "ab"},             {"y", "i"},
            {"", "a"},            {"", ""},              {"99999999999999999999", "100000000000000000000"},
            {"ä", "a"},           {"äb", "ac"},          {"e", "é"},               {"Kelvin", "\u212Aelvin"},
            {"straße", "strasse"}, {"file.c", "filé.c"},  {"a\tb", "a b"},         {"a\x01", "a"},
        };
        for (const auto &p : pairs)
            QTest::newRow(qPrintable(QStringLiteral("%1 | %2").arg(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]))))
                << QString::fromUtf8(p[0]) << QString::fromUtf8(p[1]);
        // Runs of 301 and 302 digits are too long for any built-in integer, so they must still be
        // ordered by value.
        const QString longRun(300, u'7');
        QTest::newRow("a run of digits longer than one number") << longRun + u'1' << longRun + u'0' + u'2';
        // A lone surrogate code unit, a name that is not plain ASCII.
        QTest::newRow("an escaped byte") << QString(QChar(0xDCE9)) << QStringLiteral("e");
    }

    void pairsAsTheCollatorOrdersThem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        for (const QLocale &locale : quickLanguages) {
            const QCollator collator = collatorFor(locale);
            const NameOrder order(collator);
            QVERIFY2(order.hasTable(), qPrintable(locale.name()));
            // For each language, compare must agree with the collator in both directions.
            // compareByTable is checked too, but only when both names are plain.
            const int expected = sign(collator.compare(a, b));
            QCOMPARE(sign(order.compare(a, b)), expected);
            QCOMPARE(sign(order.compare(b, a)), -expected);
            if (NameOrder::isPlain(a) && NameOrder::isPlain(b))
                QCOMPARE(sign(order.compareByTable(a, b)), expected);
        }
    }

    // Languages whose rules take letter pairs as one letter, or make letters
    // equal, go to the collator for every name.
    void languagesWithTheirOwnLetters_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("Danish aa") << QLocale(QLocale::Danish) << "aa" << "ab";
        QTest::newRow("Czech ch") << QLocale(QLocale::Czech) << "ch" << "h";
        QTest::newRow("Lithuanian y") << QLocale(QLocale::Lithuanian) << "ya" << "ib";
        QTest::newRow("Turkish I") << QLocale(QLocale::Turkish) << "I" << "i";
    }

    void languagesWithTheirOwnLetters()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QCollator collator = collatorFor(locale);
        const NameOrder order(collator);
        // Without a table, compare must still give the collator's answer.
        QVERIFY(!order.hasTable());
        QCOMPARE(sign(order.compare(a, b)), sign(collator.compare(a, b)));
    }

    void manyRandomPlainNames()
    {
        // Fixed seeds make every run draw the same names, so a failure repeats.
        QRandomGenerator rng(18);
        QStringList names;
        for (int i = 0; i < 3000; ++i)
            names << randomName(rng, 10);
        for (const QLocale &locale : quickLanguages) {
            const QCollator collator = collatorFor(locale);
            const NameOrder order(collator);
            QVERIFY(order.hasTable());
            // 20000 random pairs from 3000 names for each language; every one must be plain, since
            // randomName yields only ASCII when given no extra characters.
            for (int k = 0; k < 20000; ++k) {
                const QString &a = names.at(rng.bounded(int(names.size())));
                const QString &b = names.at(rng.bounded(int(names.size())));
                QVERIFY(NameOrder::isPlain(a) && NameOrder::isPlain(b));
                // The failure message names the language and both names.
                if (sign(order.compareByTable(a, b)) != sign(collator.compare(a, b)))
                    QFAIL(qPrintable(QStringLiteral("%1: \"%2\" and \"%3\"").arg(locale.name(), a, b)));
            }
        }
    }

    // What the user sees: the listing's order of a folder with plain and
    // other names mixed is the collator's, ties by code units.
    void sortedAsTheCollatorSorts()
    {
        QRandomGenerator rng(6);
        // "b" twice and "B" give ties the collator cannot break.
        QStringList names{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b")};
        const QString others = QStringLiteral("éÉßäÄ\u212A\u00A0ſ") + QChar(0xDC80) + QChar(0xDCFF);
        // Every fourth name may also take non-ASCII letters and lone surrogates, so plain and
        // other names are mixed.
        for (int i = 0; i < 4000; ++i)
            names << randomName(rng, 8, i % 4 == 0 ? others : QString());
        const QCollator collator = listingCollator();
        QStringList expected = names;
        std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            const int c = collator.compare(a, b);
            // When the collator finds two names equal, such as "b" and "B", QString's < compares
            // UTF-16 code units and puts "B" first.
            return c != 0 ? c < 0 : a < b;
        });
        // SortForDisplay sorts the list in place.
        SortForDisplay(names);
        QCOMPARE(names, expected);
    }
};

// No widgets are needed, so a core application is enough.
QTEST_GUILESS_MAIN(DisplayOrderTest)
#include "tst_displayorder.moc"
