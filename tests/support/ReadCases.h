#pragma once
#include "core/matching/Matcher.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One table of files to read, each with the lines a run must keep from it
// for a few tests. The expected lines are written out by hand, each as
// "N:text" with N its line number (the line feeds before it, plus one); the
// driver (tests/core/tst_readcases.cpp) checks them against the plain
// reference too, and then against every way of reading the file.
struct ReadQuery {
    Matcher::Keep keep;
    QString needle;
    bool matchCase;
    QStringList lines; // "N:text"
};

struct ReadCase {
    QString name;
    QByteArray bytes;
    QList<ReadQuery> queries;
    // Many blocks even at a few KiB a block: the smallest block sizes are
    // left out for it, to keep the run short.
    bool large = false;
};

const QList<ReadCase> &readCases();
