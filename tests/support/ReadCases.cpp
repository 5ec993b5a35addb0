/*
 * Builds, on first use, the shared table of cases for reading files. Each case has a name, the raw
 * bytes of a file and queries; each query gives a Keep mode, a needle, whether case counts, and
 * the numbered lines expected back. The helpers below only fill these in, and readCases hands out
 * one list built once.
 */
#include "support/ReadCases.h"

namespace {

// Non-ASCII needles and expected lines are spelled as UTF-8 bytes and turned into QString here.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

ReadQuery containing(const QString &needle, bool matchCase, const QStringList &lines)
{
    return {Matcher::Keep::Containing, needle, matchCase, lines};
}

ReadQuery notContaining(const QString &needle, bool matchCase, const QStringList &lines)
{
    return {Matcher::Keep::NotContaining, needle, matchCase, lines};
}

// Numbered lines across many blocks, some empty (numbered all the same):
// "line 1" ... "line 3000", every 10th line empty.
ReadCase manyLines()
{
    QByteArray bytes;
    QStringList sevens, notLine;
    // Every 10th line is only a line feed, so it is empty yet still counted: 770 contains "77",
    // but it is not in the list.
    for (int i = 1; i <= 3000; ++i) {
        if (i % 10 == 0) {
            bytes += '\n';
            continue;
        }
        const QByteArray line = "line " + QByteArray::number(i);
        bytes += line + (i % 3 ? "\n" : "\r\n");
        if (line.contains("77"))
            sevens << QString::number(i) + QLatin1Char(':') + QString::fromLatin1(line);
    }
    bytes += "the tail, no feed after it";
    // Every numbered line holds "line", so with case ignored only the tail has no "LINE".
    notLine << QStringLiteral("3001:the tail, no feed after it");
    return {QStringLiteral("many numbered lines, some empty"), bytes,
            {containing(QStringLiteral("77"), true, sevens), notContaining(QStringLiteral("LINE"), false, notLine)},
            true};
}

ReadCase longLine()
{
    QByteArray big(300000, 'x');
    big[150000] = '\r';
    // The insert shifts the rest, so the line is 300003 bytes long before the carriage return is
    // removed.
    big.insert(200000, "hit");
    const QString line = QString::fromLatin1(big).remove(QLatin1Char('\r'));
    return {QStringLiteral("a line longer than a block"), "short\n" + big + "\nend",
            {containing(QStringLiteral("HIT"), false, {QStringLiteral("2:") + line}),
             notContaining(QStringLiteral("x"), true, {"1:short", "3:end"})},
            true};
}

QList<ReadCase> makeCases()
{
    // A null needle: containing it keeps every non-empty line, not containing it keeps none.
    const QString none;
    // This character needs a surrogate pair in UTF-16, as the cases that put carriage returns
    // between the halves of a pair need.
    const QString grin = s("\xF0\x9F\x98\x80");
    // In the UTF-8 cases, a mark at the start of the file is not read as text, while one at a
    // later line start stays in the line as a character.
    const QString bom(QChar(0xFEFF));
    return {
        {"CR LF lines", "one\r\ntwo\r\n",
         {containing(none, false, {"1:one", "2:two"}), containing("TWO", false, {"2:two"}),
          notContaining("two", true, {"1:one"})}},
        {"empty lines dropped, still counted", "a\n\nb",
         {notContaining("zzz", false, {"1:a", "3:b"}), containing("B", true, {})}},
        {"lone CR joins two halves", "a\rb", {containing(none, false, {"1:ab"}), containing("ab", true, {"1:ab"})}},
        {"lone CR inside the needle", "xx ne\redle yy\nneedle\nnone\n",
         {containing("needle", true, {"1:xx needle yy", "2:needle"}), notContaining("needle", true, {"3:none"})}},
        {"lone CR inside the needle, CR LF after", "ne\redle\nother\r\n",
         {notContaining("needle", true, {"2:other"})}},
        {"only CRs", "\r\r\r", {containing(none, false, {}), notContaining("x", false, {})}},
        {"CR CR LF", "a\r\r\nb\r\n", {notContaining("q", true, {"1:a", "2:b"})}},
        {"only line feeds", "\n\n\n\n", {containing(none, false, {}), notContaining("x", true, {})}},
        {"leading and trailing LF", "\nx\n", {containing(none, false, {"2:x"})}},
        {"not containing nothing keeps nothing", "a\nb\n",
         {notContaining(none, false, {}), containing(none, true, {"1:a", "2:b"})}},
        {"no final line feed", "first\nsecond needle",
         {containing("needle", true, {"2:second needle"}), notContaining("needle", true, {"1:first"})}},
        {"empty file", "",
         {containing("file", true, {"1:empty file"}), containing("EMPTY", false, {"1:empty file"}),
          notContaining("file", true, {})}},
        {"match case", "HELLO\nworld\n",
         {containing("e", false, {"1:HELLO"}), containing("e", true, {}), notContaining("e", false, {"2:world"})}},
        {"Kelvin sign folds to k", "5 \xE2\x84\xAA\nk\nK\nnone\n",
         {containing("K", false, {s("1:5 \xE2\x84\xAA"), "2:k", "3:K"}), containing("K", true, {"3:K"})}},
        {"non-ASCII case pair", "\xC3\x89t\xC3\xA9\nabc\n",
         {containing(s("\xC3\xA9T\xC3\x89"), false, {s("1:\xC3\x89t\xC3\xA9")}),
          containing(s("\xC3\xA9T\xC3\x89"), true, {})}},
        {"needle with a blank", "a x\nax\n", {containing(" x", true, {"1:a x"})}},
        {"line of blanks is a line", "   \n", {containing(none, true, {"1:   "})}},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n",
         {containing(none, true, {"1:a", "2:" + bom + "b"}), notContaining(bom, true, {"1:a"})}},
        {"mark at a line start, case ignored", "a\n\xEF\xBB\xBF" "b\n",
         {containing(bom + "B", false, {"2:" + bom + "b"})}},
        {"UTF-16 LE with mark", QByteArray("\xFF\xFE" "a\0\r\0\n\0B\0", 10),
         {containing("b", false, {"2:B"}), containing(none, false, {"1:a", "2:B"})}},
        {"UTF-16 BE with mark", QByteArray("\xFE\xFF\0a\0\n\0b", 8),
         {containing(none, false, {"1:a", "2:b"}), notContaining("a", true, {"2:b"})}},
        {"UTF-16 LE, CR between the halves of a pair", QByteArray("\xFF\xFE\x3D\xD8\x0D\x00\x00\xDE\x0A\x00", 10),
         {containing(grin, true, {"1:" + grin})}},
        {"UTF-16 BE, CRs between the halves of a pair", QByteArray("\xFE\xFF\xD8\x3D\0\r\0\r\xDE\x00\0\n\0x", 14),
         {containing(none, true, {"1:" + grin, "2:x"}), notContaining(grin, true, {"2:x"})}},
        // A line found in the bytes as read is decoded before its carriage
        // returns go: the bytes either side of one never make a character.
        {"UTF-8, a CR between a lead byte and its continuation", "x\xC3\r\xA9\ny\n",
         {containing("x", true, {s("1:x\xC3\x83\xC2\xA9")})}},
        {"Windows-1252 bytes", "caf\xE9\nt\xE9l\xE9\n",
         {containing(s("\xC3\xA9l"), true, {s("2:t\xC3\xA9l\xC3\xA9")}),
          notContaining("caf", true, {s("2:t\xC3\xA9l\xC3\xA9")})}},
        {"invalid UTF-8 bytes", "ok \xFF\n\xC3\xA9t\xC3\xA9 \xE2\x82\n\xC0\xAF end\n",
         {containing(s("\xC3\xBF"), true, {s("1:ok \xC3\xBF")}),
          notContaining("t", false, {s("1:ok \xC3\xBF"), s("3:\xC3\x80\xC2\xAF end")}),
          containing(s("\xC3\xA2\xE2\x80\x9A"), true, {s("2:\xC3\xA9t\xC3\xA9 \xC3\xA2\xE2\x80\x9A")})}},
        {"needle longer than any line", "ab\nabc\n", {containing("abcd", true, {})}},
        longLine(),
        manyLines(),
    };
}

} // namespace

const QList<ReadCase> &readCases()
{
    // The static is built on the first call only, and C++ makes that start-up safe across threads.
    static const QList<ReadCase> cases = makeCases();
    return cases;
}
