// The matcher family: where a line's first match is, for drawing it
// highlighted; regular expressions against a reference on random
// expressions and lines, through the matcher, the run (every encoding,
// block sizes, workers) and the narrowing passes; the expressions refused.
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/lists/Pruning.h"
#include "core/matching/Matcher.h"
#include "core/matching/RegexMatcher.h"
#include "core/reading/SourceReader.h"
#include "support/TempFiles.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

// Characters whose cases fold in more than pairs (k, K and the Kelvin sign;
// s, S and the long s; the three sigmas), accents, digits and a space.
const QStringList Alphabet{"a", "b", "c", "A", "B", "C", "k", "K", "\u212A", "s", "S", "\u017F",
                           "é", "É", "σ", "ς", "Σ", "1", "2", " "};

QString randomChars(QRandomGenerator &random, int most)
{
    QString s;
    const int n = int(random.bounded(most + 1));
    for (int i = 0; i < n; ++i)
        s += Alphabet.at(random.bounded(Alphabet.size()));
    return s;
}

// An expression of the features both engines read alike: characters,
// ".", classes, groups, alternation, repetition, anchors, \d, \s, \b.
QString randomExpression(QRandomGenerator &random, int depth = 0)
{
    QString e;
    const int pieces = 1 + int(random.bounded(3));
    for (int i = 0; i < pieces; ++i) {
        QString atom;
        switch (random.bounded(depth < 2 ? 9 : 7)) {
        case 0:
        case 1:
        case 2:
            atom = Alphabet.at(random.bounded(Alphabet.size() - 1)); // not the space
            break;
        case 3:
            atom = QStringLiteral(".");
            break;
        case 4:
            atom = (random.bounded(2) ? QStringLiteral("[^") : QStringLiteral("[")) + QStringLiteral("a-cσé1") + u']';
            break;
        case 5:
            // Not \w: without match case RE2 adds the characters that fold
            // onto its letters (the Kelvin sign, the long s), where PCRE
            // keeps it ASCII.
            atom = QStringLiteral("\\d");
            break;
        case 6:
            atom = random.bounded(2) ? QStringLiteral("\\s") : QStringLiteral("\\b");
            break;
        default:
            atom = u'(' + randomExpression(random, depth + 1) + u'|' + randomExpression(random, depth + 1) + u')';
        }
        static const char *const Repeats[] = {"", "", "", "*", "+", "?", "{1,2}", "{2}"};
        // PCRE refuses a repeated assertion, which RE2 takes.
        e += atom + (atom == QLatin1String("\\b") ? QLatin1String() : QLatin1String(Repeats[random.bounded(8)]));
    }
    if (depth == 0 && random.bounded(4) == 0)
        e.prepend(u'^');
    if (depth == 0 && random.bounded(4) == 0)
        e.append(u'$');
    return e;
}

QRegularExpression reference(const QString &pattern, bool matchCase)
{
    return QRegularExpression(pattern, matchCase ? QRegularExpression::NoPatternOption
                                                 : QRegularExpression::CaseInsensitiveOption);
}

// The lines of a file the run must keep, the plain way: the whole text,
// carriage returns deleted, split at line feeds, each non-empty piece
// matched by the reference.
QStringList referenceLines(const QString &path, Matcher::Keep keep, const QRegularExpression &re)
{
    QString text = ReadWholeFile(path);
    text.remove(u'\r');
    QStringList out;
    for (const QString &piece : text.split(u'\n'))
        if (!piece.isEmpty() && re.match(piece).hasMatch() == (keep == Matcher::Keep::Containing))
            out << piece;
    return out;
}

QStringList texts(const ListStore &store)
{
    QStringList out;
    for (qsizetype i = 1; i <= store.count(); ++i)
        out << store.text(i);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Matcher::Keep)

