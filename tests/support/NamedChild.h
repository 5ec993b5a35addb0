#pragma once
#include <QByteArray>
#include <QObject>
#include <QTest>

#include <source_location>
#include <stdexcept>

// The child widget of `parent` whose object name is `name`, found as a
// user's tools find it. A child that is missing, or not a T, fails the
// running test at the caller's line, naming the child, and throws, so that
// nothing runs on with a null pointer (the test program ends there).
template <class T>
T *namedChild(const QObject &parent, const char *name,
              const std::source_location where = std::source_location::current())
{
    T *child = parent.findChild<T *>(QLatin1String(name));
    if (!child) {
        const QByteArray what = QByteArray("No child named ") + name + " of the type asked for";
        QTest::qFail(what.constData(), where.file_name(), int(where.line()));
        throw std::logic_error(what.toStdString());
    }
    return child;
}
