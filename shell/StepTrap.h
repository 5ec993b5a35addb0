#pragma once
#include "core/base/DescribedError.h"
#include "core/base/FaultPoints.h"

#include <QString>

#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>

class DialogPort;

// A failure of one handler step, with the description the error report shows.
class StepError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// A step of a handler: the number the error report shows and, where two
// steps share a number, a name that tells them apart, so that a test can
// make one of them fail alone.
struct Step {
    Step(int line) : line(line) {} // NOLINT: a plain number is the usual step
    Step(int line, const char *part) : line(line), part(part) {}
    int line;
    const char *part = nullptr;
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
    bool step(Step s, F &&f)
    {
        try {
            faultPoint(s);
            f();
            return true;
        } catch (...) {
            report(s.line, std::current_exception());
            return false;
        }
    }

    // Runs a step that yields a value; onFailure is the value after a failure.
    template <class T, class F>
    T value(Step s, T onFailure, F &&f)
    {
        try {
            faultPoint(s);
            return f();
        } catch (...) {
            report(s.line, std::current_exception());
            return onFailure;
        }
    }

    // Reports a failure of step `line` that came from work the step handed
    // on (the engine's appends); the handler goes on as the step's row says.
    void fail(int line, std::exception_ptr e) { report(line, e); }

    // Throws StepError("Injected fault") when a test armed this step's
    // fault point (pointOf). step() and value() call it; a
    // step whose work runs below the handler and reports through fail()
    // calls it where the step begins.
    void faultPoint(Step s) const
    {
        if (FaultPoints::armed() && FaultPoints::fails(pointOf(handler_, s.line, s.part)))
            throw StepError(QStringLiteral("Injected fault"));
    }

    // The fault point of step `line` of the handler named `handler`; `part`
    // tells apart two steps that share a number ("H:128" or "H:128/part").
    static QString pointOf(const QString &handler, int line, const char *part = nullptr);

    // Describes a caught exception for the error report.
    static QString describe(std::exception_ptr e);

private:
    void report(int line, std::exception_ptr e);

    DialogPort &port_;
    QString handler_;
};
