#pragma once
#include <QString>

class DialogPort;

// The support address named at the end of every error report.
inline constexpr char16_t SupportAddress[] = u"support@kestrum.example";

// The fixed procedure text of a guarded handler, e.g.
// "in Norvale11/7/2013.Form1.PushButton2_Click " (ends in one blank).
QString procedureText(const QString &handlerName);

// The whole message of the error report.
QString handlerErrorMessage(const QString &procedure, int line, const QString &description);

// Shows the report: "Application Error", warning icon, OK only. Returns when
// the user has closed it.
void ReportHandlerError(DialogPort &port, const QString &procedure, int line,
                        const QString &description);
