/*
 * Keeps one libpulse context on a threaded main loop and lets other threads wait on it with a
 * deadline. startConnecting makes the context, contextStateChanged follows its state on the loop's
 * thread, and connect is startConnecting plus a wait. waitFor sleeps until a callback signals the
 * loop or a timer from startTimer expires, and await applies it to one operation. The context and
 * the timers are shared between threads, so callers hold the loop's lock around these calls.
 */
#include "Platform/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>

// One pending timer of the loop. Whoever removes it from m_timers, fired or cancelTimer, also
// frees its event and deletes it, so it is released once.
struct PulseConnection::Timer {
    PulseConnection *owner = nullptr;
    pa_time_event *event = nullptr;
    std::function<void()> work;

    static void fired(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *data)
    {
        auto *timer = static_cast<Timer *>(data);
        api->time_free(event);
        // Removed before the work runs, so a cancelTimer from inside the work finds nothing and
        // cannot delete it twice. The delete waits until after the work because the timer holds
        // the function being run.
        timer->owner->m_timers.erase(timer);
        timer->work();
        delete timer;
    }
};

namespace {
void operationStateChanged(pa_operation *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}
} // namespace

PulseConnection::Timer *PulseConnection::startTimer(std::chrono::milliseconds delay, std::function<void()> work)
{
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    struct timeval when {};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()));
    auto *timer = new Timer{this, nullptr, std::move(work)};
    timer->event = api->time_new(api, &when, &Timer::fired, timer);
    m_timers.insert(timer);
    return timer;
}

void PulseConnection::cancelTimer(Timer *timer)
{
    if (!m_timers.erase(timer))
        return;
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    api->time_free(timer->event);
    delete timer;
}

PulseConnection::Locker::Locker(PulseConnection &connection) : m_loop(connection.m_loop)
{
    pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Locker::~Locker()
{
    pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::PulseConnection(const QString &clientName, const QString &threadName) : m_clientName(clientName)
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        std::abort();
    pa_threaded_mainloop_set_name(m_loop, threadName.left(15).toUtf8().constData());
    if (pa_threaded_mainloop_start(m_loop) < 0)
        std::abort();
}

PulseConnection::~PulseConnection()
{
    pa_threaded_mainloop_lock(m_loop);
    dropContext();
    // Each cancelTimer erases its entry, which ends the loop; work still pending from after is
    // dropped without being run.
    while (!m_timers.empty())
        cancelTimer(*m_timers.begin());
    // Released before stopping: stop joins the loop's thread, which may need the lock to finish.
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    // Silenced first: disconnecting changes the state, which would otherwise reach
    // contextStateChanged and report a deliberate drop as a failure.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_wasReady = false;
    m_onConnected = nullptr;
}

bool PulseConnection::startConnecting(std::function<void(bool)> onResult)
{
    // Comes before the assignment because dropContext clears m_onConnected and would lose the new
    // function.
    dropContext();
    m_onConnected = std::move(onResult);
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, m_clientName.toUtf8().constData());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.velumora.Velumora");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "org.velumora.Velumora");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), m_clientName.toUtf8().constData(), properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &PulseConnection::contextStateChanged, this);
    const bool waitsForResult = bool(m_onConnected);
    // The server of the session (PULSE_SERVER, then the user's); none is started for us.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // With no server to reach, the failure may already have gone to the function, from
        // inside the call: then it is told, once.
        const bool told = waitsForResult && !m_onConnected;
        dropContext();
        return told;
    }
    return true;
}

bool PulseConnection::connect(std::chrono::milliseconds timeout)
{
    if (!startConnecting(nullptr))
        return false;
    waitFor(
        [this] {
            const auto state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        dropContext();
        return false;
    }
    return true;
}

bool PulseConnection::isReady() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::contextStateChanged(pa_context *context, void *data)
{
    auto *self = static_cast<PulseConnection *>(data);
    pa_threaded_mainloop_signal(self->m_loop, 0);
    const auto state = pa_context_get_state(context);
    if (!self->m_wasReady) {
        if (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            return;
        self->m_wasReady = state == PA_CONTEXT_READY;
        // Emptied before the call: the function runs once, and startConnecting can tell from the
        // empty member that it ran.
        if (auto onResult = std::exchange(self->m_onConnected, nullptr))
            onResult(self->m_wasReady);
        return;
    }
    if (!PA_CONTEXT_IS_GOOD(state)) {
        // Told once per context; the owner reconnects later, not from inside this callback.
        pa_context_set_state_callback(context, nullptr, nullptr);
        if (self->m_onFailure)
            self->m_onFailure();
    }
}

bool PulseConnection::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;
    bool expired = false;
    Timer *timer = startTimer(timeout, [this, &expired] {
        expired = true;
        pa_threaded_mainloop_signal(m_loop, 0);
    });
    // The wait gives up the lock while asleep and holds it again on return. It can wake for any
    // signal of the loop, hence the repeated test.
    while (!condition() && !expired)
        pa_threaded_mainloop_wait(m_loop);
    // An expired timer deletes itself; a live one must go now, since its work refers to the local
    // expired.
    if (!expired)
        cancelTimer(timer);
    return condition();
}

bool PulseConnection::await(pa_operation *operation, std::chrono::milliseconds timeout)
{
    if (!operation)
        return false;
    pa_operation_set_state_callback(operation, operationStateChanged, m_loop);
    const bool done = waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    // A cancelled operation also stops running, so done alone does not mean success.
    const bool succeeded = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // After a time-out the cancel keeps a late answer from calling the operation's callback.
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return succeeded;
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    (void)startTimer(delay, std::move(work));
}

bool PulseConnection::inLoopThread() const
{
    return pa_threaded_mainloop_in_thread(m_loop) != 0;
}
