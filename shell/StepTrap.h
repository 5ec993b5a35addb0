#pragma once
#include "core/FaultPoints.h"

#include <QString>

#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>

class DialogPort;

// A failure of one handler step, with the description the error report shows.
class StepError : public std::runtime_error {
public:
    explicit StepError(const QString &description)
        : std::runtime_error(description.toStdString())
    {
    }
};

// The error trap of one guarded button handler. Each numbered step runs
// through step(); a step that throws is reported once, with the handler's
// name and the step's number, and the handler carries on as its
// continuation table says. A step that yields a value names the value it
// yields when it fails: a failed test takes its branch, a failed read yields
// the empty text.
class StepTrap {
public:
    StepTrap(DialogPort &port, QString handlerName);

    const QString &handlerName() const { return handler_; }

    // Runs a step without a value; true when it completed.
    template <class F>
    bool step(int line, F &&f)
    {
        try {
            faultPoint(line);
            f();
            return true;
        } catch (...) {
            report(line, std::current_exception());
            return false;
        }
    }

    // Runs a step that yields a value; onFailure is the value after a failure.
    template <class T, class F>
    T value(int line, T onFailure, F &&f)
    {
        try {
            faultPoint(line);
            return f();
        } catch (...) {
            report(line, std::current_exception());
            return onFailure;
        }
    }

    // Reports a failure of step `line` that came from work the step handed
    // on (the engine's appends); the handler goes on as the step's row says.
    void fail(int line, std::exception_ptr e) { report(line, e); }

    // Throws StepError("Injected fault") when a test armed this step's
    // fault point (FaultPoints::stepPoint). step() and value() call it; a
    // step whose work runs below the handler and reports through fail()
    // calls it where the step begins.
    void faultPoint(int line) const
    {
        if (FaultPoints::armed() && FaultPoints::fails(FaultPoints::stepPoint(handler_, line)))
            throw StepError(QStringLiteral("Injected fault"));
    }

    // Describes a caught exception for the error report.
    static QString describe(std::exception_ptr e);

private:
    void report(int line, std::exception_ptr e);

    DialogPort &port_;
    QString handler_;
};
