// Narrowing a list of results: the lower-casing match against its reference,
// the one-pass removal against removal one by one from the highest position
// down, and search texts that cross or outgrow the pass's scan windows.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/lists/Pruning.h"
#include "core/text/Wtf8.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The rule as stated: lower-case both texts, then search exactly.
bool referenceMatch(const QString &entry, const QString &search)
{
    return entry.toLower().indexOf(search.toLower()) >= 0;
}

} // namespace

class PruningTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }

    void matcherAgreesWithReference_data();
    void matcherAgreesWithReference();
    void randomListsAgreeWithOneByOneRemoval();
    void searchTextAcrossScanWindows_data();
    void searchTextAcrossScanWindows();
    void searchTextLongerThanAWindow();
};

void PruningTest::matcherAgreesWithReference_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    QTest::newRow("inside") << u(u"xabcx") << u(u"ABC") << true;
    QTest::newRow("same") << u(u"ABC") << u(u"ABC") << true;
    QTest::newRow("mixed case") << u(u"aBc") << u(u"ABC") << true;
    QTest::newRow("blank kept") << u(u"a x") << u(u" x") << true;
    QTest::newRow("blank missing") << u(u"ax") << u(u" x") << false;
    QTest::newRow("not there") << u(u"abd") << u(u"abc") << false;
    QTest::newRow("empty entry") << QString() << u(u"a") << false;
    QTest::newRow("punctuation") << u(u"[ERR]@x") << u(u"[err]") << true;
    QTest::newRow("non-ASCII entry, ASCII text") << u(u"Gr\u00FC\u00DFe ABC") << u(u"abc") << true;
    QTest::newRow("non-ASCII both") << u(u"\u00C4RGER") << u(u"\u00E4rg") << true;
    QTest::newRow("Cyrillic") << u(u"\u041E\u0428\u0418\u0411\u041A\u0410") << u(u"\u043E\u0448\u0438\u0431")
                              << true;
    QTest::newRow("Kelvin sign entry lowers to k") << u(u"\u212Aey") << u(u"key") << true;
    QTest::newRow("Kelvin sign text lowers to k") << u(u"key") << u(u"\u212Aey") << true;
    QTest::newRow("non-ASCII text in ASCII entry") << u(u"cafe") << u(u"caf\u00C9") << false;
    QTest::newRow("sharp s is not ss") << u(u"STRASSE") << u(u"stra\u00DFe") << false;
    QTest::newRow("dotted capital I") << u(u"\u0130stanbul") << u(u"istanbul") << referenceMatch(u(u"\u0130stanbul"), u(u"istanbul"));
    QTest::newRow("dotted capital I, dot kept") << u(u"\u0130x") << u(u"i\u0307") << referenceMatch(u(u"\u0130x"), u(u"i\u0307"));
    QTest::newRow("final sigma") << u(u"\u039F\u03A3") << u(u"\u03C3") << true;
    QTest::newRow("outside the BMP") << u(u"\U00010400x") << u(u"\U00010428") << true;
    QTest::newRow("lone surrogate entry") << (u(u"ab") + QChar(0xD800) + u(u"CD")) << u(u"cd") << true;
    // Qt may lower-case a lone surrogate to U+FFFD; the pass follows toLower.
    const QString loneEntry = u(u"ab") + QChar(0xDC00), loneText = u(u"B") + QChar(0xDC00);
    QTest::newRow("lone surrogate in text") << loneEntry << loneText << referenceMatch(loneEntry, loneText);
    const QString loneAfterUpper = u(u"\u00E9A\u0130") + QChar(0xD800);
    QTest::newRow("lone surrogate after a capital")
        << loneAfterUpper << QString(QChar(0xD800)) << referenceMatch(loneAfterUpper, QString(QChar(0xD800)));
    QTest::newRow("found twice") << u(u"a-a-a") << u(u"A") << true;
}

void PruningTest::matcherAgreesWithReference()
{
    QFETCH(QString, entry);
    QFETCH(QString, search);
    QFETCH(bool, found);
    QCOMPARE(referenceMatch(entry, search), found);
    PruneMatcher matcher(search);
    QCOMPARE(matcher.matches(Wtf8::encode(entry)), found);
}

