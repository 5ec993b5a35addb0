/*
 * Names the fault points of handler steps, turns a caught exception into report text, and reports
 * a failed step with its handler's name and number.
 */
#include "shell/StepTrap.h"

#include "shell/ErrorReport.h"

#include <utility>

StepTrap::StepTrap(DialogPort &port, QString handlerName)
    : port_(port), handler_(std::move(handlerName))
{
}

QString StepTrap::pointOf(const QString &handler, int line, const char *part)
{
    QString point = handler + QLatin1Char(':') + QString::number(line);
    if (part)
        point += QLatin1Char('/') + QLatin1String(part);
    return point;
}

QString StepTrap::describe(std::exception_ptr e)
{
    try {
        // Rethrowing lets the catch clauses choose the text; bad_alloc comes before
        // std::exception, which would otherwise catch it too.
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