class TestMatcher : public QObject {
    Q_OBJECT

private slots:
    void firstMatch_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("at");     // in UTF-8 bytes; -1: no match
        QTest::addColumn<int>("length"); // in UTF-8 bytes
        QTest::newRow("exact") << "ERROR" << false << true << "a ERROR b ERROR" << 2 << 5;
        QTest::newRow("exact, other case") << "error" << false << true << "a ERROR" << -1 << 0;
        QTest::newRow("folded ASCII") << "error" << false << false << "x ErRoR" << 2 << 5;
        QTest::newRow("after accents") << "id" << false << true << "été id" << 6 << 2;
        QTest::newRow("folded accent") << "É" << false << false << "café é" << 3 << 2;
        QTest::newRow("Kelvin sign for k") << "k" << false << false << "a \u212A" << 2 << 3;
        QTest::newRow("final sigma") << "Σ" << false << false << "λόγος" << 8 << 2;
        QTest::newRow("sigma") << "σ" << false << false << "ΛΌΓΟΣ" << 8 << 2;
        QTest::newRow("empty needle") << "" << false << true << "abc" << 0 << 0;
        QTest::newRow("expression") << "lag=\\d{5} " << true << true << "x lag=12345 y" << 2 << 10;
        QTest::newRow("expression, one character a dot") << "é.z" << true << true << "éσz" << 0 << 5;
        QTest::newRow("expression, folded") << "warn|error" << true << false << "an ERROR" << 3 << 5;
        QTest::newRow("expression, Kelvin sign") << "(?i)k" << true << true << "\u212A" << 0 << 3;
        QTest::newRow("expression, anchored") << "^b" << true << true << "ab" << -1 << 0;
    }

    void firstMatch()
    {
        QFETCH(QString, needle);
        QFETCH(bool, regex);
        QFETCH(bool, matchCase);
        QFETCH(QString, line);
        QFETCH(int, at);
        QFETCH(int, length);
        const auto matcher = Matcher::make({Matcher::Keep::Containing, needle, matchCase, regex});
        const QByteArray bytes = line.toUtf8();
        const auto span = matcher->firstMatch(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(matcher->contains(bytes.constData(), size_t(bytes.size())), at >= 0);
        QCOMPARE(span.has_value(), at >= 0);
        if (span)
            QCOMPARE(*span, (Matcher::Span{size_t(at), size_t(length)}));
    }

    // Random expressions on random lines: the matcher says what the
    // reference says, and its first match is the reference's.
    void expressionsAgainstReference()
    {
        QRandomGenerator random(20261209);
        for (int round = 0; round < 3000; ++round) {
            const QString pattern = randomExpression(random);
            const bool matchCase = random.bounded(2);
            const QRegularExpression re = reference(pattern, matchCase);
            QVERIFY2(re.isValid(), qPrintable(pattern));
            const auto matcher = Matcher::make({Matcher::Keep::Containing, pattern, matchCase, true});
            for (int i = 0; i < 20; ++i) {
                const QString line = randomChars(random, 10);
                const QByteArray bytes = line.toUtf8();
                const QRegularExpressionMatch m = re.match(line);
                const auto span = matcher->firstMatch(bytes.constData(), size_t(bytes.size()));
                const QString where = pattern + (matchCase ? " cs on '" : " ci on '") + line + u'\'';
                QVERIFY2(matcher->contains(bytes.constData(), size_t(bytes.size())) == m.hasMatch(), qPrintable(where));
                QVERIFY2(span.has_value() == m.hasMatch(), qPrintable(where));
                // Where it starts is the same; how far it reaches may differ
                // where a group repeated may match empty (the engines treat
                // an empty pass of a loop differently).
                if (span) {
                    const size_t at = size_t(line.first(m.capturedStart()).toUtf8().size());
                    QVERIFY2(span->at == at, qPrintable(where));
                    if (!pattern.contains(u'('))
                        QVERIFY2(span->length == size_t(m.captured().toUtf8().size()), qPrintable(where));
                }
            }
        }
    }

    // The run keeps what the reference keeps, whatever the file's encoding,
    // the block size and the workers; the candidate scan finds the same.
    void runAgainstReference()
    {
        QRandomGenerator random(7);
        TempFiles dir;
        QStringList paths;
        for (int f = 0; f < 6; ++f) {
            QString text;
            for (int i = 0; i < 300; ++i) {
                text += randomChars(random, 12) + (i % 7 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
                if (i % 23 == 0) // a carriage return within a line, which the line loses
                    text.insert(text.size() - 1 - random.bounded(3), u'\r');
            }
            QByteArray bytes;
            switch (f % 3) {
            case 0:
                bytes = text.toUtf8();
                break;
            case 1: // UTF-16 with its mark
                bytes = QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE)(text);
                break;
            default: // Windows-1252: only what it holds
                text.remove(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{FF}]")));
                bytes = text.toLatin1();
            }
            paths << dir.write(QStringLiteral("f%1.txt").arg(f), bytes);
        }
        const size_t blocks[] = {7, 4096, SourceReader::DefaultBlockSize};
        for (int round = 0; round < 80; ++round) {
            // Every fourth, plain words joined by "|", which a candidate settles alone.
            QString pattern = randomExpression(random);
            if (round % 4 == 3) {
                QStringList words;
                for (int w = 1 + int(random.bounded(3)); w >= 0; --w)
                    words << randomChars(random, 3) + Alphabet.at(random.bounded(Alphabet.size() - 1));
                pattern = words.join(u'|');
            }
            const bool matchCase = random.bounded(2);
            const auto keep = random.bounded(2) ? Matcher::Keep::Containing : Matcher::Keep::NotContaining;
            QStringList expected;
            for (const QString &path : paths)
                expected << referenceLines(path, keep, reference(pattern, matchCase));
            for (const int workers : {0, 2}) {
                ListStore store;
                StoreLines sink(store);
                FilteringRun::Hooks hooks;
                hooks.pathOf = [&](qsizetype i) { return paths.at(i - 1); };
                hooks.pathAhead = hooks.pathOf;
                FilteringRun run({{keep, pattern, matchCase, true}, workers}, hooks);
                run.reader().setBlockSize(blocks[round % 3]);
                run.run(paths.size(), sink);
                QVERIFY2(texts(store) == expected, qPrintable(pattern + QStringLiteral(" workers %1").arg(workers)));
            }
        }
    }

    void anchoredOnLongAndShortLines_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("nested repetition at the end") << "(a+)+$";
        QTest::newRow("a class at the start") << "^[0-9]{2}a";
        QTest::newRow("alternatives anchored at different ends") << "ab+$|^c";
        QTest::newRow("only one alternative anchored") << "Σ1|^b";
        QTest::newRow("a plain character first") << "K[a-c]*$";
        QTest::newRow("an escaped dollar") << "1\\$";
        QTest::newRow("a dollar after an escaped backslash") << "ſ\\\\?$";
        QTest::newRow("a dollar in a class") << "[$]";
    }

    // An expression anchored at a line's end is given long lines one by one
    // and short lines as a whole text: both keep what the reference keeps,
    // carriage returns and all.
    void anchoredOnLongAndShortLines()
    {
        QFETCH(QString, pattern);
        QRandomGenerator random(31);
        TempFiles dir;
        QStringList paths;
        const QStringList alphabet{"a", "b", "c", "1", "2", "$", "\\", " ", "Σ", "ſ", "K"};
        for (const int longest : {12, 160}) {
            QString text;
            for (int i = 0; i < 2000; ++i) {
                for (int n = int(random.bounded(longest)); n > 0; --n)
                    text += alphabet.at(random.bounded(alphabet.size()));
                text += i % 7 ? QStringLiteral("\n") : QStringLiteral("\r\n");
                if (i % 23 == 0) // a carriage return within a line, which the line loses
                    text.insert(text.size() - 1 - random.bounded(3), u'\r');
            }
            paths << dir.write(QStringLiteral("lines%1.txt").arg(longest), text.toUtf8());
        }
        for (const auto keep : {Matcher::Keep::Containing, Matcher::Keep::NotContaining})
            for (const bool matchCase : {true, false}) {
                QStringList expected;
                for (const QString &path : paths)
                    expected << referenceLines(path, keep, reference(pattern, matchCase));
                ListStore store;
                StoreLines sink(store);
                FilteringRun::Hooks hooks;
                hooks.pathOf = [&](qsizetype i) { return paths.at(i - 1); };
                hooks.pathAhead = hooks.pathOf;
                FilteringRun run({{keep, pattern, matchCase, true}, 0}, hooks);
                run.run(paths.size(), sink);
                QVERIFY2(texts(store) == expected, qPrintable(pattern + (matchCase ? " cs" : " ci")));
            }
    }

    void manyWordsAgainstReference_data()
    {
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QStringList>("textOnly"); // letters that near misses may take
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("prefix"); // every word begins with it
        QTest::addColumn<bool>("matchCase");
        const QStringList abcd{"a", "b", "c", "d"};
        QTest::newRow("four bytes, a piece at each") << abcd << QStringList{"A"} << 4 << 6 << QString() << true;
        QTest::newRow("long words, pieces far apart")
            << QStringList{"a", "b", "c", "K", "1"} << QStringList{"k"} << 7 << 12 << QString() << true;
        QTest::newRow("beyond ASCII") << QStringList{"a", "é", "Σ", "ſ"} << QStringList{"É", "σ"} << 4 << 6 << QString()
                                      << true;
        QTest::newRow("a piece that many words share") << abcd << QStringList() << 5 << 7 << "abca" << true;
        QTest::newRow("a word too short") << abcd << QStringList() << 3 << 6 << QString() << true;
        // "@" is "`" with bit 0x20 clear, as "A" is "a".
        QTest::newRow("any case") << QStringList{"a", "C", "`", "-"} << QStringList{"A", "c", "@", "\r"} << 4 << 7
                                  << QString() << false;
        QTest::newRow("any case, k and s") << QStringList{"a", "k", "s", "B"} << QStringList{"K", "\u212A", "\u017F"}
                                           << 4 << 6 << QString() << false;
    }

    // An expression of many plain words keeps what the reference keeps:
    // words planted whole, cut short, changed by a letter (to another case,
    // or a character that folds onto one of theirs), split by a carriage
    // return the line loses, across blocks of any size.
    void manyWordsAgainstReference()
    {
        QFETCH(QStringList, letters);
        QFETCH(QStringList, textOnly);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        QFETCH(QString, prefix);
        QFETCH(bool, matchCase);
        const QStringList anyLetter = letters + textOnly;
        QRandomGenerator random(41);
        const auto randomWord = [&] {
            QString w = prefix;
            for (int n = shortest + int(random.bounded(longest - shortest + 1)); n > 0; --n)
                w += letters.at(random.bounded(letters.size()));
            return w;
        };
        TempFiles dir;
        for (int round = 0; round < 6; ++round) {
            QStringList words;
            for (int n = 12 + int(random.bounded(30)); n > 0; --n)
                words << randomWord();
            QString text;
            for (int i = 0; i < 400; ++i) {
                for (int piece = int(random.bounded(4)); piece > 0; --piece) {
                    QString w = random.bounded(3) ? words.at(random.bounded(words.size())) : randomWord();
                    switch (random.bounded(4)) {
                    case 0:
                        w.chop(1);
                        break;
                    case 1:
                        w[random.bounded(w.size())] = anyLetter.at(random.bounded(anyLetter.size())).at(0);
                        break;
                    case 2:
                        if (random.bounded(4) == 0) // a carriage return the line loses
                            w.insert(1 + random.bounded(w.size() - 1), u'\r');
                        break;
                    }
                    text += w + letters.at(random.bounded(letters.size()));
                }
                text += i % 5 ? QStringLiteral("\n") : QStringLiteral("\r\n");
            }
            const QString path = dir.write(QStringLiteral("words%1.txt").arg(round), text.toUtf8());
            const QString pattern = words.join(u'|');
            for (const auto keep : {Matcher::Keep::Containing, Matcher::Keep::NotContaining}) {
                const QStringList expected = referenceLines(path, keep, reference(pattern, matchCase));
                for (const size_t block : {size_t(7), size_t(4096)}) {
                    ListStore store;
                    StoreLines sink(store);
                    FilteringRun::Hooks hooks;
                    hooks.pathOf = [&](qsizetype) { return path; };
                    hooks.pathAhead = hooks.pathOf;
                    FilteringRun run({{keep, pattern, matchCase, true}, 0}, hooks);
                    run.reader().setBlockSize(block);
                    run.run(1, sink);
                    QVERIFY2(texts(store) == expected, qPrintable(pattern + QStringLiteral(" block %1").arg(block)));
                }
            }
        }
    }

    // Narrowing by an expression compares letters folded, always.
    void narrowingAgainstReference()
    {
        QRandomGenerator random(11);
        for (int round = 0; round < 200; ++round) {
            ListStore store;
            QStringList lines;
            for (int i = 0; i < 50; ++i) {
                lines << randomChars(random, 12);
                store.append(lines.last());
            }
            const QString pattern = randomExpression(random);
            const QRegularExpression re = reference(pattern, false);
            const bool removeMatching = random.bounded(2);
            QStringList expected;
            for (const QString &line : lines)
                if (re.match(line).hasMatch() != removeMatching)
                    expected << line;
            if (removeMatching)
                RemoveItemsMatching(store, pattern);
            else
                RemoveItemsNotMatching(store, pattern);
            QVERIFY2(texts(store) == expected, qPrintable(pattern));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("message");
        QTest::newRow("unbalanced") << "(ERROR" << "The regular expression is not valid: missing ): (ERROR";
        QTest::newRow("backreference") << "(a)\\1" << "The regular expression is not valid: invalid escape sequence: \\1";
        QTest::newRow("look-ahead") << "a(?=b)" << "The regular expression is not valid: invalid perl operator: (?=";
        QTest::newRow("repetition past the limit") << "a{1001}"
                                                   << "The regular expression is not valid: invalid repetition size: {1001}";
    }

    // An expression the engine refuses is named with its reason before
    // anything is read or removed.
    void refusals()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, message);
        QCOMPARE(Matcher::refusal({Matcher::Keep::Containing, pattern, false, true}), message);
        QCOMPARE(Matcher::refusal({Matcher::Keep::Containing, pattern, false, false}), QString());
        ListStore store;
        store.append(QStringLiteral("a line"));
        QVERIFY_THROWS_EXCEPTION(RegexError, RemoveItemsMatching(store, pattern));
        QCOMPARE(store.count(), 1);
    }

    // Nested repetition on a long line ends: the engine's time is linear.
    void nestedRepetitionEnds()
    {
        const auto matcher = Matcher::make({Matcher::Keep::Containing, QStringLiteral("(a+)+$"), true, true});
        const QByteArray line = QByteArray(200000, 'a') + 'b';
        QVERIFY(!matcher->contains(line.constData(), size_t(line.size())));
    }

    // The literals every match holds are scanned for: one that is
    // required, else any of a few; none where a match may hold none.
    void scanLiterals_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("literals");
        QTest::newRow("a literal then a class") << "lag=\\d{5} " << QStringList{"lag="};
        QTest::newRow("required, the longest") << "ab.*timeout" << QStringList{"timeout"};
        QTest::newRow("alternation") << "ERROR|FATAL" << QStringList{"error", "fatal"};
        QTest::newRow("no literal") << "\\d+" << QStringList{};
        QTest::newRow("optional") << "(warn)?x" << QStringList{};
    }

    void scanLiterals()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, literals);
        const RegexMatcher matcher(Matcher::Keep::Containing, pattern, true);
        QStringList got(matcher.scanLiterals().begin(), matcher.scanLiterals().end());
        got.sort();
        literals.sort();
        QCOMPARE(got, literals);
    }
};

QTEST_MAIN(TestMatcher)
#include "tst_matcher.moc"
