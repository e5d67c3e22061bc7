// A minimal HMI host: loads the plug-in given on the command line by path,
// hands it a QML context and reads the published controller through QML.

#include <QGuiApplication>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <cstdio>
#include <memory>

namespace {
using CreateFn = void (*)(void*, const QString&, void (*)(void*, int), void*);

// The plug-in passes loaderData through untouched, so the address main() gave to create() comes
// back here and must still point at a live int.
void completed(void* loaderData, int result) {
    *static_cast<int*>(loaderData) = result;
}

int fail(const QString& text) {
    std::fprintf(stderr, "consumer_host: %s\n", qPrintable(text));
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: consumer_host PLUGIN"));

    QLibrary plugin(QString::fromLocal8Bit(argv[1]));
    if (!plugin.load())
        return fail(plugin.errorString());
    // The cast is unchecked: CreateFn has to match the exported function's real signature, because
    // the compiler cannot compare the two.
    auto create = reinterpret_cast<CreateFn>(plugin.resolve("CreateAppControl"));
    if (create == nullptr)
        return fail(QStringLiteral("no CreateAppControl in %1").arg(plugin.fileName()));

    QQmlEngine engine;
    int result = -1;
    // result is read right after create() returns, so the report has to arrive during the call.
    // Starting at -1 keeps "never reported" apart from any status the plug-in sends, and both end
    // in the failure below.
    create(engine.rootContext(), QStringLiteral("acCtrl"), completed, &result);
    if (result != 1)
        return fail(QStringLiteral("the plug-in reported %1 instead of 1").arg(result));

    // The screens see the controller as a context property.
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "QtObject {\n"
                      "    property string type: acCtrl.toString()\n"
                      "    property int acStatus: acCtrl.iACStatus\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> item(component.create());
    if (!item)
        return fail(component.errorString());
    const QString type = item->property("type").toString();
    // A QObject's toString() gives the class name followed by its address, which differs from run
    // to run, so only the start is compared.
    if (!type.startsWith(QLatin1String("CACCtrl")))
        return fail(QStringLiteral("acCtrl is %1, not the controller").arg(type));
    std::printf("consumer_host: %s: controller CACCtrl published as acCtrl, iACStatus %d\n",
                qPrintable(plugin.fileName()), item->property("acStatus").toInt());
    return 0;
}
