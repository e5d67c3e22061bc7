// A class whose virtual table a host relies on, built in variants: as it is,
// with its two virtual functions declared in the other order (a break), and
// with a new free function and a new non-virtual member (compatible).

#define PROBE_EXPORT __attribute__((visibility("default")))

class Base {
public:
    virtual ~Base() = default;
#ifdef PROBE_SWAPPED
    virtual void startApp(void (*callback)(void*, int)) = 0;
    virtual void doAction(int action) = 0;
#else
    virtual void doAction(int action) = 0;
    virtual void startApp(void (*callback)(void*, int)) = 0;
#endif
};

class Controller : public Base {
public:
    void doAction(int action) override;
    void startApp(void (*callback)(void*, int)) override;
#ifdef PROBE_ADDED
    int added() const;
#endif
    int last = 0;
};

void Controller::doAction(int action) {
    last = action;
}
void Controller::startApp(void (*callback)(void*, int)) {
    if (callback)
        callback(this, last);
}
#ifdef PROBE_ADDED
int Controller::added() const {
    return last + 1;
}
extern "C" PROBE_EXPORT int probeAdded() {
    return 1;
}
#endif

extern "C" PROBE_EXPORT Base* probeCreate() {
    return new Controller;
}
