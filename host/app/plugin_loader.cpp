#include "app/plugin_loader.h"

#include <QFileInfo>
#include <QQmlContext>

namespace host {

namespace {
struct Completion {
    int calls = 0;
    int result = -1;
};

void completed(void* loaderData, int result) {
    Completion* c = static_cast<Completion*>(loaderData);
    ++c->calls;
    c->result = result;
}
} // namespace

bool PluginLoader::load(const QString& path, QString* error) {
    m_library.setFileName(QFileInfo(path).absoluteFilePath());
    if (!m_library.load()) {
        *error = QStringLiteral("cannot load the plug-in: %1").arg(m_library.errorString());
        return false;
    }
    m_create = reinterpret_cast<CreateFn>(m_library.resolve("CreateAppControl"));
    if (m_create == nullptr) {
        *error = QStringLiteral("%1 has no entry point CreateAppControl").arg(m_library.fileName());
        return false;
    }
    return true;
}

bool PluginLoader::start(QQmlContext* context, const QString& name, QObject** controller,
                         QString* error) {
    Completion done;
    m_create(context, name, completed, &done);
    if (done.calls != 1 || done.result != 1) {
        *error = QStringLiteral("the plug-in reported %1 completion(s), result %2")
                     .arg(done.calls)
                     .arg(done.result);
        return false;
    }
    *controller = context->contextProperty(name).value<QObject*>();
    if (*controller == nullptr) {
        *error = QStringLiteral("the plug-in published no controller as '%1'").arg(name);
        return false;
    }
    return true;
}

} // namespace host
