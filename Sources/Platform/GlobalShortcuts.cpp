/*
 * Takes system-wide key combinations by one of two routes, chosen in the constructor: the desktop
 * portal in a Wayland session, or key grabs on an X connection of its own. Both start at grab(),
 * which returns the ids refused, and both end in onPressed. Until the portal has answered, grab()
 * only stores the keys; portalAnswered() then grabs them and reports through onRegrabbed. On X11,
 * readEvents() handles the key events and repeats the grabs after a keyboard mapping change.
 */
#include "Platform/GlobalShortcuts.h"

#include "Platform/Internal/PortalShortcuts.h"

#include <QList>
#include <QStringList>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr xcb_keysym_t numLockSym = 0xff7f;
constexpr xcb_keysym_t scrollLockSym = 0xff14;
// This bit is fixed in X, while those of Num Lock and Scroll Lock depend on the keyboard mapping
// and are looked up by maskOf().
constexpr quint16 lockMask = XCB_MOD_MASK_LOCK;
// The modifier bits a combination is made of; the rest (buttons, group) are not compared.
constexpr quint16 modifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 |
    XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// The names of the shortcuts specification (X key symbol names) of the keys a binding can have.
QString keyName(quint32 keysym)
{
    // Built at the first call. A keysym not listed gives an empty name, which trigger() and grab()
    // treat as a key the portal cannot bind.
    static const QHash<quint32, QString> names = [] {
        QHash<quint32, QString> n;
        const std::pair<quint32, const char *> fixed[] = {
            {0x20, "space"}, {'=', "equal"}, {'-', "minus"}, {'[', "bracketleft"}, {']', "bracketright"},
            {'\'', "apostrophe"}, {';', "semicolon"}, {'\\', "backslash"}, {',', "comma"}, {'/', "slash"},
            {'.', "period"}, {'`', "grave"}, {0xff0d, "Return"}, {0xff09, "Tab"}, {0xff08, "BackSpace"},
            {0xff1b, "Escape"}, {0xffff, "Delete"}, {0xff50, "Home"}, {0xff57, "End"}, {0xff55, "Prior"},
            {0xff56, "Next"}, {0xff6a, "Help"}, {0xff51, "Left"}, {0xff52, "Up"}, {0xff53, "Right"},
            {0xff54, "Down"}, {0xffae, "KP_Decimal"}, {0xffaa, "KP_Multiply"}, {0xffab, "KP_Add"},
            {0xff7f, "Num_Lock"}, {0xffaf, "KP_Divide"}, {0xff8d, "KP_Enter"}, {0xffad, "KP_Subtract"},
            {0xffbd, "KP_Equal"}, {0x1008ff13, "XF86AudioRaiseVolume"}, {0x1008ff11, "XF86AudioLowerVolume"},
            {0x1008ff12, "XF86AudioMute"},
        };
        for (const auto &[keysym, name] : fixed)
            n.insert(keysym, QLatin1String(name));
        // Letters and digits have their character code as keysym. Only lower case is listed; Shift
        // travels as a modifier.
        for (quint32 c = 'a'; c <= 'z'; ++c)
            n.insert(c, QString(QChar(char16_t(c))));
        for (quint32 c = '0'; c <= '9'; ++c)
            n.insert(c, QString(QChar(char16_t(c))));
        // Keypad digits are consecutive: 0xffb5 gives KP_5.
        for (quint32 i = 0; i < 10; ++i)
            n.insert(0xffb0 + i, QStringLiteral("KP_%1").arg(i));
        // Function keys are consecutive as well: 0xffbe gives F1 and 0xffe0 gives F35.
        for (quint32 i = 0; i < 35; ++i)
            n.insert(0xffbe + i, QStringLiteral("F%1").arg(i + 1));
        return n;
    }();
    return names.value(keysym);
}

} // namespace

// The X11 route: owns the connection, the symbol table and the socket notifier. `grabs` holds what
// the server granted, `wanted` what was last asked for, refused combinations included.
struct GlobalShortcuts::X {
    // One entry for each keycode, so a key found on two keycodes has two entries with the same id.
    // Lock bits are not stored; ungrab() adds them again.
    struct Grab {
        xcb_keycode_t code = 0;
        quint16 modifiers = 0;
        int id = 0;
    };

    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t *symbols = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    QList<Grab> grabs;
    QHash<int, Key> wanted;
    // The sets of lock bits that each combination is grabbed with; 0 stands for no lock being on.
    QList<quint16> lockVariants{0};
    // The last release, to tell the keyboard's repeat (a release and a press at the same moment).
    xcb_keycode_t releasedCode = 0;
    xcb_timestamp_t releasedAt = 0;

