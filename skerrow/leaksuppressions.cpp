// SPDX-License-Identifier: GPL-3.0-or-later
// In builds with AddressSanitizer: the GTK stack keeps caches, type tables and
// fonts for the life of the process and leaves them to the system at exit,
// which the leak checker would report. Only allocations made inside those
// libraries are passed over; the stub's own are still checked.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libfontconfig.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libgdk_pixbuf-2.0.so\n"
           "leak:libX11.so\n"
           "leak:libxkbcommon.so\n"
           "leak:libepoxy.so\n";
}
#endif
