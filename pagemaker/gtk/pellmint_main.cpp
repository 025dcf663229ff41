// pellmint: the page maker's desktop program.
#include "pagemaker/PellmintApp.h"
#include "pagemaker/gtk/FontAliases.h"
#include "pagemaker/gtk/PellmintWindow.h"
#include "pagemaker/gtk/SideDialogs.h"
#include "platform/ProgramHelp.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <csignal>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

namespace {

// Set only after the work area exists, so onTerminate always has one to remove.
quibo::pagemaker::PellmintApp* g_app = nullptr;

// Ended from outside: the work area goes as at a normal end.
gboolean onTerminate(gpointer signal)
{
    // GLib runs this from the main loop, not inside the signal itself, so ordinary calls are
    // allowed here.
    g_app->removeWorkArea();
    // _exit skips destructors and atexit handlers, which is why the work area is removed by hand
    // first. The status follows the shell convention of 128 plus the signal: SIGTERM (15) gives
    // 143.
    _exit(128 + GPOINTER_TO_INT(signal));
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace quibo::pagemaker;
    if (quibo::platform::printedHelp(argc, argv,
                                     "usage: pellmint\n"
                                     "  opens the page maker, which turns a knowledge resource file (.res) into a web\n"
                                     "  chat package; the registry file (QUIBO_REGISTRY, the build's is build/registry)\n"
                                     "  names the install tree holding its page templates and the control\n")) {
        return 0;
    }
    registerFontAliases();
    gtk_init(&argc, &argv);
    PellmintApp app;
    const std::string temporary = temporaryFolder();
    if (!app.createWorkArea(temporary, static_cast<int>(getpid()))) {
        // errno is whatever the failed work-area creation left behind.
        const std::string why = temporary.empty() ? "no temporary folder" : "in " + temporary + ": " + std::strerror(errno);
        std::fprintf(stderr, "pellmint: %s (%s)\n", MSG_NO_WORK_AREA, why.c_str());
        messageBox(nullptr, MSG_NO_WORK_AREA);
        return 1;
    }
    g_app = &app;
    g_unix_signal_add(SIGINT, onTerminate, GINT_TO_POINTER(SIGINT));
    g_unix_signal_add(SIGTERM, onTerminate, GINT_TO_POINTER(SIGTERM));
    char startFolder[PATH_MAX] = "";
    // If the working folder cannot be read, the window starts from an empty folder.
    if (getcwd(startFolder, sizeof startFolder) == nullptr) {
        startFolder[0] = '\0';
    }
    bool started = false;
    {
        PellmintWindow window(app.workArea(), startFolder);
        started = window.open();
        if (started) {
            gtk_main();
        }
    }
    app.removeWorkArea();
    // A start that failed (its message told why) is no success.
    return started ? 0 : 1;
}