    ~X()
    {
        // The notifier watches the connection's socket, so it must go before the connection is
        // closed.
        notifier.reset();
        if (symbols)
            xcb_key_symbols_free(symbols);
        if (connection)
            xcb_disconnect(connection);
    }

    // The keycodes of a keysym in the current keyboard mapping.
    std::vector<xcb_keycode_t> codes(xcb_keysym_t keysym) const
    {
        std::vector<xcb_keycode_t> found;
        // The caller owns this zero-terminated list. It is null when no key carries the keysym.
        xcb_keycode_t *list = xcb_key_symbols_get_keycode(symbols, keysym);
        if (!list)
            return found;
        for (xcb_keycode_t *code = list; *code != XCB_NO_SYMBOL; ++code)
            found.push_back(*code);
        std::free(list);
        return found;
    }

    // The modifier bit that a lock key sets (Num Lock is usually Mod2); 0 when it sets none.
    quint16 maskOf(xcb_keysym_t keysym)
    {
        const std::vector<xcb_keycode_t> lockCodes = codes(keysym);
        if (lockCodes.empty())
            return 0;
        xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (!reply)
            return 0;
        quint16 mask = 0;
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && mask == 0; ++modifier)
            for (int i = 0; i < perModifier; ++i) {
                // The table has eight rows of perModifier keycodes. With 4 in a row, indexes 16 to
                // 19 belong to modifier 4 (Mod2), whose mask is 1 << 4 = 0x10. Unused places hold
                // 0.
                const xcb_keycode_t code = map[modifier * perModifier + i];
                if (code != 0 && std::find(lockCodes.begin(), lockCodes.end(), code) != lockCodes.end()) {
                    mask = quint16(1U << modifier);
                    break;
                }
            }
        std::free(reply);
        return mask;
    }

    // A grab matches the modifier state exactly, so one made without Num Lock would not fire while
    // it is on. Each lock therefore doubles the list: Caps Lock 0x02 and Num Lock 0x10 give 0,
    // 0x02, 0x10 and 0x12. A lock whose bit is already listed is skipped, which keeps out
    // duplicates.
    void readLockVariants()
    {
        QList<quint16> locks{lockMask};
        for (xcb_keysym_t keysym : {numLockSym, scrollLockSym})
            if (const quint16 mask = maskOf(keysym); mask != 0 && !locks.contains(mask))
                locks.append(mask);
        lockVariants = {0};
        for (quint16 lock : std::as_const(locks)) {
            const QList<quint16> before = lockVariants;
            for (quint16 variant : before)
                lockVariants.append(variant | lock);
        }
    }

    // The variants together hold every lock bit. With Caps Lock and Num Lock known, Control with
    // Num Lock on arrives as 0x14 and leaves 0x04, which can be compared with a stored grab.
    [[nodiscard]] quint16 withoutLocks(quint16 state) const
    {
        quint16 locks = 0;
        for (quint16 variant : lockVariants)
            locks |= variant;
        return state & modifierBits & quint16(~locks);
    }

    // Walks the same lockVariants as grab(), so that list must not change while grabs are held, or
    // some would stay behind.
    void ungrab(xcb_keycode_t code, quint16 modifiers)
    {
        for (quint16 variant : std::as_const(lockVariants))
            xcb_ungrab_key(connection, code, root, modifiers | variant);
    }

    // Grabs every keycode of the combination with every lock variant; all or nothing.
    bool grab(int id, const Key &key)
    {
        const std::vector<xcb_keycode_t> keyCodes = codes(key.keysym);
        if (keyCodes.empty())
            return false;
        // All requests are sent before the first check waits for the server, which avoids a round
        // trip for each grab.
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : keyCodes)
            for (quint16 variant : std::as_const(lockVariants))
                cookies.push_back(xcb_grab_key_checked(connection, 1, root, key.modifiers | variant, code, XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        // Goes on after a refusal, so that each error is fetched and freed.
        for (xcb_void_cookie_t cookie : cookies)
            if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
                refused = true;
                std::free(error);
            }
        if (refused) {
            // Only this client's own grabs go; another client's stay as they are.
            for (xcb_keycode_t code : keyCodes)
                ungrab(code, key.modifiers);
            xcb_flush(connection);
            return false;
        }
        // Recorded only once the server has granted all of them, so readEvents() never matches a
        // half-taken combination.
        for (xcb_keycode_t code : keyCodes)
            grabs.append({code, key.modifiers, id});
        return true;
    }

    void releaseAll()
    {
        for (const Grab &grab : std::as_const(grabs))
            ungrab(grab.code, grab.modifiers);
        grabs.clear();
        // Answered before this returns, so that another client may grab the keys at once.
        xcb_aux_sync();
    }

    // The focus itself does not matter: the request is used because it has a reply. The server
    // handles requests in order, so once the reply is here the earlier ungrabs are done.
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
};

