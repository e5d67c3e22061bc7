// The controller reached directly, as QML reaches it: `call` runs a slot or
// invokable, `set` writes a property. Both are checked against the running
// controller before anything runs (Command::verify).

#include "commands/handlers.h"
#include "commands/meta_call.h"
#include "interface_recorder.h"

namespace host {
namespace handlers {

// Checks only that a method is named. How many arguments fit depends on the controller, so that
// test waits for the verify and run closures set here.
bool call(const QStringList& w, Args& a, Command* out) {
    if (w.size() < 2)
        return a.fail(QStringLiteral("call takes a slot or invokable and its arguments"));
    const QString& method = w[1];
    const QStringList args = w.mid(2);
    // Shared by verify and run, so both judge the line by the same rules. method and args are
    // captured by value because the closures outlive this call.
    auto resolve = [method, args](const QObject& controller, MetaCall* call, QString* why) {
        if (resolveCall(*controller.metaObject(), method, args, call, why))
            return true;
        *why = QStringLiteral("call: ") + *why;
        return false;
    };
    out->verify = [resolve](const QObject& controller) {
        MetaCall call;
        QString why;
        return resolve(controller, &call, &why) ? QString() : why;
    };
    out->run = [resolve, method](Context& c, QString* e) {
        if (c.controller == nullptr) {
            *e = QStringLiteral("call: the plug-in has not started");
            return false;
        }
        MetaCall call;
        QVariant result;
        // Resolved again on the controller at hand, since verify keeps nothing of its result. A
        // failure of either step leaves its reason in e.
        if (!resolve(*c.controller, &call, e) || !invokeCall(c.controller, call, &result, e))
            return false;
        // Noted only after the call went through; coverage is null when nothing is recorded.
        if (c.coverage != nullptr)
            c.coverage->methodCalled(method);
        return true;
    };
    return true;
}

bool set(const QStringList& w, Args& a, Command* out) {
    // Exactly two arguments must be present before w[1] and w[2] are read below.
    if (!a.count(2, 2))
        return false;
    const QString& property = w[1];
    const QString& value = w[2];
    // Fills p and v for the write in run; verify drops them and keeps only the reason.
    auto resolve = [property, value](const QObject& controller, QMetaProperty* p, QVariant* v,
                                     QString* why) {
        if (resolveWrite(*controller.metaObject(), property, value, p, v, why))
            return true;
        *why = QStringLiteral("set: ") + *why;
        return false;
    };
    out->verify = [resolve](const QObject& controller) {
        QMetaProperty p;
        QVariant v;
        QString why;
        return resolve(controller, &p, &v, &why) ? QString() : why;
    };
    out->run = [resolve, property](Context& c, QString* e) {
        if (c.controller == nullptr) {
            *e = QStringLiteral("set: the plug-in has not started");
            return false;
        }
        QMetaProperty p;
        QVariant v;
        if (!resolve(*c.controller, &p, &v, e))
            return false;
        // As QML writes it: through the property's WRITE accessor.
        const HostCall host;
        // False means Qt could not hand the value over. A setter that takes the value and ignores
        // it still counts as written, here and in the coverage.
        if (!p.write(c.controller, v)) {
            *e = QStringLiteral("set: %1 did not take the value").arg(property);
            return false;
        }
        if (c.coverage != nullptr)
            c.coverage->propertyWritten(property);
        return true;
    };
    return true;
}

} // namespace handlers
} // namespace host
