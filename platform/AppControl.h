#ifndef APPCONTROL_H
#define APPCONTROL_H

// Host framework of the HMI: the base class of every plug-in controller, the
// per-type singleton template and the host's message transfer.

#include <QObject>
#include <QQmlContext>
#include <QString>

#include <utility>

#if defined(__GNUC__)
#define HMI_FRAMEWORK_EXPORT __attribute__((visibility("default")))
#else
#define HMI_FRAMEWORK_EXPORT
#endif

class HMI_FRAMEWORK_EXPORT CAppControl : public QObject {
    Q_OBJECT
public:
    CAppControl() : QObject(nullptr) {}

    virtual void doAction(int action) = 0;
    virtual void startApp(void (*callback)(void*, int)) = 0;

    void createAppControl(void* context, QString name, void (*callback)(void*, int)) {
        startApp(callback);
        registerAppControl(context, std::move(name));
    }

    // The host framework's ABI fixes the by-value QString.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    void registerAppControl(void* context, QString name) {
        static_cast<QQmlContext*>(context)->setContextProperty(name, this);
    }
};

// Exported so that every module of the process shares one instance per type.
template <class T> class HMI_FRAMEWORK_EXPORT CMultileton {
public:
    CMultileton() = default;
    CMultileton(const CMultileton&) = delete;
    CMultileton& operator=(const CMultileton&) = delete;
    virtual ~CMultileton() = default;

    static T* instance() {
        if (m_instance1 == nullptr)
            m_instance1 = new T;
        return m_instance1;
    }

protected:
    static T* m_instance1;
};

template <class T> T* CMultileton<T>::m_instance1 = nullptr;

class HMI_FRAMEWORK_EXPORT CMessageTransfer {
public:
    static CMessageTransfer* instance();
    int connectionACCtrl();

private:
    CMessageTransfer() = default;
};

#endif
