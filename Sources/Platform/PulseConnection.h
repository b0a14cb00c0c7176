#pragma once

// A connection to the sound server: libpulse's threaded main loop and one context, connected
// synchronously with a deadline (used inside the platform layer). Callbacks of the connection run
// on the loop's thread, with the loop's lock held; other threads take the lock with Locker.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

class PulseConnection {
public:
    class Locker {
    public:
        explicit Locker(PulseConnection &connection);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
    };

    // Starts the loop's thread; the client's name is what the server shows.
    PulseConnection(const QString &clientName, const QString &threadName);
    // Disconnects and joins the loop's thread; not to be called on it.
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Connects a new context (dropping an old one) and waits until it is ready or has failed.
    // Called with the lock held. The failure handler runs on the loop's thread when a ready
    // context fails later (the server went away).
    bool connect(std::chrono::milliseconds timeout);
    // The same without waiting, for the loop's own thread: the result goes to the function, on
    // the loop's thread, once. False when connecting could not even begin and the function was
    // not told.
    bool startConnecting(std::function<void(bool ready)> onResult);
    void setFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }
    [[nodiscard]] bool isReady() const;

    // Waits with the lock held until the condition holds or the time is up; callbacks that
    // change what the condition reads call signal().
    bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout);
    // Waits for an operation to finish (consuming it); false when it failed or timed out.
    bool await(pa_operation *operation, std::chrono::milliseconds timeout);
    void signal();

    // Runs the function on the loop's thread after a delay (a timer of the loop).
    void after(std::chrono::milliseconds delay, std::function<void()> work);

    [[nodiscard]] bool inLoopThread() const;
    [[nodiscard]] pa_threaded_mainloop *loop() const { return m_loop; }
    [[nodiscard]] pa_context *context() const { return m_context; }

private:
    struct Timer;
    Timer *startTimer(std::chrono::milliseconds delay, std::function<void()> work);
    void cancelTimer(Timer *timer);
    static void contextStateChanged(pa_context *context, void *self);
    void dropContext();

    QString m_clientName;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr; // guarded by the loop's lock
    bool m_wasReady = false;
    std::function<void()> m_onFailure;
    std::function<void(bool)> m_onConnected;
    std::set<Timer *> m_timers; // guarded by the loop's lock
};