GlobalShortcuts::GlobalShortcuts(QObject *parent) : GlobalShortcuts(QDBusConnection::sessionBus(), parent) {}

GlobalShortcuts::GlobalShortcuts(QDBusConnection bus, QObject *parent) : QObject(parent)
{
    // An early return below leaves m_x unset, and with no portal either, backend() then reports
    // none.
    if (isWaylandSession()) {
        m_portal = std::make_unique<PortalShortcuts>(std::move(bus));
        // The handlers look up onPressed and onLog when called, so the owner can set them after
        // construction.
        m_portal->onPressed = [this](int id) {
            if (onPressed)
                onPressed(id);
        };
        m_portal->onLog = [this](const QString &line) {
            if (onLog)
                onLog(line);
        };
        m_portal->onOffered = [this](bool) { portalAnswered(); };
        // Asked only after the handlers are set, so that no answer can come before them.
        m_portal->ask();
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    auto x = std::make_unique<X>();
    x->connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for.
    // Leaving here lets the destructor of `x` clean up.
    if (!x->connection || xcb_connection_has_error(x->connection))
        return;
    const xcb_setup_t *setup = xcb_get_setup(x->connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return;
    x->root = screens.data->root;
    x->symbols = xcb_key_symbols_alloc(x->connection);
    if (!x->symbols)
        return;
    x->readLockVariants();
    // Qt does not know this connection, so its socket needs a notifier to wake readEvents().
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->connection), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &GlobalShortcuts::readEvents);
    // Handed over last, so a half-built X side never counts as a backend.
    m_x = std::move(x);
}

GlobalShortcuts::~GlobalShortcuts()
{
    if (m_x)
        m_x->releaseAll();
}

bool GlobalShortcuts::isWaylandSession()
{
    // An explicit "x11" wins over a set WAYLAND_DISPLAY; with any other type, or none,
    // WAYLAND_DISPLAY alone is enough.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("x11"));
}

QString GlobalShortcuts::portalName()
{
    return QLatin1String(PortalShortcuts::interfaceName) + QStringLiteral(" on ") + QLatin1String(PortalShortcuts::serviceName);
}

GlobalShortcuts::Backend GlobalShortcuts::backend() const
{
    if (m_x)
        return Backend::x11;
    if (!m_portal)
        return Backend::none;
    // An empty optional means the portal has not answered yet, which is reported as asking and not
    // as none.
    if (const std::optional<bool> offered = m_portal->offered())
        return *offered ? Backend::portal : Backend::none;
    return Backend::asking;
}

// Runs the stored keys through grab() again, now that there is an answer: they are bound if the
// portal offers shortcuts, else all refused. The result goes through onRegrabbed because the
// earlier grab() had returned an empty set.
void GlobalShortcuts::portalAnswered()
{
    const QHash<int, Key> pending = std::exchange(m_pending, {});
    const QSet<int> refused = grab(pending);
    if (onRegrabbed)
        onRegrabbed(refused);
}

void GlobalShortcuts::logNone()
{
    // Logged once for each object. Without onLog the flag stays unset, so a logger set later still
    // gets the line.
    if (m_reportedNone || !onLog)
        return;
    m_reportedNone = true;
    onLog(isWaylandSession() ? QStringLiteral("Global keys: this Wayland session's desktop portal offers no global shortcuts")
                             : QStringLiteral("Global keys: no X display; every combination is refused"));
}

// Writes a combination as the portal expects it: keysym 'k' with Control and Shift gives
// "SHIFT+CTRL+k". A key without a name gives an empty string, whatever its modifiers.
QString GlobalShortcuts::trigger(const Key &key)
{
    const QString name = keyName(key.keysym);
    if (name.isEmpty())
        return {};
    QStringList parts;
    if (key.modifiers & shiftMask)
        parts << QStringLiteral("SHIFT");
    if (key.modifiers & controlMask)
        parts << QStringLiteral("CTRL");
    if (key.modifiers & altMask)
        parts << QStringLiteral("ALT");
    if (key.modifiers & superMask)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(u'+');
}

