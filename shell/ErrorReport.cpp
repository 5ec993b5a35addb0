/*
 * Builds and shows the report of an error caught in a guarded handler. The report holds the
 * description, a line naming the procedure and line number, and a request for a screenshot, and it
 * appears in a warning box with OK only.
 */
#include "shell/ErrorReport.h"

#include "shell/DialogPort.h"

QString procedureText(const QString &handlerName)
{
    return QStringLiteral("in Norvale11/7/2013.Form1.") + handlerName + QLatin1Char(' ');
}

QString handlerErrorMessage(const QString &procedure, int line, const QString &description)
{
    // A CR LF follows the description, and two bare CRs come before the request. procedureText
    // already ends in the blank that precedes "at line".
    return description + QStringLiteral("\r\n") + procedure + QStringLiteral("at line ")
        + QString::number(line) + QStringLiteral("\r\r")
        + QStringLiteral("Please email screenshot of this message to ")
        + QString::fromUtf16(SupportAddress);
}

void ReportHandlerError(DialogPort &port, const QString &procedure, int line,
                        const QString &description)
{
    port.messageBox(handlerErrorMessage(procedure, line, description), DialogPort::Buttons::Ok,
                    DialogPort::Icon::Warning, QStringLiteral("Application Error"));
}
