// A stand-in Wayland compositor for the Wayland test: Qt's compositor library with the xdg-shell
// and a seat, plus the window activation (xdg-activation-v1) that weston lacks. It prints "ready"
// once it takes clients, "window" for each new window, and "activate <token>" for every window a
// client asks to bring forward,
// so a test reads which token reached the desktop. Its socket is $STAND_IN_SOCKET in
// $XDG_RUNTIME_DIR; it draws nothing (run it offscreen).

#include <QGuiApplication>
#include <QWaylandCompositor>
#include <QWaylandOutput>
#include <QWaylandXdgShell>
#include <QWindow>

#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <cstdio>

namespace {

// The protocol's two interfaces, as its XML describes them.
extern const wl_interface tokenInterface;
const wl_interface *types[] = {nullptr, &tokenInterface, nullptr, &wl_surface_interface, nullptr, &wl_seat_interface};
const wl_message activationRequests[] = {
    {"destroy", "", types},
    {"get_activation_token", "n", types + 1},
    {"activate", "so", types + 2},
};
const wl_interface activationInterface = {"xdg_activation_v1", 1, 3, activationRequests, 0, nullptr};
const wl_message tokenRequests[] = {
    {"set_serial", "uo", types + 4},
    {"set_app_id", "s", types},
    {"set_surface", "o", types + 3},
    {"commit", "", types},
    {"destroy", "", types},
};
const wl_message tokenEvents[] = {{"done", "s", types}};
const wl_interface tokenInterface = {"xdg_activation_token_v1", 1, 5, tokenRequests, 1, tokenEvents};

void destroy(wl_client *, wl_resource *resource)
{
    wl_resource_destroy(resource);
}

// A token asked for by a client itself: one the test can tell from a launcher's.
struct TokenRequests {
    void (*setSerial)(wl_client *, wl_resource *, uint32_t, wl_resource *);
    void (*setAppId)(wl_client *, wl_resource *, const char *);
    void (*setSurface)(wl_client *, wl_resource *, wl_resource *);
    void (*commit)(wl_client *, wl_resource *);
    void (*destroy)(wl_client *, wl_resource *);
};
const TokenRequests tokenRequestsDone{
    [](wl_client *, wl_resource *, uint32_t, wl_resource *) {},
    [](wl_client *, wl_resource *, const char *) {},
    [](wl_client *, wl_resource *, wl_resource *) {},
    [](wl_client *, wl_resource *token) { wl_resource_post_event(token, 0, "compositor-token"); },
    destroy,
};

struct ActivationRequests {
    void (*destroy)(wl_client *, wl_resource *);
    void (*getToken)(wl_client *, wl_resource *, uint32_t);
    void (*activate)(wl_client *, wl_resource *, const char *, wl_resource *);
};
const ActivationRequests activationRequestsDone{
    destroy,
    [](wl_client *client, wl_resource *, uint32_t id) {
        wl_resource *token = wl_resource_create(client, &tokenInterface, 1, id);
        wl_resource_set_implementation(token, &tokenRequestsDone, nullptr, nullptr);
    },
    [](wl_client *, wl_resource *, const char *token, wl_resource *) {
        std::printf("activate %s\n", token);
        std::fflush(stdout);
    },
};

void bindActivation(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &activationInterface, int(version), id);
    wl_resource_set_implementation(resource, &activationRequestsDone, nullptr, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QWaylandCompositor compositor;
    compositor.setSocketName(qgetenv("STAND_IN_SOCKET"));
    QWaylandXdgShell shell(&compositor);
    // Every window gets its first configure, which makes it shown for its client.
    QObject::connect(&shell, &QWaylandXdgShell::toplevelCreated, [](QWaylandXdgToplevel *toplevel, QWaylandXdgSurface *) {
        toplevel->sendConfigure(QSize(0, 0), QList<QWaylandXdgToplevel::State>{});
        std::printf("window\n");
        std::fflush(stdout);
    });
    QWindow screen;
    screen.resize(1280, 800);
    QWaylandOutput output(&compositor, &screen);
    compositor.create();
    wl_global_create(compositor.display(), &activationInterface, 1, nullptr, bindActivation);
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
