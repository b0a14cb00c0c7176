/*
 * Tries to register one key combination through the desktop's key centre and reports whether it
 * was free. The first run settles which backend the session has, waiting if that is still open,
 * and goes on to the second run only for X11. The other outcomes print their reason and give
 * status 1.
 */
#include "Velumora/App/SelfTests/HotKeyProbe.h"

#include "Platform/GlobalShortcuts.h"
#include "Velumora/System/DesktopHotKeyCenter.h"

#include <QEventLoop>
#include <QStringList>

int HotKeyProbe::run(QTextStream &out)
{
    DesktopHotKeyCenter center;
    if (center.backend() == GlobalShortcuts::Backend::asking) {
        // The portal's answer, which comes in its time (a call that gets none ends by itself).
        QEventLoop answered;
        // The callback refers to a loop local to this block, so it is cleared before the block
        // ends; a later call would otherwise reach a destroyed loop.
        center.onRegistered = [&answered](const QSet<HotKeyAction> &) { answered.quit(); };
        answered.exec();
        center.onRegistered = {};
    }
    switch (center.backend()) {
    case GlobalShortcuts::Backend::x11:
        return run(center, out);
    case GlobalShortcuts::Backend::portal:
        out << "Global keys FAILED: this Wayland session binds them through the desktop portal, which answers later; "
               "run the test on an X display\n";
        return 1;
    case GlobalShortcuts::Backend::none:
    case GlobalShortcuts::Backend::asking:
        break;
    }
    if (GlobalShortcuts::isWaylandSession())
        out << "Global keys FAILED: this Wayland desktop offers no global shortcuts (no " << GlobalShortcuts::portalName() << ")\n";
    else if (qEnvironmentVariableIsEmpty("DISPLAY"))
        out << "Global keys FAILED: no X display (DISPLAY is not set)\n";
    else
        out << "Global keys FAILED: cannot reach the X display " << qEnvironmentVariable("DISPLAY")
            << " or this session's portal\n";
    return 1;
}

int HotKeyProbe::run(HotKeyCenter &center, QTextStream &out)
{
    center.setKeys({{HotKeyAction::playPause, testKey}});
    // apply returns the actions whose keys could not be had: an empty set means registered and
    // status 0, a set holding playPause means taken and status 1.
    const QSet<HotKeyAction> taken = center.isPaused() ? QSet<HotKeyAction>() : center.apply();
    out << HotKeyPress::display(testKey) << ": " << (taken.isEmpty() ? "registered" : "taken") << '\n';
    // Let go of it before anything else is printed: the test holds nothing when it ends.
    center.setKeys({});
    // setKeys alone is not enough; this second apply, now with an empty set, carries out the
    // release. Its result doesn't affect the status.
    if (!center.isPaused())
        (void)center.apply();
    QStringList names;
    for (quint32 code : layoutKeys)
        names << HotKeyPress::keyName(code);
    out << "Layout names: " << names.join(u' ') << '\n';
    return taken.isEmpty() ? 0 : 1;
}
