// The matcher family: where a line's first match is, for drawing it
// highlighted, agrees with whether the line passes, in bytes of the line.
#include "core/matching/Matcher.h"

#include <QTest>

class TestMatcher : public QObject {
    Q_OBJECT

private slots:
    void firstMatch_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("at");     // in UTF-8 bytes; -1: no match
        QTest::addColumn<int>("length"); // in UTF-8 bytes
        QTest::newRow("exact") << "ERROR" << true << "a ERROR b ERROR" << 2 << 5;
        QTest::newRow("exact, other case") << "error" << true << "a ERROR" << -1 << 0;
        QTest::newRow("folded ASCII") << "error" << false << "x ErRoR" << 2 << 5;
        QTest::newRow("after accents") << "id" << true << "été id" << 6 << 2;
        QTest::newRow("folded accent") << "É" << false << "café é" << 3 << 2;
        QTest::newRow("Kelvin sign for k") << "k" << false << "a \u212A" << 2 << 3;
        QTest::newRow("final sigma") << "Σ" << false << "λόγος" << 8 << 2;
        QTest::newRow("sigma") << "σ" << false << "ΛΌΓΟΣ" << 8 << 2;
        QTest::newRow("empty needle") << "" << true << "abc" << 0 << 0;
    }

    void firstMatch()
    {
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(QString, line);
        QFETCH(int, at);
        QFETCH(int, length);
        const auto matcher = Matcher::make({Matcher::Keep::Containing, needle, matchCase});
        const QByteArray bytes = line.toUtf8();
        const auto span = matcher->firstMatch(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(matcher->contains(bytes.constData(), size_t(bytes.size())), at >= 0);
        QCOMPARE(span.has_value(), at >= 0);
        if (span)
            QCOMPARE(*span, (Matcher::Span{size_t(at), size_t(length)}));
    }
};

QTEST_MAIN(TestMatcher)
#include "tst_matcher.moc"
