#ifndef ACCTRL_CAPTURE_NEXT_H
#define ACCTRL_CAPTURE_NEXT_H

// Finding the definition that the capture's own function stands in front of.

#include <atomic>

namespace capture {

// The next definition of name after the capture library, also in libraries
// that a plug-in's dlopen loaded into a scope of their own; nullptr when none
// is loaded. self: the capture's own function, never returned.
void* findNext(const char* name, const void* self);

// One function's next definition, looked up on its first call (on the thread
// that calls the platform, never on a service's callback thread).
template <typename F> class Next {
public:
    Next(const char* name, F self) : m_name(name), m_self(self) {}
    F get() {
        F f = m_fn.load(std::memory_order_acquire);
        if (f == nullptr) {
            f = reinterpret_cast<F>(findNext(m_name, reinterpret_cast<const void*>(m_self)));
            m_fn.store(f, std::memory_order_release);
        }
        return f;
    }

private:
    const char* m_name;
    F m_self;
    std::atomic<F> m_fn{nullptr};
};

} // namespace capture

#endif
