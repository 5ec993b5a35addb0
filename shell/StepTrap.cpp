#include "shell/StepTrap.h"

#include "shell/ErrorReport.h"

#include <QHash>
#include <utility>

namespace {
struct Armed {
    QString handler;
    int line;
    int times;
};
QList<Armed> &armed()
{
    static QList<Armed> list;
    return list;
}
} // namespace

namespace FaultHook {
void failAt(const QString &handler, int line, int times) { armed().append({handler, line, times}); }

void clear() { armed().clear(); }

void check(const QString &handler, int line)
{
    for (Armed &a : armed()) {
        if (a.handler == handler && a.line == line && a.times != 0) {
            if (a.times > 0)
                --a.times;
            throw StepError(QStringLiteral("Injected fault"));
        }
    }
}
} // namespace FaultHook

StepTrap::StepTrap(DialogPort &port, QString handlerName)
    : port_(port), handler_(std::move(handlerName))
{
}

QString StepTrap::describe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void StepTrap::report(int line, std::exception_ptr e)
{
    ReportHandlerError(port_, procedureText(handler_), line, describe(e));
}
