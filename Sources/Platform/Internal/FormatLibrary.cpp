/*
 * Opens libavformat with dlopen on first use and fills a table of function pointers, so callers
 * reach the library only through that table. load() runs once, inside the initialisation of a
 * static in get(), and its outcome is kept for the rest of the run: a failed load is not tried
 * again. Callers get either the full table or null with the reason.
 */
#include "Platform/Internal/FormatLibrary.h"

#include <QByteArray>

#include <dlfcn.h>

namespace {

struct Loaded {
    FormatLibrary library;
    // Set only when each lookup succeeded; a table left partly filled is never handed out by
    // get().
    bool complete = false;
    QString error;
};

// The field's own type drives the cast, so nothing checks that name and field belong together.
// Only the first failure is written to error.
template <typename Function>
bool resolve(void *handle, const char *name, Function &function, QString &error)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && error.isEmpty())
        error = QStringLiteral("libavformat has no %1").arg(QLatin1String(name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // The version the program was built against: another major version lays its structures out otherwise.
    const QByteArray name = QByteArrayLiteral("libavformat.so.") + QByteArray::number(LIBAVFORMAT_VERSION_MAJOR);
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols out of later lookups by others.
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        loaded.error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("%1 is missing").arg(QLatin1String(name));
        return loaded;
    }
    // Kept loaded for the rest of the program: its functions may run on any thread.
    FormatLibrary &f = loaded.library;
    QString &error = loaded.error;
    // The chain stops at the first missing function, leaving the later pointers null.
    loaded.complete = resolve(handle, "avformat_alloc_output_context2", f.allocOutputContext, error)
                      && resolve(handle, "avformat_free_context", f.freeContext, error)
                      && resolve(handle, "avformat_new_stream", f.newStream, error)
                      && resolve(handle, "avformat_write_header", f.writeHeader, error)
                      && resolve(handle, "av_write_frame", f.writeFrame, error)
                      && resolve(handle, "av_write_trailer", f.writeTrailer, error)
                      && resolve(handle, "avio_open", f.open, error)
                      && resolve(handle, "avio_flush", f.flush, error)
                      && resolve(handle, "avio_closep", f.closep, error)
                      && resolve(handle, "avformat_open_input", f.openInput, error)
                      && resolve(handle, "avformat_find_stream_info", f.findStreamInfo, error)
                      && resolve(handle, "av_find_best_stream", f.findBestStream, error)
                      && resolve(handle, "av_read_frame", f.readFrame, error)
                      && resolve(handle, "avformat_close_input", f.closeInput, error);
    return loaded;
}

} // namespace

const FormatLibrary *FormatLibrary::get(QString *error)
{
    // Threads that arrive during the first load wait for it to finish.
    static const Loaded loaded = load();
    if (!loaded.complete) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}
