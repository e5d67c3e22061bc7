// A plug-in that reports its start as a test tells it to: the number of
// completions in ACCTRL_TEST_COMPLETIONS, their result in ACCTRL_TEST_RESULT.
// It publishes a controller either way, so that the completion is all the host
// can object to.

#include <QObject>
#include <QQmlContext>
#include <QString>

extern "C" __attribute__((visibility("default"))) void
CreateAppControl(void* context, const QString& name, void (*callback)(void*, int), void* data) {
    auto* qml = static_cast<QQmlContext*>(context);
    auto* controller = new QObject(qml);
    qml->setContextProperty(name, controller);
    const int calls = qEnvironmentVariableIntValue("ACCTRL_TEST_COMPLETIONS");
    const int result = qEnvironmentVariableIntValue("ACCTRL_TEST_RESULT");
    for (int i = 0; i < calls; ++i)
        callback(data, result);
}
