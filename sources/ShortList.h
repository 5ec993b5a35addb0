#pragma once
#include <QString>
#include <QStringList>

// A message's list of names: the lead, then the first few items one to a
// line, then how many more there were, so that a report of thousands of
// names stays the size of a message box. Lines break with carriage returns.
QString ShortList(const QString &lead, const QStringList &items);