void PruningTest::randomListsAgreeWithOneByOneRemoval()
{
    // Pieces chosen to meet the rule's corners: case, characters that
    // lower-case to ASCII, characters outside the BMP, lone surrogates.
    const QStringList pieces = {u(u"a"), u(u"A"), u(u"b"), u(u"k"), u(u"K"), u(u"\u212A"), u(u"i"),
                                u(u"\u0130"), u(u"\u0307"), u(u"\u00E9"), u(u"\u00C9"), u(u" "),
                                u(u"\U00010400"), u(u"\U00010428"), QString(QChar(0xD800)), u(u"\u00DF"),
                                u(u"s")};
    QRandomGenerator rng(4);
    for (int round = 0; round < 300; ++round) {
        auto randomText = [&](int maxLen) {
            QString s;
            const int len = int(rng.bounded(maxLen + 1));
            for (int k = 0; k < len; ++k)
                s += pieces.at(int(rng.bounded(pieces.size())));
            return s;
        };
        QStringList texts;
        const int n = int(rng.bounded(40));
        for (int k = 0; k < n; ++k)
            texts << randomText(6);
        QString search;
        while (search.isEmpty())
            search = randomText(2);
        // Each entry with an origin: a few sources, a line number each.
        const auto fill = [&](ListStore &store) {
            for (qsizetype k = 0; k < texts.size(); ++k) {
                if (k % 7 == 0)
                    store.beginSource(QStringLiteral("/logs/%1.log").arg(k / 7));
                const QByteArray bytes = Wtf8::encode(texts.at(k));
                QVERIFY(store.tryAppendLine(bytes.constData(), size_t(bytes.size()), LineNumber(quint64(k) * 3 + 1)));
            }
        };
        for (bool containing : {true, false}) {
            // The reference: positions collected first, removed from the highest down.
            ListStore expected;
            fill(expected);
            QList<qsizetype> positions;
            for (qsizetype p = 1; p <= expected.count(); ++p)
                if (referenceMatch(expected.text(p), search) == containing)
                    positions << p;
            for (qsizetype k = positions.size() - 1; k >= 0; --k)
                expected.removeAt(positions.at(k));

            ListStore actual;
            fill(actual);
            if (containing)
                RemoveItemsContaining(actual, search);
            else
                RemoveItemsNotContaining(actual, search);

            QCOMPARE(actual.count(), expected.count());
            for (qsizetype p = 1; p <= actual.count(); ++p) {
                QCOMPARE(actual.text(p), expected.text(p));
                QCOMPARE(actual.origin(p).source, expected.origin(p).source); // the origins stay with their rows
                QCOMPARE(actual.origin(p).line, expected.origin(p).line);
            }
        }
    }
}

// The pass scans the entries' bytes window by window: a search text that
// crosses a window's end is found, inside one entry or at the start of the
// next, and one that only spans two entries is not.
void PruningTest::searchTextAcrossScanWindows_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<qsizetype>("left");
    for (int before = 1; before <= 6; ++before) {
        const QByteArray filler(qsizetype(PruneWindowBytes) - before, 'x');
        QTest::addRow("inside an entry, %d bytes before the end", before)
            << QByteArrayList{"first", filler + "NeEdLe" + "x", "last"} << qsizetype(2);
        QTest::addRow("next entry, %d bytes before the end", before)
            << QByteArrayList{filler, "needle", "last"} << qsizetype(2);
        QTest::addRow("across two entries, %d bytes before the end", before)
            << QByteArrayList{filler + "nee", "dle", "last"} << qsizetype(3);
    }
}

void PruningTest::searchTextAcrossScanWindows()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(qsizetype, left);
    ListStore list;
    for (const QByteArray &e : std::as_const(entries))
        list.appendBytes(e.constData(), size_t(e.size()));
    RemoveItemsContaining(list, QStringLiteral("needle"));
    QCOMPARE(list.count(), left);
    QCOMPARE(list.text(list.count()), QStringLiteral("last"));
}

// A search text longer than a scan window is still found, and the pass ends.
void PruningTest::searchTextLongerThanAWindow()
{
    const QByteArray text(qsizetype(PruneWindowBytes) + 10, 'q');
    ListStore list;
    for (const QByteArray &e : {QByteArray("short"), "x" + text + "x", text.left(text.size() - 1)})
        list.appendBytes(e.constData(), size_t(e.size()));
    RemoveItemsContaining(list, QString::fromLatin1(text));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.text(1), QStringLiteral("short"));
    QCOMPARE(list.bytes(1).size(), text.size() - 1);
}

QTEST_GUILESS_MAIN(PruningTest)
#include "tst_pruning.moc"