// Takes the whole set of wanted keys, not an addition to it. An empty result is no promise on the
// portal route: while asking, nothing has been bound, and later the desktop may still decide
// otherwise.
QSet<int> GlobalShortcuts::grab(const QHash<int, Key> &keys)
{
    QSet<int> taken;
    switch (backend()) {
    case Backend::x11:
        break;
    case Backend::asking:
        // Grabbed once the portal has answered.
        m_pending = keys;
        return taken;
    case Backend::portal: {
        // The desktop decides, perhaps after asking the user: its answer is logged.
        QHash<int, PortalShortcuts::Shortcut> shortcuts;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            const QString wanted = trigger(it.value());
            // A key without a portal name is refused here and not sent, while the others are still
            // bound.
            if (wanted.isEmpty())
                taken.insert(it.key());
            else
                shortcuts.insert(it.key(), {it.value().description, wanted});
        }
        // With nothing left to bind, the shortcuts of an earlier call are released.
        if (shortcuts.isEmpty())
            m_portal->releaseAll();
        else
            m_portal->bind(shortcuts);
        return taken;
    }
    case Backend::none:
        if (!keys.isEmpty())
            logNone();
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            taken.insert(it.key());
        return taken;
    }
    // The old grabs go first, or a combination missing from the new keys would stay held.
    m_x->releaseAll();
    // Kept with the refused ones, which may succeed when readEvents() tries again after a mapping
    // change.
    m_x->wanted = keys;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (!m_x->grab(it.key(), it.value()))
            taken.insert(it.key());
    xcb_flush(m_x->connection);
    // The checks above may have read events that the socket will not signal again.
    QTimer::singleShot(0, this, &GlobalShortcuts::readEvents);
    return taken;
}

void GlobalShortcuts::releaseAll()
{
    // Forgotten too, or a late portal answer would grab keys that were just given up.
    m_pending.clear();
    if (m_portal)
        m_portal->releaseAll();
    if (!m_x)
        return;
    // Emptied so that a later mapping change does not grab the keys again.
    m_x->wanted.clear();
    m_x->releaseAll();
}

void GlobalShortcuts::readEvents()
{
    if (!m_x)
        return;
    bool remapped = false;
    // Reads until the queue is empty, as the notifier reports the socket and not events xcb has
    // already queued.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->connection)) {
        // The top bit only marks events sent by another client, so it is masked off.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // Holding a key sends release and press pairs with equal times, say both at 5000, and
            // those are skipped; a real second press has a later time. A held key thus reports
            // once.
            const bool repeat = press->detail == m_x->releasedCode && press->time == m_x->releasedAt;
            const quint16 modifiers = m_x->withoutLocks(press->state);
            if (!repeat)
                for (const X::Grab &grab : std::as_const(m_x->grabs))
                    if (grab.code == press->detail && grab.modifiers == modifiers) {
                        // Copied, because the entry may be gone when the timer runs.
                        const int id = grab.id;
                        // The callback may change the grabs.
                        QTimer::singleShot(0, this, [this, id] {
                            if (onPressed)
                                onPressed(id);
                        });
                        // One press reports one id, even if two entries match.
                        break;
                    }
        } else if (type == XCB_KEY_RELEASE) {
            const auto *release = reinterpret_cast<const xcb_key_release_event_t *>(event);
            m_x->releasedCode = release->detail;
            m_x->releasedAt = release->time;
        } else if (type == XCB_MAPPING_NOTIFY) {
            // The symbol table must be refreshed before grab() looks up keycodes. The grabbing
            // waits until the queue is read, so several mapping events lead to one new grab.
            xcb_refresh_keyboard_mapping(m_x->symbols, reinterpret_cast<xcb_mapping_notify_event_t *>(event));
            remapped = true;
        }
        std::free(event);
    }
    // Polling returns null for an empty queue and for a broken connection alike, so the difference
    // is asked for here.
    if (xcb_connection_has_error(m_x->connection)) {
        if (onLog)
            onLog(QStringLiteral("Global keys: the connection to the X server broke"));
        // From here backend() reports none, and later calls of grab() refuse every key.
        m_x.reset();
        return;
    }
    if (remapped && !m_x->wanted.isEmpty()) {
        // The same keys may sit on other keycodes now.
        const QHash<int, Key> wanted = m_x->wanted;
        // Works from a copy, as grab() assigns m_x->wanted itself. It releases by the stored old
        // keycodes before it looks up the new ones.
        const QSet<int> taken = grab(wanted);
        if (!taken.isEmpty() && onLog)
            onLog(QStringLiteral("Global keys: %1 combination(s) taken after the keyboard changed").arg(taken.size()));
        // Called even when nothing was refused, so the owner can clear earlier refusals.
        if (onRegrabbed)
            onRegrabbed(taken);
    }
}
